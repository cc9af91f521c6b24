#include "Queue.h"

#include <algorithm>
#include <random>

namespace study {

LessonIndex::LessonIndex(const std::vector<std::int64_t> &lessonOrder)
{
    std::int64_t maxId = 0;
    bool positive = true;
    for (std::int64_t id : lessonOrder) {
        maxId = std::max(maxId, id);
        positive = positive && id >= 0;
    }
    // Record IDs are the table's row IDs: nearly always dense, so a plain array serves.
    FIsDense = positive && maxId <= std::int64_t(lessonOrder.size()) * 4 + 1024;
    if (FIsDense) {
        FDense.assign(std::size_t(maxId) + 1, -1);
        for (std::size_t i = 0; i < lessonOrder.size(); ++i)
            FDense[std::size_t(lessonOrder[i])] = int(i);
        return;
    }
    FSorted.reserve(lessonOrder.size());
    for (std::size_t i = 0; i < lessonOrder.size(); ++i)
        FSorted.emplace_back(lessonOrder[i], int(i));
    std::sort(FSorted.begin(), FSorted.end());
}

int LessonIndex::position(std::int64_t record) const
{
    if (FIsDense)
        return record >= 0 && record < std::int64_t(FDense.size()) ? FDense[std::size_t(record)] : -1;
    const auto it = std::lower_bound(FSorted.begin(), FSorted.end(), std::make_pair(record, -1));
    return it != FSorted.end() && it->first == record ? it->second : -1;
}

int newToday(const std::vector<Card> &cards, int today)
{
    return int(std::count_if(cards.begin(), cards.end(),
                             [today](const Card &c) { return c.reps > 0 && c.firstDay == today; }));
}

std::vector<QueueEntry> buildQueue(const std::vector<std::int64_t> &lessonOrder,
                                   const std::vector<Card> &cards, int today,
                                   const QueueOptions &options)
{
    QueueInput in;
    for (const Card &c : cards) {
        if (c.due <= today)
            in.due.push_back({c.record, c.due});
        else
            in.studied.push_back(c.record);
    }
    std::stable_sort(in.due.begin(), in.due.end(),
                     [](const QueueInput::Due &a, const QueueInput::Due &b) { return a.due < b.due; });
    in.newToday = newToday(cards, today);
    return buildQueue(lessonOrder, LessonIndex(lessonOrder), in, options);
}

std::vector<QueueEntry> buildQueue(const std::vector<std::int64_t> &lessonOrder, const LessonIndex &index,
                                   const QueueInput &input, const QueueOptions &options)
{
    std::vector<QueueEntry> queue;
    const int newLimit = std::max(0, options.newPerDay - input.newToday);
    queue.reserve(input.due.size() + std::size_t(newLimit));
    // The rows come in due order; records due on the same day go in lesson order.
    std::vector<std::pair<int, std::int64_t>> sameDay;
    auto flush = [&] {
        std::sort(sameDay.begin(), sameDay.end());
        for (const auto &p : sameDay)
            queue.push_back({p.second, false});
        sameDay.clear();
    };
    for (std::size_t i = 0; i < input.due.size(); ++i) {
        if (i > 0 && input.due[i].due != input.due[i - 1].due)
            flush();
        const int pos = index.position(input.due[i].record);
        if (pos >= 0)   // a record deleted from the lesson keeps its history, not its reviews
            sameDay.emplace_back(pos, input.due[i].record);
    }
    flush();
    if (newLimit == 0)
        return queue;
    std::vector<char> hasCard(lessonOrder.size(), 0);
    for (const QueueInput::Due &d : input.due)
        if (const int pos = index.position(d.record); pos >= 0)
            hasCard[std::size_t(pos)] = 1;
    for (std::int64_t r : input.studied)
        if (const int pos = index.position(r); pos >= 0)
            hasCard[std::size_t(pos)] = 1;
    if (!options.shuffleNew) {
        int taken = 0;
        for (std::size_t i = 0; i < lessonOrder.size() && taken < newLimit; ++i)
            if (!hasCard[i]) {
                queue.push_back({lessonOrder[i], true});
                ++taken;
            }
        return queue;
    }
    std::vector<std::int64_t> fresh;
    for (std::size_t i = 0; i < lessonOrder.size(); ++i)
        if (!hasCard[i])
            fresh.push_back(lessonOrder[i]);
    std::mt19937_64 random(options.seed);
    std::shuffle(fresh.begin(), fresh.end(), random);
    fresh.resize(std::min(fresh.size(), std::size_t(newLimit)));
    for (std::int64_t r : fresh)
        queue.push_back({r, true});
    return queue;
}

} // namespace study

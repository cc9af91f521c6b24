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
    m_isDense = positive && maxId <= std::int64_t(lessonOrder.size()) * 4 + 1024;
    if (m_isDense) {
        m_dense.assign(std::size_t(maxId) + 1, -1);
        for (std::size_t i = 0; i < lessonOrder.size(); ++i)
            m_dense[std::size_t(lessonOrder[i])] = int(i);
        return;
    }
    m_sorted.reserve(lessonOrder.size());
    for (std::size_t i = 0; i < lessonOrder.size(); ++i)
        m_sorted.emplace_back(lessonOrder[i], int(i));
    std::sort(m_sorted.begin(), m_sorted.end());
}

int LessonIndex::position(std::int64_t record) const
{
    if (m_isDense)
        return record >= 0 && record < std::int64_t(m_dense.size()) ? m_dense[std::size_t(record)] : -1;
    const auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), std::make_pair(record, -1));
    return it != m_sorted.end() && it->first == record ? it->second : -1;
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
    const LessonIndex index(lessonOrder);
    struct Due {
        int due, position;
        std::int64_t record;
    };
    std::vector<Due> due;
    std::vector<char> hasCard(lessonOrder.size(), 0);
    int introducedToday = 0;
    for (const Card &c : cards) {
        const int pos = index.position(c.record);
        if (pos < 0)
            continue;   // deleted from the lesson: its history stays, its reviews stop
        hasCard[std::size_t(pos)] = 1;
        if (c.reps > 0 && c.firstDay == today)
            ++introducedToday;
        if (c.due <= today)
            due.push_back({c.due, pos, c.record});
    }
    std::sort(due.begin(), due.end(), [](const Due &a, const Due &b) {
        return a.due != b.due ? a.due < b.due : a.position < b.position;
    });
    std::vector<QueueEntry> queue;
    const int newLimit = std::max(0, options.newPerDay - introducedToday);
    queue.reserve(due.size() + std::size_t(newLimit));
    for (const Due &d : due)
        queue.push_back({d.record, false});
    if (newLimit == 0)
        return queue;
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

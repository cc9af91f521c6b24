/*
 * Builds the day's study queue from a lesson's record order and the learner's progress.
 * LessonIndex maps record IDs to positions in lesson order, and StudiedWord bitsets mark which
 * records already have a card. buildQueue first takes the due records, ordered by due day and then
 * by lesson position, up to the review cap. It then adds records without a card up to what remains
 * of the daily new limit. The card-vector overload derives its own QueueInput, the QueueInput
 * overload takes a prebuilt index, and dueBeyondCap reruns the due pass only to count what the cap
 * leaves out.
 */
#include "Queue.h"

#include <algorithm>
#include <map>
#include <random>

namespace study {

LessonIndex::LessonIndex(const std::vector<std::int64_t> &lessonOrder)
{
    // A negative ID cannot index an array, so it forces the sorted form.
    std::int64_t maxId = 0;
    bool positive = true;
    for (std::int64_t id : lessonOrder) {
        maxId = std::max(maxId, id);
        positive = positive && id >= 0;
    }
    // Record IDs are the table's row IDs: nearly always dense, so a plain array serves.
    FIsDense = positive && maxId <= std::int64_t(lessonOrder.size()) * 4 + 1024;
    // The IDs count as dense when the largest is at most four times the record count plus 1024.
    // For example, 1000 records with IDs up to 4500 get a 4501-entry array, and unused slots hold
    // -1.
    if (FIsDense) {
        FDense.assign(std::size_t(maxId) + 1, -1);
        for (std::size_t i = 0; i < lessonOrder.size(); ++i)
            FDense[std::size_t(lessonOrder[i])] = int(i);
        return;
    }
    // Sparse IDs are stored as (ID, position) pairs sorted by ID, so position can binary-search
    // them.
    FSorted.reserve(lessonOrder.size());
    for (std::size_t i = 0; i < lessonOrder.size(); ++i)
        FSorted.emplace_back(lessonOrder[i], int(i));
    std::sort(FSorted.begin(), FSorted.end());
}

int LessonIndex::position(std::int64_t record) const
{
    // An ID outside the array, negatives included, answers -1 instead of indexing.
    if (FIsDense)
        return record >= 0 && record < std::int64_t(FDense.size()) ? FDense[std::size_t(record)] : -1;
    // -1 sorts below every real position, so lower_bound lands on the first pair with this ID.
    const auto it = std::lower_bound(FSorted.begin(), FSorted.end(), std::make_pair(record, -1));
    return it != FSorted.end() && it->first == record ? it->second : -1;
}

std::vector<StudiedWord> studiedWords(const std::vector<Card> &cards)
{
    // An ordered map yields the words in ascending order, which StudiedLookup and its lower_bound
    // need. Bits are set with OR, so duplicate cards change nothing. For example, record 130 sets
    // bit 2 of word 2.
    std::map<std::int64_t, std::uint64_t> words;
    for (const Card &c : cards)
        words[c.record >> 6] |= std::uint64_t(1) << (c.record & 63);
    std::vector<StudiedWord> out;
    out.reserve(words.size());
    for (const auto &[word, bits] : words)
        out.push_back({word, bits});
    return out;
}

int newToday(const std::vector<Card> &cards, int today)
{
    // Only cards already graded (reps above zero) whose first day is today count against the new
    // limit.
    return int(std::count_if(cards.begin(), cards.end(),
                             [today](const Card &c) { return c.reps > 0 && c.firstDay == today; }));
}

std::vector<QueueEntry> buildQueue(const std::vector<std::int64_t> &lessonOrder,
                                   const std::vector<Card> &cards, int today,
                                   const QueueOptions &options)
{
    // This path has no held records and no review count for today, so both keep their defaults and
    // the review cap is reviewsPerDay in full.
    QueueInput in;
    for (const Card &c : cards)
        if (c.due <= today)
            in.due.push_back({c.record, c.due});
    in.studied = studiedWords(cards);
    // appendDue groups consecutive rows with the same due day, so the rows must be ordered by due
    // day first.
    std::stable_sort(in.due.begin(), in.due.end(),
                     [](const QueueInput::Due &a, const QueueInput::Due &b) { return a.due < b.due; });
    in.newToday = newToday(cards, today);
    // The index is built afresh on every call. A caller that keeps a lesson open holds one index
    // and uses the other overload.
    return buildQueue(lessonOrder, LessonIndex(lessonOrder), in, options);
}

namespace {

bool isHeld(const std::vector<std::int64_t> &held, std::int64_t record)
{
    // held must be sorted ascending for the binary search.
    return !held.empty() && std::binary_search(held.begin(), held.end(), record);
}

// The due rows come in due order; records due on the same day go in lesson order.
// Returns how many due records the cap left out.
int appendDue(const LessonIndex &index, const std::vector<std::int64_t> &lessonOrder, const QueueInput &in,
              int cap, std::vector<QueueEntry> *queue)
{
    std::vector<int> sameDay;   // positions in lesson order
    int taken = 0, left = 0;
    // Sorts the collected same-day positions into lesson order and takes them while under the cap;
    // the rest only raise the count. With no queue nothing is appended, but the counting is the
    // same.
    auto flush = [&] {
        std::sort(sameDay.begin(), sameDay.end());
        for (int pos : sameDay) {
            if (taken < cap) {
                if (queue)
                    queue->push_back({lessonOrder[std::size_t(pos)], false});
                ++taken;
            } else {
                ++left;
            }
        }
        sameDay.clear();
    };
    const std::vector<QueueInput::Due> &due = in.due;
    // For example, take cap 2 and rows (r5, day 3), (r2, day 3), (r9, day 4) at lesson positions
    // 1, 0 and 2. Day 3 flushes as positions 0 and 1, both taken. Day 4's position 2 is left over,
    // so 1 is returned.
    for (std::size_t i = 0; i < due.size(); ++i) {
        if (i > 0 && due[i].due != due[i - 1].due)
            flush();
        const int pos = index.position(due[i].record);
        // a record deleted from the lesson keeps its history, not its reviews
        if (pos >= 0 && !isHeld(in.held, due[i].record))
            sameDay.push_back(pos);
    }
    // The last day's group has no following change of day to flush it.
    flush();
    return left;
}

// Whether a record has a card, asked once per record of the lesson.
class StudiedLookup {
public:
    // words: in word order.
    explicit StudiedLookup(const std::vector<StudiedWord> &words) : FWords(words)
    {
        // With no words the lookup stays in the sparse form, and every search finds nothing.
        if (words.empty())
            return;
        // words must be sorted by word, because front and back give the span.
        FFirst = words.front().word;
        const std::int64_t span = words.back().word - FFirst + 1;
        // Record IDs are the table's row IDs: nearly always dense, so a plain array serves.
        FIsDense = span <= std::int64_t(words.size()) * 4 + 1024;
        if (!FIsDense)
            return;
        FDense.assign(std::size_t(span), 0);
        for (const StudiedWord &w : words)
            FDense[std::size_t(w.word - FFirst)] |= w.bits;
    }

    // Held records count as studied, so a record put aside is never offered as new.
    bool has(std::int64_t record) const { return hasCard(record) || isHeld(FHeld, record); }
    // Takes a copy, which must be sorted ascending for isHeld.
    void hold(const std::vector<std::int64_t> &held) { FHeld = held; }

private:
    bool hasCard(std::int64_t record) const
    {
        const std::int64_t word = record >> 6;
        const std::uint64_t bit = std::uint64_t(1) << (record & 63);
        if (FIsDense)
            return word >= FFirst && word - FFirst < std::int64_t(FDense.size())
                   && (FDense[std::size_t(word - FFirst)] & bit) != 0;
        const auto it = std::lower_bound(FWords.begin(), FWords.end(), word,
                                         [](const StudiedWord &w, std::int64_t x) { return w.word < x; });
        return it != FWords.end() && it->word == word && (it->bits & bit) != 0;
    }

    // A reference, not a copy: the caller's words must outlive the lookup, since the sparse search
    // reads them.
    const std::vector<StudiedWord> &FWords;
    std::vector<std::int64_t> FHeld;
    std::vector<std::uint64_t> FDense;   // by word from FFirst, when the words are dense enough
    std::int64_t FFirst = 0;
    bool FIsDense = false;
};

// The records without a card, in lesson order or shuffled, up to the limit.
void appendNew(const std::vector<std::int64_t> &lessonOrder, const StudiedLookup &studied, int limit,
               const QueueOptions &options, std::vector<QueueEntry> &queue)
{
    // In lesson order the walk stops as soon as limit records are taken.
    if (!options.shuffleNew) {
        int taken = 0;
        for (std::size_t i = 0; i < lessonOrder.size() && taken < limit; ++i)
            if (!studied.has(lessonOrder[i])) {
                queue.push_back({lessonOrder[i], true});
                ++taken;
            }
        return;
    }
    // When shuffled, every unstudied record is collected first, so the draw covers the whole
    // lesson before it is cut to limit.
    std::vector<std::int64_t> fresh;
    for (std::int64_t r : lessonOrder)
        if (!studied.has(r))
            fresh.push_back(r);
    // A fixed seed gives the same order each time the queue is rebuilt with it.
    std::mt19937_64 random(options.seed);
    std::shuffle(fresh.begin(), fresh.end(), random);
    // limit is positive here, because buildQueue calls this only when newLimit is above zero.
    fresh.resize(std::min(fresh.size(), std::size_t(limit)));
    for (std::int64_t r : fresh)
        queue.push_back({r, true});
}

} // namespace

std::vector<QueueEntry> buildQueue(const std::vector<std::int64_t> &lessonOrder, const LessonIndex &index,
                                   const QueueInput &input, const QueueOptions &options)
{
    std::vector<QueueEntry> queue;
    // The new limit is what remains after records begun today: newPerDay 20 with 7 begun gives 13.
    // It is clamped so it never goes below zero.
    const int newLimit = std::max(0, options.newPerDay - input.newToday);
    // The review cap is reduced the same way by the due records already graded today.
    const int dueLimit = std::max(0, options.reviewsPerDay - input.reviewedToday);
    queue.reserve(std::min(input.due.size(), std::size_t(dueLimit)) + std::size_t(newLimit));
    // The count of due records left out is not needed here.
    appendDue(index, lessonOrder, input, dueLimit, &queue);
    // No studied lookup is built when no new record can be taken.
    if (newLimit > 0) {
        StudiedLookup studied(input.studied);
        studied.hold(input.held);
        appendNew(lessonOrder, studied, newLimit, options, queue);
    }
    return queue;
}

int dueBeyondCap(const LessonIndex &index, const QueueInput &input, const QueueOptions &options)
{
    // Passes an empty lesson order and no queue: appendDue only counts and never indexes
    // lessonOrder.
    return appendDue(index, {}, input, std::max(0, options.reviewsPerDay - input.reviewedToday), nullptr);
}

} // namespace study

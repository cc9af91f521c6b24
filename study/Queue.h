#pragma once
// The day's queue: records due first (most overdue first), then new records up to the
// daily limit, in lesson order or shuffled. Records no longer in the lesson drop out.
#include "Card.h"

#include <cstdint>
#include <vector>

namespace study {

struct QueueEntry {
    std::int64_t record = 0;
    bool isNew = false;
};

struct QueueOptions {
    int newPerDay = 20;
    bool shuffleNew = false;
    std::uint64_t seed = 0;   // the shuffle's seed
    int reviewsPerDay = 1 << 30;   // due records taken today at most
};

// lessonOrder: the lesson's record IDs in lesson order; cards: the learner's cards of
// that lesson, in any order.
std::vector<QueueEntry> buildQueue(const std::vector<std::int64_t> &lessonOrder,
                                   const std::vector<Card> &cards, int today,
                                   const QueueOptions &options);

// Every record with a card, 64 to a word: bit b of word w stands for record 64 * w + b.
// A lesson's studied records fit in a few hundred words, read far faster than one row each.
struct StudiedWord {
    std::int64_t word;
    std::uint64_t bits;
};
std::vector<StudiedWord> studiedWords(const std::vector<Card> &cards);

// What the queue needs of the progress file, read by ProgressStore::queueInput.
struct QueueInput {
    struct Due {
        std::int64_t record;
        int due;
    };
    std::vector<Due> due;                    // due today or earlier, in due order
    std::vector<StudiedWord> studied;        // every record with a card, due ones included, in word order
    int newToday = 0;                        // records first graded today
    int reviewedToday = 0;                   // due records graded today (against the review cap)
    std::vector<std::int64_t> held;          // records put aside past today, sorted
};
class LessonIndex;
// index: built once from lessonOrder for as long as the lesson is open.
std::vector<QueueEntry> buildQueue(const std::vector<std::int64_t> &lessonOrder, const LessonIndex &index,
                                   const QueueInput &input, const QueueOptions &options);
// Due records of the lesson that the review cap leaves for later days.
int dueBeyondCap(const LessonIndex &index, const QueueInput &input, const QueueOptions &options);

// New records first graded today (they count against the daily limit).
int newToday(const std::vector<Card> &cards, int today);

// Where each record of a lesson stands in lesson order, for look-ups by ID.
class LessonIndex {
public:
    explicit LessonIndex(const std::vector<std::int64_t> &lessonOrder);
    // The position in lesson order, or -1 when the lesson has no such record.
    int position(std::int64_t record) const;

private:
    std::vector<int> FDense;   // by ID, when the IDs are dense enough
    std::vector<std::pair<std::int64_t, int>> FSorted;   // otherwise, by ID
    bool FIsDense = true;
};

} // namespace study

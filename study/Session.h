#pragma once
// One sitting of study: the day's queue, each grade written as it is given, and a
// record graded "Nie pamiętam" coming back a few cards later.
#include "Queue.h"
#include "Store.h"

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

namespace study {

// A forgotten record comes back after this many other cards (sooner when fewer are left).
inline constexpr int kRelearnGap = 3;

struct Summary {
    int reviewed = 0;     // grades given
    int newRecords = 0;   // records seen for the first time
    int remembered = 0;   // grades other than "Nie pamiętam"
    std::int64_t ms = 0;  // time spent
    int rememberedPercent() const { return reviewed ? (remembered * 100 + reviewed / 2) / reviewed : 0; }
};

class Session {
public:
    Session(ProgressStore &store, std::int64_t lessonId, std::vector<std::int64_t> lessonOrder,
            const Options &options, std::int64_t startUtcMs, int today, std::uint64_t seed);

    bool finished() const { return m_queue.empty(); }
    const QueueEntry &current() const { return m_queue.front(); }
    // The current record's card; state New when never graded.
    Card currentCard() const;
    // Days until the current record comes back when graded so.
    int previewDays(int grade, int today) const;
    // Writes the grade of the current record and moves on; returns the new card.
    Card grade(int grade, std::int64_t nowUtcMs, int today);
    // Passes over the current record without a grade (it left the lesson).
    void skip() { m_queue.pop_front(); }
    // New options: the rest of the queue is built again (forgotten records stay in it).
    void setOptions(const Options &options, int today);
    const Options &options() const { return m_options; }

    int dueLeft() const;
    int newLeft() const;
    Summary summary(std::int64_t nowUtcMs) const;
    const MemoryModel &model() const { return m_model; }

private:
    void build(int today);

    ProgressStore &m_store;
    std::int64_t m_lessonId;
    std::vector<std::int64_t> m_lessonOrder;
    LessonIndex m_index;
    QueueInput m_input;
    Options m_options;
    MemoryModel m_model;
    std::uint64_t m_seed;
    std::int64_t m_startMs;
    // Cards read or written in this sitting.
    mutable std::unordered_map<std::int64_t, Card> m_cards;
    std::deque<QueueEntry> m_queue;
    Summary m_summary;
};

} // namespace study

#pragma once
// One sitting of study: the day's queue, each grade written as it is given, and a
// record graded "Nie pamiętam" coming back a few cards later.
#include "Queue.h"
#include "Store.h"

#include <cstdint>
#include <deque>
#include <optional>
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
    // With a read-only store the sitting goes on: grades live in it until it ends.
    Session(ProgressStore &store, std::int64_t lessonId, std::vector<std::int64_t> lessonOrder,
            const Options &options, std::int64_t startUtcMs, int today, std::uint64_t seed);

    bool finished() const { return FQueue.empty(); }
    const QueueEntry &current() const { return FQueue.front(); }
    // The current record's card; state New when never graded.
    Card currentCard() const;
    // Days until the current record comes back when graded so.
    int previewDays(int grade, int today) const;
    // Writes the grade of the current record and moves on; returns the new card.
    // print: the record as shown, kept so a later sitting recognises it.
    Card grade(int grade, std::int64_t nowUtcMs, int today, const std::optional<RecordPrint> &print = std::nullopt);
    // Takes back the sitting's last grade (durably): its record is the current one again.
    bool canUndo() const { return !FUndo.empty(); }
    void undo();
    // Puts the current record aside until tomorrow ("Odłóż") or until asked ("Zawieś").
    void putAside(int today);
    void suspend();
    // Passes over the current record without a grade (it left the lesson).
    void skip() { FQueue.pop_front(); }
    // New options: the rest of the queue is built again (forgotten records stay in it).
    void setOptions(const Options &options, int today);
    const Options &options() const { return FOptions; }

    int dueLeft() const;
    int newLeft() const;
    // Due records the daily review cap leaves for the coming days.
    int dueLater() const { return FDueLater; }
    Summary summary(std::int64_t nowUtcMs) const;
    const MemoryModel &model() const { return FModel; }

private:
    void build(int today);
    void hold(int until);
    QueueOptions queueOptions() const;

    struct Undo {
        std::deque<QueueEntry> queue;
        std::optional<Card> before;   // none: the record had no card
        std::int64_t reviewId = 0;
        Summary summary;
    };

    ProgressStore &FStore;
    std::int64_t FLessonId;
    std::vector<std::int64_t> FLessonOrder;
    LessonIndex FIndex;
    QueueInput FInput;
    Options FOptions;
    MemoryModel FModel;
    std::uint64_t FSeed;
    std::int64_t FStartMs;
    // Cards read or written in this sitting.
    mutable std::unordered_map<std::int64_t, Card> FCards;
    std::deque<QueueEntry> FQueue;
    Summary FSummary;
    std::vector<Undo> FUndo;
    int FDueLater = 0;
};

} // namespace study

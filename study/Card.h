#pragma once
// What the learner's progress holds for one record, and the scheduling of one grade.
#include "Model.h"

#include <cstdint>

namespace study {

// The state a record is in for the learner. A record never graded has no card.
enum class CardState { New = 0, Learning = 1, Review = 2 };

struct Card {
    std::int64_t record = 0;
    CardState state = CardState::New;
    double stability = 0, difficulty = 0;
    int due = 0;        // the local calendar day (Julian day number) it is due
    int lastDay = 0;    // the day of its latest review
    int firstDay = 0;   // the day of its first review
    int reps = 0;       // reviews so far
    int lapses = 0;     // times forgotten after it had been learnt
};

// One review as kept in the history.
struct Review {
    std::int64_t record = 0;
    std::int64_t timeMs = 0;   // UTC, milliseconds since the epoch
    int day = 0;               // local calendar day (Julian day number)
    int grade = 0;
    int elapsedDays = 0;
    double stability = 0, difficulty = 0;   // after the review
    CardState before = CardState::New;      // the state the review found
};

// The card after grading: before is the card as it was (state New when never graded).
// elapsedDays receives the calendar days since the previous review.
Card schedule(const Card &before, int grade, int today, const MemoryModel &model, double retention,
              int *elapsedDays = nullptr);

// Days until the record comes back when graded so.
int previewDays(const Card &before, int grade, int today, const MemoryModel &model, double retention);

} // namespace study

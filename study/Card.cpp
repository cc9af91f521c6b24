/*
 * Grades one card. schedule copies the card, asks the memory model for its new stability and
 * difficulty, then sets the state, counters and due day. previewDays runs the same steps on a
 * copy, so nothing changes.
 */
#include "Card.h"

#include <algorithm>

namespace study {

Card schedule(const Card &before, int grade, int today, const MemoryModel &model, double retention,
              int *elapsedDays)
{
    Card c = before;
    const bool fresh = before.state == CardState::New || before.reps == 0;
    // Floored at 0, so a clock set back cannot produce a negative gap.
    const int elapsed = fresh ? 0 : std::max(0, today - before.lastDay);
    const MemoryState s = fresh ? model.first(grade)
                                : model.next({before.stability, before.difficulty}, grade, elapsed);
    if (fresh)
        c.firstDay = today;
    // Only Again on a Review card counts as a lapse; Again on a Learning card does not.
    if (grade == kAgain && before.state == CardState::Review)
        ++c.lapses;
    c.stability = s.stability;
    c.difficulty = s.difficulty;
    c.state = grade == kAgain ? CardState::Learning : CardState::Review;
    c.lastDay = today;
    c.due = today + model.intervalDays(retention, s.stability);
    ++c.reps;
    if (elapsedDays)
        *elapsedDays = elapsed;
    return c;
}

int previewDays(const Card &before, int grade, int today, const MemoryModel &model, double retention)
{
    return schedule(before, grade, today, model, retention).due - today;
}

} // namespace study

/*
 * Computes a lesson's progress figures from the store's cards and its per-day remembered shares,
 * counting only records still in the lesson order.
 */
#include "Stats.h"

#include "Queue.h"

#include <algorithm>

namespace study {

Stats computeStats(ProgressStore *store, std::int64_t lessonId,
                   const std::vector<std::int64_t> &lessonOrder, int today)
{
    Stats s;
    s.duePerDay.assign(kStatsDays, 0);
    s.rememberedPerDay.assign(kStatsDays, std::nullopt);
    // With no store, or lesson ID 0, there are no cards, so every record counts as fresh.
    const std::vector<Card> cards = store && lessonId ? store->cards(lessonId) : std::vector<Card>();
    const LessonIndex index(lessonOrder);
    int studied = 0;
    for (const Card &c : cards) {
        // Cards of records no longer in the lesson are skipped.
        if (index.position(c.record) < 0)
            continue;
        ++studied;
        // Learning is checked before the due day, so a forgotten record never counts as due or
        // known.
        if (c.state == CardState::Learning)
            ++s.learning;
        else if (c.due <= today)
            ++s.dueToday;
        else
            ++s.known;
        // Overdue cards fall on today. With today 100, due 95 gives index 0, while due 130 gives
        // 30, which is past the window and is not counted.
        const int in = std::max(0, c.due - today);
        if (in < kStatsDays)
            ++s.duePerDay[std::size_t(in)];
    }
    s.fresh = int(lessonOrder.size()) - studied;
    if (store && lessonId) {
        // The window's first day: today 100 gives 71, so a share for day 95 lands at index 24.
        const int first = today - (kStatsDays - 1);
        for (const DayShare &d : store->rememberedByDay(lessonId, first, today))
            if (d.reviews > 0)
                s.rememberedPerDay[std::size_t(d.day - first)] = double(d.remembered) / d.reviews;
    }
    return s;
}

} // namespace study

#pragma once
// What "Postępy" shows of one lesson: where its records stand, the reviews due on each
// of the coming days, and the share remembered on each of the past days.
#include "Store.h"

#include <optional>
#include <vector>

namespace study {

inline constexpr int kStatsDays = 30;

struct Stats {
    int fresh = 0;      // never studied
    int learning = 0;   // last answer "Nie pamiętam"
    int dueToday = 0;   // learnt, due today or overdue
    int known = 0;      // learnt, not due yet
    // Reviews due on today + i (overdue ones count today), i = 0 .. kStatsDays-1.
    std::vector<int> duePerDay;
    // Share remembered on today - (kStatsDays-1) + i; empty on days without reviews.
    std::vector<std::optional<double>> rememberedPerDay;
};

// Records deleted from the lesson are left out; lessonId 0: nothing studied yet.
Stats computeStats(ProgressStore *store, std::int64_t lessonId,
                   const std::vector<std::int64_t> &lessonOrder, int today);

} // namespace study

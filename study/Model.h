#pragma once
// The memory model that schedules every record: stability and difficulty after each
// review, the chance of recall, and the interval for a desired retention. Pure arithmetic.
#include <array>

namespace study {

// The learner's four answers.
enum Grade { kAgain = 1, kHard = 2, kGood = 3, kEasy = 4 };

struct MemoryState {
    double stability = 0;    // days until the chance of recall falls to 90 %
    double difficulty = 0;   // 1 (easy) to 10 (hard)
};

using Weights = std::array<double, 21>;
extern const Weights kDefaultWeights;

inline constexpr double kMinStability = 0.001;
inline constexpr double kMaxStability = 36500;
inline constexpr int kMaxIntervalDays = 36500;

class MemoryModel {
public:
    explicit MemoryModel(const Weights &w = kDefaultWeights);

    // Chance of recall t days after a review that left stability s.
    double retrievability(double elapsedDays, double stability) const;
    // Whole days (at least 1) until the chance of recall falls to retention.
    int intervalDays(double retention, double stability) const;
    // The state after the first review of a record.
    MemoryState first(int grade) const;
    // The state after a later review, elapsedDays calendar days after the previous one.
    MemoryState next(const MemoryState &before, int grade, int elapsedDays) const;

private:
    double initialDifficulty(int grade) const;   // unclamped
    Weights FW;
    double FDecay, FFactor;
};

} // namespace study

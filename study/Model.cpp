/*
 * The memory model. first gives a new card's stability and difficulty from its first grade, and
 * next updates them after a later review. Every result is clamped: grade to 1..4, stability to
 * kMinStability..kMaxStability, difficulty to 1..10.
 */
#include "Model.h"

#include <algorithm>
#include <cmath>

namespace study {

const Weights kDefaultWeights = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                 0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};

namespace {

double clampStability(double s) { return std::clamp(s, kMinStability, kMaxStability); }
double clampDifficulty(double d) { return std::clamp(d, 1.0, 10.0); }
int validGrade(int g) { return std::clamp(g, 1, 4); }

} // namespace

MemoryModel::MemoryModel(const Weights &w)
    : FW(w), FDecay(-w[20]), FFactor(std::pow(0.9, 1.0 / -w[20]) - 1.0)
{
}

double MemoryModel::retrievability(double elapsedDays, double stability) const
{
    return std::pow(1.0 + FFactor * elapsedDays / stability, FDecay);
}

int MemoryModel::intervalDays(double retention, double stability) const
{
    const double days = stability / FFactor * (std::pow(retention, 1.0 / FDecay) - 1.0);
    // At retention 0.9 the interval equals the stability, so stability 10 gives 10 days. A NaN, or
    // anything under one day, fails this test and gives 1.
    if (!(days >= 1))
        return 1;
    return int(std::min(std::round(days), double(kMaxIntervalDays)));
}

double MemoryModel::initialDifficulty(int grade) const
{
    return FW[4] - std::exp(FW[5] * (grade - 1)) + 1;
}

MemoryState MemoryModel::first(int grade) const
{
    const int g = validGrade(grade);
    // With the defaults, grade 1 gives difficulty 6.4133, because exp(0) = 1 cancels the +1. Grade
    // 4 gives 6.4133 − 12.18 + 1, which is clamped up to 1.
    return {clampStability(std::max(FW[std::size_t(g - 1)], 0.1)), clampDifficulty(initialDifficulty(g))};
}

MemoryState MemoryModel::next(const MemoryState &before, int grade, int elapsedDays) const
{
    const int g = validGrade(grade);
    const double s = before.stability, d = before.difficulty;
    // Grade 3 leaves difficulty as it was; lower grades raise it and higher ones lower it, in
    // steps scaled by (10 − d)/9. The result is then pulled toward initialDifficulty(4) by the
    // share FW[7].
    const double dStep = d + (-FW[6] * (g - 3)) * (10 - d) / 9;
    const double dNext = clampDifficulty(FW[7] * initialDifficulty(4) + (1 - FW[7]) * dStep);

    double sNext;
    // This branch is a review on the same day; here a passing grade never lowers stability.
    if (elapsedDays <= 0) {
        double inc = std::exp(FW[17] * (g - 3 + FW[18])) * std::pow(s, -FW[19]);
        if (g >= 2)
            inc = std::max(inc, 1.0);
        sNext = s * inc;
    } else {
        const double r = retrievability(elapsedDays, s);
        if (g == kAgain) {
            const double forgotten = FW[11] * std::pow(d, -FW[12]) * (std::pow(s + 1, FW[13]) - 1)
                                     * std::exp(FW[14] * (1 - r));
            // After forgetting, stability is the smaller of the forgetting formula and the
            // same-day drop, and that drop is floored at kMinStability.
            sNext = std::min(std::max(s / std::exp(FW[17] * FW[18]), kMinStability), forgotten);
        } else {
            const double hard = g == kHard ? FW[15] : 1.0;
            const double easy = g == kEasy ? FW[16] : 1.0;
            // Growth is larger the further retrievability had fallen, and smaller for high
            // stability or difficulty. Hard and Easy scale it by FW[15] and FW[16].
            sNext = s * (1 + std::exp(FW[8]) * (11 - d) * std::pow(s, -FW[9])
                                 * (std::exp(FW[10] * (1 - r)) - 1) * hard * easy);
        }
    }
    return {clampStability(sNext), dNext};
}

} // namespace study

// The memory model against its formulas: values worked out apart from this code, to
// 1e-6 relative.
#include "Card.h"
#include "Model.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace study;

namespace {

// Checks MemoryModel against precomputed stability, difficulty, recall and interval values, then
// checks that schedule() moves one Card through learning and review. The two tables give first()
// or next() a prior state and compare both outputs. The worked sequence instead chains next(), so
// each step starts from the previous result, and its numbers reappear in the progress-store tests.
// The schedule test reuses one Card across calls, so reps, lapses, firstDay and the elapsed-day
// out-parameter build up as a real record's would.
void expectClose(double actual, double expected, const char *what)
{
    // The allowed gap scales with the expected value: for 8.2956 it is about 8.3e-6, and an
    // expected 0 would need an exact match.
    EXPECT_LE(std::abs(actual - expected), 1e-6 * std::abs(expected))
        << what << ": " << actual << " vs " << expected;
}

} // namespace

TEST(StudyModel, FirstReviewOfEachGrade)
{
    const struct { int grade; double s, d; } cases[] = {
        {1, 0.212, 6.4133},
        {2, 1.2931, 5.1121707056},
        {3, 2.3065, 2.11810397046},
        {4, 8.2956, 1},   // difficulty clamped to 1
    };
    const MemoryModel m;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.grade);
        const MemoryState s = m.first(c.grade);
        expectClose(s.stability, c.s, "S");
        expectClose(s.difficulty, c.d, "D");
    }
}

TEST(StudyModel, LaterReviewsAgainstTheFormulas)
{
    // Columns are the prior stability and difficulty, the grade, the days since the last review,
    // then the expected stability and difficulty.
    const struct { double s, d; int grade, days; double s2, d2; } cases[] = {
        // the same day: the short-term rule, never below S for a recalled grade
        {2.3065, 2.118104, 1, 0, 0.775083982856, 7.39450275099},
        {2.3065, 2.118104, 2, 0, 2.3065, 4.75285850814},
        {2.3065, 2.118104, 3, 0, 2.3065, 2.1112142653},
        {2.3065, 2.118104, 4, 0, 3.94605406797, 1},
        {50, 5, 3, 0, 50, 4.9902283693},
        {0.5, 9, 2, 0, 0.5, 9.3213817693},
        // forgotten after days: the smaller of the two forgetting rules
        {10, 5, 1, 10, 1.39198697295, 8.3417623693},
        {0.1, 3, 1, 1, 0.0583799777515, 7.6843759693},
        {200, 1.5, 1, 400, 5.65606224044, 7.1913361693},
        {5, 9.5, 1, 2, 0.843771852997, 9.8208817693},
        {0.001, 10, 1, 100, 0.001, 9.9852283693},   // stability floor
        // recalled after days: hard, good, easy
        {10, 5, 2, 10, 23.2468751105, 6.6659953693},
        {10, 5, 3, 10, 32.026729482, 4.9902283693},
        {10, 5, 4, 10, 51.2538616468, 3.3144613693},
        {3, 9.9, 4, 30, 12.2704083034, 9.8518130293},
        {5, 1.2, 4, 2, 23.4314598563, 1},            // difficulty floor
        {30000, 1, 4, 3000, 36500, 1},               // stability ceiling
    };
    const MemoryModel m;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "S " << c.s << " D " << c.d << " G " << c.grade << " t " << c.days);
        // The prior state is built as {stability, difficulty}, so MemoryState must keep those two
        // members first and in that order.
        const MemoryState s = m.next({c.s, c.d}, c.grade, c.days);
        expectClose(s.stability, c.s2, "S");
        expectClose(s.difficulty, c.d2, "D");
    }
}

TEST(StudyModel, WorkedSequenceOfOneRecord)
{
    const MemoryModel m;
    MemoryState s = m.first(kGood);
    expectClose(s.stability, 2.3065, "S good");
    EXPECT_NEAR(s.difficulty, 2.118104, 5e-7);
    // kGood gives the same values as the grade-3 first-review row, and at 0.9 retention a
    // stability of 2.3065 gives a 2-day interval.
    EXPECT_EQ(m.intervalDays(0.9, s.stability), 2);
    // The first step matches the same-day grade-1 table row; the next two start from states
    // computed here, 3 and then 10 days later.
    s = m.next(s, kAgain, 0);
    EXPECT_NEAR(s.stability, 0.775084, 5e-7);
    EXPECT_NEAR(s.difficulty, 7.394503, 5e-7);
    s = m.next(s, kGood, 3);
    EXPECT_NEAR(s.stability, 4.308887, 5e-7);
    EXPECT_NEAR(s.difficulty, 7.382337, 5e-7);
    s = m.next(s, kAgain, 10);
    EXPECT_NEAR(s.stability, 0.952323, 5e-7);
    EXPECT_NEAR(s.difficulty, 9.124820, 5e-7);
}

TEST(StudyModel, RecallAndIntervals)
{
    const MemoryModel m;
    // The first argument is elapsed days and the second is stability; at 0 days recall is exactly
    // 1 whatever the stability.
    expectClose(m.retrievability(0, 5), 1.0, "R at 0");
    expectClose(m.retrievability(3, 2.3065), 0.8809479557659419, "R");
    expectClose(m.retrievability(10, 4.308887), 0.8328194741514959, "R");
    // A higher target recall gives shorter intervals. At 0.9 the interval stays close to the
    // stability (10 gives 10, 123.4 gives 123), no row yields less than 1 day, and stability 36500
    // at 0.7 reaches kMaxIntervalDays.
    const struct { double r, s; int days; } cases[] = {
        {0.7, 0.2, 2},   {0.7, 2.3065, 21}, {0.7, 10, 93},   {0.7, 123.4, 1146},
        {0.9, 0.2, 1},   {0.9, 2.3065, 2},  {0.9, 10, 10},   {0.9, 123.4, 123},
        {0.97, 0.2, 1},  {0.97, 2.3065, 1}, {0.97, 10, 2},   {0.97, 123.4, 27},
        {0.7, 36500, kMaxIntervalDays},
    };
    for (const auto &c : cases)
        EXPECT_EQ(m.intervalDays(c.r, c.s), c.days) << "r " << c.r << " S " << c.s;
}

TEST(StudyModel, ScheduleCountsDaysLapsesAndStates)
{
    const MemoryModel m;
    Card c;
    c.record = 7;
    // Starts at -1, so a call that leaves the out-parameter unwritten fails the checks.
    int elapsed = -1;
    // „Nie pamiętam” on the first sight: never learnt, so nothing was forgotten.
    c = schedule(c, kAgain, 1000, m, 0.9, &elapsed);
    // Elapsed days are counted from the card's previous review day; a first sight has none, so the
    // result is 0.
    EXPECT_EQ(elapsed, 0);
    EXPECT_EQ(c.state, CardState::Learning);
    EXPECT_EQ(c.firstDay, 1000);
    EXPECT_EQ(c.reps, 1);
    EXPECT_EQ(c.lapses, 0) << "forgetting a first sight is no lapse";
    EXPECT_EQ(c.due, 1000 + m.intervalDays(0.9, m.first(kAgain).stability));
    c = schedule(c, kGood, 1001, m, 0.9, &elapsed);
    // 1001 - 1000 = 1; later steps give 1004 - 1001 = 3 and 1020 - 1004 = 16.
    EXPECT_EQ(elapsed, 1);
    EXPECT_EQ(c.state, CardState::Review);
    EXPECT_EQ(c.lapses, 0) << "learning it at last is no lapse either";
    c = schedule(c, kGood, 1004, m, 0.9, &elapsed);
    EXPECT_EQ(elapsed, 3);
    // Again on a Review card sends it back to Learning, and it is the only case here that counts a
    // lapse.
    c = schedule(c, kAgain, 1020, m, 0.9, &elapsed);
    EXPECT_EQ(elapsed, 16);
    EXPECT_EQ(c.state, CardState::Learning);
    EXPECT_EQ(c.lapses, 1) << "forgetting what was learnt is";
    // reps counts every grade, the first Again included, while firstDay keeps the day of the first
    // sight.
    EXPECT_EQ(c.reps, 4);
    EXPECT_EQ(c.firstDay, 1000);
    // The new due day uses the stability this grade produced, not the stability from the first
    // review.
    EXPECT_EQ(c.due, 1020 + m.intervalDays(0.9, c.stability));

    // „Dobrze” on the first sight goes straight to review.
    Card good;
    good = schedule(good, kGood, 1000, m, 0.9, &elapsed);
    EXPECT_EQ(elapsed, 0);
    EXPECT_EQ(good.state, CardState::Review);
    EXPECT_EQ(good.due, 1002);
    EXPECT_EQ(good.lapses, 0);
}

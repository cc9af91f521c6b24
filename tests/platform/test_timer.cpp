/*
 * Drives TTimer through a ManualClock, so timer delivery depends only on explicit calls to
 * advance, fireNext and Sleep. Each test disables its timers first, sets the handler and interval,
 * marks the start, and enables them. The fixture records every firing as name@milliseconds since
 * that mark. The tests show that repeating a setting leaves the countdown running while a real
 * change restarts it, that a zero interval never fires, that firings across timers follow time
 * order, and that handlers may re-arm or destroy other timers in the middle of an advance.
 */
#include "Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Fixture that installs the manual clock and records firings as text, so a whole sequence can be
// compared with one expected vector.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // useManualClock returns a reference that is kept as a pointer; later advances of that
        // clock deliver the timers.
        clock = &useManualClock();
        clock->advance(1000);   // a fresh moment, away from other tests' timers
    }
    ManualClock *clock = nullptr;
    std::vector<std::string> fired;

    void watch(TTimer &t, const std::string &name)
    {
        // The lambda copies name and reads the fixture through this, so a label such as "t@300"
        // means the tick came 300 ms after mark().
        t.OnTimer = [this, name] { fired.push_back(name + "@" + std::to_string(clock->nowMs() - start)); };
    }
    std::int64_t start = 0;
    void mark() { start = clock->nowMs(); }
};

} // namespace

TEST_F(TimerTest, PeriodicUntilDisabled)
{
    TTimer t;
    // A new TTimer starts enabled (ZeroIntervalNeverFires relies on this), so it is disabled first
    // to keep setup steps from starting a countdown.
    t.setEnabled(false);
    watch(t, "t");
    t.setInterval(300);
    mark();
    t.setEnabled(true);
    clock->advance(1000);
    // Over 1000 ms with a period of 300 the ticks fall at 300, 600 and 900; the next one at 1200
    // lies beyond the advance.
    EXPECT_EQ(fired, (std::vector<std::string>{"t@300", "t@600", "t@900"}));
    t.setEnabled(false);
    clock->advance(1000);
    EXPECT_EQ(fired.size(), 3u);
    // -1 means no enabled timer is waiting.
    EXPECT_EQ(clock->nextDueIn(), -1);
}

TEST_F(TimerTest, SettingSameValueKeepsCountdown)
{
    TTimer t;
    t.setEnabled(false);
    watch(t, "t");
    t.setInterval(500);
    mark();
    t.setEnabled(true);
    clock->advance(300);
    t.setInterval(500);   // unchanged: countdown goes on
    t.setEnabled(true);
    clock->advance(200);
    // Because neither call changed anything, the countdown started at 0 still ends at 300 + 200 =
    // 500.
    EXPECT_EQ(fired, (std::vector<std::string>{"t@500"}));
}

TEST_F(TimerTest, ChangingValueRestartsCountdown)
{
    struct Case {
        const char *what;
        std::function<void(TTimer &)> change;
        std::int64_t firstAt;   // after the 300 ms already gone
    };
    const Case cases[] = {
        {"new interval", [](TTimer &t) { t.setInterval(400); }, 700},
        {"off and on", [](TTimer &t) { t.setEnabled(false); t.setEnabled(true); }, 800},
        {"interval there and back", [](TTimer &t) { t.setInterval(100); t.setInterval(500); }, 800},
    };
    for (const Case &c : cases) {
        fired.clear();
        TTimer t;
        t.setEnabled(false);
        watch(t, "t");
        t.setInterval(500);
        mark();
        t.setEnabled(true);
        clock->advance(300);
        c.change(t);
        clock->advance(2000);
        ASSERT_FALSE(fired.empty()) << c.what;
        EXPECT_EQ(fired.front(), "t@" + std::to_string(c.firstAt)) << c.what;
    }
}

TEST_F(TimerTest, ZeroIntervalNeverFires)
{
    TTimer t;
    watch(t, "t");
    t.setInterval(0);
    EXPECT_TRUE(t.Enabled());
    clock->advance(5000);
    EXPECT_TRUE(fired.empty());
    // With nothing due, fireNext returns -1 and fires nothing.
    EXPECT_EQ(clock->fireNext(), -1);
}

TEST_F(TimerTest, FiresInTimeOrderAcrossTimers)
{
    TTimer a, b;
    a.setEnabled(false);
    b.setEnabled(false);
    watch(a, "a");
    watch(b, "b");
    a.setInterval(250);
    b.setInterval(400);
    mark();
    a.setEnabled(true);
    b.setEnabled(true);
    clock->advance(800);
    // a ticks every 250 ms and b every 400 ms, merged in order of due time up to 800; b's tick at
    // 800 is the last one inside the advance.
    EXPECT_EQ(fired, (std::vector<std::string>{"a@250", "b@400", "a@500", "a@750", "b@800"}));
}

TEST_F(TimerTest, HandlerMayChangeTimersDuringAdvance)
{
    // The shape of the viewer's presentation: the first timer ends itself and starts
    // the second, which ends itself.
    TTimer first, second;
    first.setEnabled(false);
    second.setEnabled(false);
    first.OnTimer = [&] {
        fired.push_back("first@" + std::to_string(clock->nowMs() - start));
        first.setEnabled(false);
        second.setInterval(700);
        second.setEnabled(true);
    };
    second.OnTimer = [&] {
        fired.push_back("second@" + std::to_string(clock->nowMs() - start));
        second.setEnabled(false);
    };
    first.setInterval(1200);
    mark();
    first.setEnabled(true);
    clock->advance(5000);
    // first fires at 1200 and arms second for 700 ms, giving 1900; both disable themselves, so
    // nothing more happens in the remaining time.
    EXPECT_EQ(fired, (std::vector<std::string>{"first@1200", "second@1900"}));
}

TEST_F(TimerTest, HandlerMayDestroyAnotherTimer)
{
    auto victim = std::make_unique<TTimer>();
    victim->setEnabled(false);
    victim->setInterval(100);
    watch(*victim, "victim");
    TTimer killer;
    killer.setEnabled(false);
    killer.setInterval(100);
    killer.OnTimer = [&] { victim.reset(); killer.setEnabled(false); };
    mark();
    killer.setEnabled(true);
    victim->setEnabled(true);   // armed second: the killer, due at the same time, goes first
    clock->advance(500);
    EXPECT_TRUE(fired.empty());
    // The victim was destroyed before its own tick came due, so none of its firings were recorded.
    EXPECT_EQ(victim, nullptr);
}

TEST_F(TimerTest, FireNextAndNextDueIn)
{
    TTimer t;
    t.setEnabled(false);
    watch(t, "t");
    t.setInterval(1500);
    mark();
    t.setEnabled(true);
    clock->advance(400);
    // 1500 - 400 = 1100 ms remain on the countdown.
    EXPECT_EQ(clock->nextDueIn(), 1100);
    EXPECT_EQ(clock->fireNext(), 1500);
    EXPECT_EQ(fired, (std::vector<std::string>{"t@1500"}));
    // After the tick, the next one is a full period away.
    EXPECT_EQ(clock->nextDueIn(), 1500);
}

TEST_F(TimerTest, SleepIsRecordedAndDeliversNothing)
{
    TTimer t;
    t.setEnabled(false);
    watch(t, "t");
    t.setInterval(100);
    mark();
    t.setEnabled(true);
    const auto slept = clock->sleptMs();
    Sleep(200);
    // Sleep moves the manual clock forward and adds to sleptMs, but it does not run timer
    // handlers.
    EXPECT_EQ(clock->sleptMs() - slept, 200);
    EXPECT_EQ(clock->nowMs() - start, 200);
    EXPECT_TRUE(fired.empty());
    clock->advance(0);   // the overdue timer fires once, then keeps its period from now
    clock->advance(100);
    // The timer was overdue at 200, so it fires once then; its next tick falls a period later, at
    // 300.
    EXPECT_EQ(fired, (std::vector<std::string>{"t@200", "t@300"}));
}

TEST_F(TimerTest, TimerWithoutHandlerIsHarmless)
{
    TTimer t;
    // Enabled by default with no handler: ticks at 50 ms steps pass without effect.
    t.setInterval(50);
    clock->advance(200);
    t.OnTimer = [&] { fired.push_back("late"); };
    clock->advance(50);
    // A handler attached later still gets the next tick, which comes within the following 50 ms.
    EXPECT_FALSE(fired.empty());
}

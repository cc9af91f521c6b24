// The real clock: timers are delivered by the event loop, Sleep blocks the thread.
#include "Timer.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

TEST(RealTimer, DeliveredByEventLoopUntilDisabled)
{
    TTimer t;
    t.setEnabled(false);
    int count = 0;
    t.OnTimer = [&] {
        if (++count == 3)
            t.setEnabled(false);
    };
    t.setInterval(5);
    t.setEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return count >= 3; }, 5000));
    QTest::qWait(30);
    EXPECT_EQ(count, 3);
}

TEST(RealTimer, HandlerMayDestroyItsOwnTimer)
{
    auto t = std::make_unique<TTimer>();
    bool ran = false;
    t->OnTimer = [&] { ran = true; t.reset(); };
    t->setInterval(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 5000));
    EXPECT_EQ(t, nullptr);
    QTest::qWait(20);   // the deferred clean-up runs without harm
}

TEST(RealTimer, SleepBlocksWithoutDeliveringTimers)
{
    TTimer t;
    int count = 0;
    t.OnTimer = [&] { ++count; };
    t.setInterval(1);
    Sleep(20);
    EXPECT_EQ(count, 0);   // no events are handled during the pause
    t.setEnabled(false);
}

// Last in this file: the manual clock takes over timers that the real clock started.
TEST(RealTimer, ManualClockTakesOverRunningTimers)
{
    TTimer t;
    int count = 0;
    t.OnTimer = [&] { ++count; };
    t.setInterval(30);
    ManualClock &manual = useManualClock();
    QTest::qWait(80);    // the event loop no longer delivers it
    EXPECT_EQ(count, 0);
    manual.advance(30);
    EXPECT_EQ(count, 1);
}

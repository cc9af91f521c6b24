#include "Timer.h"
#include "Guarded.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_set>

namespace platform {

namespace {

class RealClock : public Clock {
public:
    RealClock() { FStarted.start(); }
    std::int64_t nowMs() const override { return FStarted.elapsed(); }

    void arm(TTimer *timer) override
    {
        QTimer *q = native(timer);
        q->start(timer->Interval());
    }

    void disarm(TTimer *timer) override
    {
        if (QTimer *q = existing(timer))
            q->stop();
    }

    void sleep(int ms) override
    {
        // A real pause of the whole thread: no events are handled meanwhile.
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

    // The QTimer of a timer is created on first use and owned by the timer.
    static QTimer *existing(TTimer *timer);
    QTimer *native(TTimer *timer);

private:
    QElapsedTimer FStarted;
};

Clock *g_clock = nullptr;

// Every live timer, so that switching to the manual clock can take them all over.
std::unordered_set<TTimer *> &liveTimers()
{
    // Never destroyed: timers owned by static objects may outlive any ordering.
    static auto *timers = new std::unordered_set<TTimer *>;
    return *timers;
}

RealClock &realClock()
{
    static auto *real = new RealClock;
    return *real;
}

} // namespace

// Handles of the real clock are stored in TTimer::FNative; these helpers live
// outside the class to keep the header free of Qt.
struct TimerAccess {
    static void *&handle(TTimer *t) { return t->FNative; }
};

QTimer *RealClock::existing(TTimer *timer)
{
    return static_cast<QTimer *>(TimerAccess::handle(timer));
}

QTimer *RealClock::native(TTimer *timer)
{
    void *&h = TimerAccess::handle(timer);
    if (!h) {
        auto *q = new QTimer;
        q->setTimerType(Qt::PreciseTimer);
        QObject::connect(q, &QTimer::timeout, q, [timer] {
            timer->rearm();
            guarded([timer] { timer->fire(); });
        });
        h = q;
    }
    return static_cast<QTimer *>(h);
}

Clock &clock()
{
    if (!g_clock)
        g_clock = &realClock();
    return *g_clock;
}

ManualClock &useManualClock()
{
    static auto *instance = new ManualClock;
    ManualClock &manual = *instance;
    if (g_clock != &manual) {
        g_clock = &manual;
        // Timers started on the real clock move over: their event-loop timers stop
        // and their countdowns start again on the manual clock.
        for (TTimer *t : liveTimers()) {
            if (QTimer *q = RealClock::existing(t))
                q->stop();
            if (t->Enabled() && t->Interval() > 0) {
                t->rearm();
                manual.arm(t);
            }
        }
    }
    return manual;
}

void Sleep(int ms)
{
    clock().sleep(ms);
}

// --- TTimer ---

TTimer::TTimer()
{
    liveTimers().insert(this);
    restart();
}

TTimer::~TTimer()
{
    liveTimers().erase(this);
    clock().disarm(this);
    if (FNative) {
        auto *q = static_cast<QTimer *>(FNative);
        FNative = nullptr;
        q->stop();
        q->disconnect();
        // The timer may be destroyed by its own handler, inside the QTimer's signal.
        if (QCoreApplication::instance())
            q->deleteLater();
        else
            delete q;
    }
}

void TTimer::setInterval(int ms)
{
    if (ms == FInterval)
        return;
    FInterval = ms;
    restart();
}

void TTimer::setEnabled(bool on)
{
    if (on == FEnabled)
        return;
    FEnabled = on;
    restart();
}

void TTimer::restart()
{
    if (FEnabled && FInterval > 0) {
        FDueAt = clock().nowMs() + FInterval;
        clock().arm(this);
    } else {
        clock().disarm(this);
    }
}

void TTimer::rearm()
{
    // The next period starts now (the clock calls this when the timer falls due).
    FDueAt = clock().nowMs() + FInterval;
}

void TTimer::fire()
{
    if (OnTimer) {
        // A copy: the handler may assign a new OnTimer or destroy the timer.
        auto handler = OnTimer;
        handler();
    }
}

// --- ManualClock ---

void ManualClock::arm(TTimer *timer)
{
    // Re-arming moves the timer to the back: among timers due at the same moment
    // the one armed first fires first.
    FTimers.erase(std::remove(FTimers.begin(), FTimers.end(), timer), FTimers.end());
    FTimers.push_back(timer);
}

void ManualClock::disarm(TTimer *timer)
{
    FTimers.erase(std::remove(FTimers.begin(), FTimers.end(), timer), FTimers.end());
}

void ManualClock::sleep(int ms)
{
    if (ms <= 0)
        return;
    FSlept += ms;
    FNow += ms;
}

namespace {

TTimer *earliest(const std::vector<TTimer *> &timers)
{
    TTimer *best = nullptr;
    for (TTimer *t : timers)
        if (t->armed() && (!best || t->dueAt() < best->dueAt()))
            best = t;
    return best;
}

} // namespace

void ManualClock::advance(std::int64_t ms)
{
    const std::int64_t target = FNow + std::max<std::int64_t>(ms, 0);
    for (;;) {
        TTimer *t = earliest(FTimers);
        if (!t || t->dueAt() > target)
            break;
        FNow = std::max(FNow, t->dueAt());
        t->rearm();
        t->fire();
    }
    FNow = std::max(FNow, target);
}

int ManualClock::fireNext()
{
    TTimer *t = earliest(FTimers);
    if (!t)
        return -1;
    const int interval = t->Interval();
    FNow = std::max(FNow, t->dueAt());
    t->rearm();
    t->fire();
    return interval;
}

std::int64_t ManualClock::nextDueIn() const
{
    TTimer *t = earliest(FTimers);
    if (!t)
        return -1;
    return std::max<std::int64_t>(t->dueAt() - FNow, 0);
}

} // namespace platform

#pragma once
// TTimer with the semantics the programs were written for: setting Interval or
// Enabled restarts the countdown only when the value actually changes; an
// interval of 0 never fires. All timers run on one clock that tests can replace
// with a manual one and advance by hand.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Clock;
struct TimerAccess;

class TTimer {
public:
    TTimer();
    ~TTimer();
    TTimer(const TTimer &) = delete;
    TTimer &operator=(const TTimer &) = delete;

    int Interval() const { return FInterval; }
    void setInterval(int ms);
    bool Enabled() const { return FEnabled; }
    void setEnabled(bool on);

    std::function<void()> OnTimer;

    // Used by clocks.
    void fire();
    std::int64_t dueAt() const { return FDueAt; }
    bool armed() const { return FEnabled && FInterval > 0 && OnTimer != nullptr; }
    void rearm();

private:
    friend struct TimerAccess;
    void restart();
    int FInterval = 1000;
    bool FEnabled = true;
    std::int64_t FDueAt = 0;
    void *FNative = nullptr;   // the real clock's handle
};

// The source of time and of timer events.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t nowMs() const = 0;
    virtual void arm(TTimer *timer) = 0;      // (re)start the countdown of timer
    virtual void disarm(TTimer *timer) = 0;
    virtual void sleep(int ms) = 0;           // the blocking pause between show steps
};

Clock &clock();

// A clock for tests: time moves only through advance(); sleep() is recorded and
// moves time on without delivering events, as a blocking sleep would.
class ManualClock : public Clock {
public:
    std::int64_t nowMs() const override { return FNow; }
    void arm(TTimer *timer) override;
    void disarm(TTimer *timer) override;
    void sleep(int ms) override;
    // Moves time on by ms, firing every timer that falls due, in time order.
    void advance(std::int64_t ms);
    // Fires the next due timer (whatever its time) and returns its interval, or -1.
    int fireNext();
    // ms until the next armed timer fires, or -1.
    std::int64_t nextDueIn() const;
    std::int64_t sleptMs() const { return FSlept; }
private:
    std::int64_t FNow = 0;
    std::int64_t FSlept = 0;
    std::vector<TTimer *> FTimers;
};

// Installs a manual clock for the rest of the process (tests only); returns it.
ManualClock &useManualClock();

// The blocking pause between show steps: on the real clock a real sleep.
void Sleep(int ms);

} // namespace platform

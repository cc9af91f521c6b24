/*
 * Reads a replaceable wall clock: nowUtc uses the injected function when one is set and the system
 * clock otherwise. localDay turns a moment into its local Julian day, so days change at local
 * midnight.
 */
#include "Clock.h"

namespace study {

namespace {
std::function<QDateTime()> &wallClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

QDateTime nowUtc()
{
    return wallClock() ? wallClock()().toUTC() : QDateTime::currentDateTimeUtc();
}

void setWallClock(std::function<QDateTime()> clock) { wallClock() = std::move(clock); }

int localDay(const QDateTime &moment) { return int(moment.toLocalTime().date().toJulianDay()); }

} // namespace study

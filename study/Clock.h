#pragma once
// The learner's calendar: the wall clock in UTC and the local calendar day. Tests set
// the time (days later) instead of waiting for it.
#include <QDateTime>
#include <functional>

namespace study {

QDateTime nowUtc();
// Replaces the wall clock (tests); an empty function restores the real one.
void setWallClock(std::function<QDateTime()> clock);
// The local calendar day of a moment, as a Julian day number.
int localDay(const QDateTime &moment);
// Today's local calendar day.
inline int today() { return localDay(nowUtc()); }

} // namespace study

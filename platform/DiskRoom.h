#pragma once
// A write that failed for want of room on the disk is said in Polish first; the words
// of the tool that failed (lame, espeak-ng, the system) follow on their own line.
#include <QString>
#include <QStringList>

namespace platform {

// Room for a recording of a phrase or two: less than this left, a failed write is
// taken for a full disk.
inline constexpr qint64 kRoomForASound = 1 << 20;

// Whether the file system holding any of these folders has less room left (for this
// user) than `needed` bytes. A folder that cannot be asked counts as having room: the
// failure is then said in the tool's own words.
bool DiskFull(const QStringList &folders, qint64 needed = kRoomForASound);

// "Brak miejsca na dysku: <what>. Zwolnij miejsce na dysku i powtórz polecenie.", then
// the detail on a line of its own when there is one.
QString DiskFullText(const QString &what, const QString &detail);

} // namespace platform

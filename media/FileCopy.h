#pragma once
// Files that are on disk when we say so: the data synced, then the folder that names it.
// The steps and their Polish words are platform/DurablePath's; these keep the media's
// callers to one short form.
#include <QString>

namespace media {

// Copies from to to through a temporary name in to's folder: the data synced, renamed
// over to, the folder synced. On failure nothing of the copy is left and *error (when
// given) says why, in Polish (platform::durableErrorText).
bool copyDurably(const QString &from, const QString &to, QString *error = nullptr);
// Moves a finished file of the same file system into place the same way.
bool renameDurably(const QString &from, const QString &to, QString *error = nullptr);
// Whether two files hold the same bytes.
bool sameBytes(const QString &a, const QString &b);

} // namespace media

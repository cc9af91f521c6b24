#pragma once
// Files that are on disk when we say so: the data synced, then the folder that names it.
#include <QString>

namespace media {

// Syncs a file's data; false when it cannot be opened or synced.
bool syncFile(const QString &path);
// Syncs a folder, so that a name just created or renamed in it stays.
bool syncFolder(const QString &folder);
// Copies from to to through a temporary name in to's folder: the data synced, renamed
// over to, the folder synced. On failure nothing of the copy is left and *error (when
// given) says why, in Polish.
bool copyDurably(const QString &from, const QString &to, QString *error = nullptr);
// Moves a finished file of the same file system into place the same way.
bool renameDurably(const QString &from, const QString &to, QString *error = nullptr);
// Whether two files hold the same bytes.
bool sameBytes(const QString &a, const QString &b);

} // namespace media

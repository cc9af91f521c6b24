#pragma once
// The files the import writes itself: synced before they are named, their folder synced
// after the rename, and the unfinished ones a killed run left found again and removed.
#include <QString>
#include <QStringList>
#include <functional>

namespace lekcja {

enum class FileStep { SyncFile, Rename, SyncFolder };

// Sees every step below as it is done (path, and the new name for a rename); tests use
// it to prove the order. None by default.
using FileStepObserver = std::function<void(FileStep step, const QString &path, const QString &to)>;
void setFileStepObserver(FileStepObserver observer);

// fsync of a written file; throws DataError.
void syncFile(const QString &path);
// fsync of a folder, after a file in it got its name; throws DataError.
void syncFolder(const QString &path);
// rename(2): false when it failed.
bool renameFile(const QString &from, const QString &to);

// The name an unfinished file gets beside its final name: hidden, marked with this
// process's ID, ".<name>.<pid>-XXXXXX.czesc" (the X's are QTemporaryFile's).
QString unfinishedTemplate(const QString &folder, const QString &finalName);

// Removes from folder the unfinished files (and a new lesson's journal) of runs of this
// tool that are no longer alive; returns their names. A name whose process still runs,
// and anything not of the tool's own form, is left alone.
QStringList removeLeftovers(const QString &folder);

} // namespace lekcja

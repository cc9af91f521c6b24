#pragma once
// The files the import writes itself: synced before they are named, their folder synced
// after the rename, and the unfinished ones a killed run left found again: put in place
// when a record names them, otherwise removed.
#include <QString>
#include <QStringList>
#include <functional>

namespace lekcja {

// Commit: the records became the lesson's (its transaction committed, or a new lesson
// got its name); nothing after it may be needed for a record to find its files.
enum class FileStep { SyncFile, Rename, SyncFolder, Commit };

// Sees every step below as it is done (path, and the new name for a rename); tests use
// it to prove the order and to stop a run between two steps. None by default.
using FileStepObserver = std::function<void(FileStep step, const QString &path, const QString &to)>;
void setFileStepObserver(FileStepObserver observer);

// fsync of a written file; throws DataError.
void syncFile(const QString &path);
// fsync of a folder, after a file in it got its name; throws DataError.
void syncFolder(const QString &path);
// rename(2) that never replaces an existing file: false when it failed or to exists.
bool renameFile(const QString &from, const QString &to);
// Told to the observer once the records are the lesson's.
void markCommitted(const QString &lesson);
// Makes path and its missing parents, syncing the folder each new one was made in;
// returns the folders made, outermost first. Throws DataError.
QStringList makeFolders(const QString &path);

// "nie można zapisać pliku „path”: detail", or, when the disk holding it has less
// room left than `size` (at least a megabyte), the Polish words for a full disk first.
QString writeFailure(const QString &path, const QString &detail, qint64 size = 0);

// The name an unfinished file gets beside its final name: hidden, marked with this
// process's ID, ".<name>.<pid>-XXXXXX.czesc" (the X's are QTemporaryFile's).
QString unfinishedTemplate(const QString &folder, const QString &finalName);

// Where a record of the lesson expects a file of this name and finds none; empty when
// no record does.
using ExpectedPlace = std::function<QString(const QString &finalName)>;

struct Leftovers {
    QStringList removed;    // names of the unfinished files removed
    QStringList restored;   // paths the files a record names were put at
};

// The unfinished files (and a new lesson's journal) of runs of this tool that are no
// longer alive: one a record expects (the newest, when several) is synced and renamed
// into place, its folder synced; the others are removed. A name whose process still
// runs, and anything not of the tool's own form, is left alone. Throws DataError when a
// file cannot be put in place.
Leftovers clearLeftovers(const QString &folder, const ExpectedPlace &expected = {});
// clearLeftovers with no record expecting anything; returns the names removed.
QStringList removeLeftovers(const QString &folder);

} // namespace lekcja

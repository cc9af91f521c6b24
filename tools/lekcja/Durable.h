#pragma once
// The files the import writes itself: synced before they are named, their folder synced
// after the rename, and the unfinished ones a killed run left found again: put in place
// when a record names them, otherwise removed. The steps are platform/DurablePath's,
// shared with the programs; here they fail as the tool fails, with a DataError.
#include "DurablePath.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace lekcja {

// The steps the programs' observer sees; Commit: the records became the lesson's (its
// transaction committed, or a new lesson got its name); nothing after it may be needed
// for a record to find its files.
using FileStep = platform::FileEvent::Kind;

// Sees every step as it is done (path, and the new name for a rename); tests use it to
// prove the order and to stop a run between two steps. None by default; the same
// observer as platform::setFileEventObserver, seen with paths as text.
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

// The name an unfinished file gets beside its final name (platform::unfinishedTemplate).
QString unfinishedTemplate(const QString &folder, const QString &finalName);

using ExpectedPlace = platform::ExpectedPlace;
using Leftovers = platform::Leftovers;

// platform::clearLeftovers; throws DataError when a file a record names cannot be put
// in place.
Leftovers clearLeftovers(const QString &folder, const ExpectedPlace &expected = {});
// clearLeftovers with no record expecting anything; returns the names removed.
QStringList removeLeftovers(const QString &folder);

} // namespace lekcja

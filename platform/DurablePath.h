#pragma once
// DurableFile for paths the programs hold as text, the one Polish wording of its
// failures, and the sweep of the unfinished files a killed run left beside their targets.
#include "DurableFile.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// What failed, without the system's words: "nie można zapisać pliku „…”".
QString durableWhat(const DurableError &error);
// The system's words for the failure's errno.
QString durableDetail(const DurableError &error);
// Both: "nie można zapisać pliku „…”: <the system's words>".
QString durableErrorText(const DurableError &error);
// Whether the disk holding the failed step's path has less than size (at least
// kRoomForASound) left: the failure is then a full disk, whatever the system said.
bool durableDiskFull(const DurableError &error, qint64 size = 0);
// durableErrorText, or for a full disk DiskFullText(durableWhat, detail). detail (when
// given) stands for the system's words; words that say nothing are left out then.
QString durableFailureText(const DurableError &error, qint64 size = 0, const QString &detail = QString());

// DurableFile's steps on text paths; each says in *error what failed.
bool syncFile(const QString &path, DurableError *error = nullptr);
bool syncFolder(const QString &folder, DurableError *error = nullptr);
bool renameNoReplace(const QString &from, const QString &to, DurableError *error = nullptr);
bool copyFileDurably(const QString &from, const QString &to, DurableError *error = nullptr);
bool renameDurably(const QString &from, const QString &to, DurableError *error = nullptr);
bool sameBytes(const QString &a, const QString &b);
// Makes path and its missing parents, syncing the folder each new one was made in, so
// the new names survive a power cut; *made gets the folders made, outermost first.
bool makeFoldersDurably(const QString &path, QStringList *made = nullptr, DurableError *error = nullptr);

// The template (for QTemporaryFile) of an unfinished file beside its final name, in the
// form temporaryNameBeside gives and the sweep below knows: ".<name>.<pid>-XXXXXX.czesc".
QString unfinishedTemplate(const QString &folder, const QString &finalName);

// Where a record of the lesson expects a file of this name and finds none; empty when
// no record does.
using ExpectedPlace = std::function<QString(const QString &finalName)>;

struct Leftovers {
    QStringList removed;    // names of the unfinished files removed
    QStringList restored;   // paths the files a record names were put at
};

// The unfinished files (and a new lesson's journal) of runs that are no longer alive:
// one a record expects (the newest, when several) is synced and renamed into place, its
// folder synced; the others are removed. A name whose process still runs, and anything
// not of the unfinished form, is left alone. False, with the failed step, when a file
// cannot be put in place (a Rename step when it could not get the expected name).
bool clearLeftovers(const QString &folder, const ExpectedPlace &expected, Leftovers &out,
                    DurableError *error = nullptr);

} // namespace platform

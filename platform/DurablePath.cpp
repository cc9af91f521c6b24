/*
 * Wraps DurableFile's byte-path steps for paths held as QString, turning each failure into a
 * DurableError that records the step, the path and errno, and turns such records into Polish
 * messages, judging a full disk by the room left rather than by the errno. makeFoldersDurably
 * creates missing parents outermost first and syncs each parent after every mkdir. clearLeftovers
 * lists the unfinished files whose writing process is gone, newest first, and either renames each
 * into the still-empty place a record expects or removes it. During one sweep restore shares a
 * list of folders already synced, so each is synced once.
 */
#include "DurablePath.h"

#include "DiskRoom.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace platform {

namespace {

// Qt's file-name encoding gives the same bytes the byte-path functions in DurableFile open.
std::string bytes(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString text(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString shown(const std::string &path)
{
    return QDir::toNativeSeparators(text(path));
}

// errno is read before the record is built and put back after it, so a caller testing errno after
// a false still sees the step's own error; always false, so it can end an || chain.
bool failed(DurableError *error, DurableError::Step step, const QString &path, const QString &to = QString())
{
    const int err = errno;
    if (error)
        *error = DurableError{step, err, bytes(path), bytes(to)};
    errno = err;
    return false;
}

} // namespace

// Step::None reads as a write failure; the empty return after the switch is reached only by a
// value outside the enumeration.
QString durableWhat(const DurableError &e)
{
    using Step = DurableError::Step;
    switch (e.step) {
    case Step::Read:
        return QStringLiteral("nie można odczytać pliku „%1”").arg(shown(e.path));
    case Step::Write:
    case Step::None:
        return QStringLiteral("nie można zapisać pliku „%1”").arg(shown(e.path));
    case Step::SyncFile:
        return QStringLiteral("nie można utrwalić na dysku pliku „%1”").arg(shown(e.path));
    case Step::SyncFolder:
        return QStringLiteral("nie można utrwalić na dysku katalogu „%1”").arg(shown(e.path));
    case Step::Rename:
        return QStringLiteral("nie można nadać plikowi „%1” nazwy „%2”").arg(shown(e.path), shown(e.to));
    case Step::MakeFolder:
        return QStringLiteral("nie można utworzyć katalogu „%1”").arg(shown(e.path));
    }
    return QString();
}

QString durableDetail(const DurableError &e)
{
    return QString::fromLocal8Bit(std::strerror(e.error));
}

QString durableErrorText(const DurableError &e)
{
    return durableWhat(e) + QStringLiteral(": ") + durableDetail(e);
}

bool durableDiskFull(const DurableError &e, qint64 size)
{
    // A folder's own failure is judged by the disk it is on; a file's by its folder's.
    const bool folder = e.step == DurableError::Step::SyncFolder || e.step == DurableError::Step::MakeFolder;
    // Only a Rename step fills to, and then the target is the path judged.
    const QFileInfo info(text(e.to.empty() ? e.path : e.to));
    // A folder step is judged by the folder itself; a file step by the folder that holds the file.
    const QString where = folder ? info.absoluteFilePath() : info.absolutePath();
    // The loop below appends each missing ancestor until one exists or the root is reached, where
    // absolutePath gives the path back; with only /a present, /a/b/c gives [/a/b/c, /a/b, /a].
    QStringList folders{where};
    // A folder not made yet: the nearest one that is there tells the room.
    for (QString up = where; !QFileInfo::exists(up) && up != QFileInfo(up).absolutePath();)
        folders << (up = QFileInfo(up).absolutePath());
    // The room asked for is never below kRoomForASound, so a size of 0 still tests for that much.
    return DiskFull(folders, std::max<qint64>(size, kRoomForASound));
}

QString durableFailureText(const DurableError &e, qint64 size, const QString &detail)
{
    // A given detail replaces the errno text completely, also in the plain message.
    const QString words = detail.isEmpty() ? durableDetail(e) : detail;
    if (durableDiskFull(e, size)) {
        // A short write says nothing better than "Unknown error": the full disk is the news.
        const bool vague = words.isEmpty() || words.contains(QLatin1String("Unknown error"));
        return DiskFullText(durableWhat(e), vague ? QString() : words);
    }
    return durableWhat(e) + QStringLiteral(": ") + words;
}

// Each wrapper tries the byte-path step first; failed runs only when that step returned false, so
// errno still holds that step's error.
bool syncFile(const QString &path, DurableError *error)
{
    return syncFile(bytes(path)) || failed(error, DurableError::Step::SyncFile, path);
}

bool syncFolder(const QString &folder, DurableError *error)
{
    return syncFolder(bytes(folder)) || failed(error, DurableError::Step::SyncFolder, folder);
}

bool renameNoReplace(const QString &from, const QString &to, DurableError *error)
{
    return renameNoReplace(bytes(from), bytes(to)) || failed(error, DurableError::Step::Rename, from, to);
}

bool copyFileDurably(const QString &from, const QString &to, DurableError *error)
{
    return copyFileDurably(bytes(from), bytes(to), error);
}

bool renameDurably(const QString &from, const QString &to, DurableError *error)
{
    return renameDurably(bytes(from), bytes(to), error);
}

bool sameBytes(const QString &a, const QString &b)
{
    return sameBytes(bytes(a), bytes(b));
}

bool makeFoldersDurably(const QString &path, QStringList *made, DurableError *error)
{
    QStringList missing;
    // Walks up from the cleaned absolute path, prepending each path that does not exist, so
    // missing ends outermost first and p stops at the nearest existing ancestor.
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (; !QFileInfo::exists(p); p = QFileInfo(p).absolutePath())
        missing.prepend(p);
    // A file where a folder should be: nothing can be made in it.
    if (!QFileInfo(p).isDir()) {
        // errno is set by hand so that failed records ENOTDIR for this case.
        errno = ENOTDIR;
        return failed(error, DurableError::Step::MakeFolder, p);
    }
    for (const QString &folder : missing) {
        // A failed mkdir is accepted when a folder is in place afterwards; that folder is still
        // listed in made.
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir())
            return failed(error, DurableError::Step::MakeFolder, folder);
        if (made)
            *made << folder;
        // Syncing the parent makes the new entry survive; the next folder is made inside this one,
        // so the syncs run outermost first.
        if (!syncFolder(QFileInfo(folder).absolutePath(), error))
            return false;
    }
    return true;
}

// The pid in the name lets deadLeftovers tell whether the run that made the file still lives;
// QTemporaryFile fills the XXXXXX.
QString unfinishedTemplate(const QString &folder, const QString &finalName)
{
    return QDir(folder).filePath(QStringLiteral(".%1.%2-XXXXXX.czesc").arg(finalName).arg(::getpid()));
}

namespace {

bool alive(long pid)
{
    // Signal 0 only tests that the process exists; any error other than ESRCH, such as EPERM,
    // counts as alive, so such files are left alone.
    if (pid <= 0)
        return true;   // not a process that could have made it: never touched
    if (pid == long(::getpid()))
        return true;
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

// name is the file as found, finalName the name it was to get, journal whether it had the -journal
// suffix, and modified orders the sweep.
struct Leftover {
    QString name, finalName;
    bool journal = false;
    QDateTime modified;
};

// The unfinished files of runs no longer alive, the newest first.
std::vector<Leftover> deadLeftovers(const QString &folder)
{
    // Captures the final name, the pid and the optional -journal suffix; the pid has at most nine
    // digits, so toLong cannot overflow; six letters match what XXXXXX becomes.
    static const QRegularExpression own(QStringLiteral("^\\.(.+)\\.([0-9]{1,9})-[A-Za-z0-9]{6}\\.czesc(-journal)?$"));
    std::vector<Leftover> found;
    // Hidden is needed because every unfinished name starts with a dot; listing by name makes
    // equal times keep name order under the stable sort.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = own.match(name);
        if (!m.hasMatch() || alive(m.captured(2).toLong()))
            continue;
        found.push_back({name, m.captured(1), m.capturedLength(3) > 0,
                         QFileInfo(QDir(folder).filePath(name)).lastModified()});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Leftover &a, const Leftover &b) { return a.modified > b.modified; });
    return found;
}

// One leftover put at target: synced, named, and the two folders synced once each.
bool restore(const QString &path, const QString &target, const QString &folder, QStringList &synced,
             DurableError *error)
{
    // The file is synced before it is renamed; renameNoReplace never overwrites a file already at
    // target and then fails as a Rename step.
    if (!makeFoldersDurably(QFileInfo(target).absolutePath(), nullptr, error) || !syncFile(path, error)
        || !renameNoReplace(path, target, error))
        return false;
    // Both the target's folder, which gained the name, and the sweep folder, which lost it, are
    // synced; synced is shared across one sweep so each is synced once.
    for (const QString &f : {QFileInfo(target).absolutePath(), QDir(folder).absolutePath()})
        if (!synced.contains(f)) {
            if (!syncFolder(f, error))
                return false;
            synced << f;
        }
    return true;
}

} // namespace

bool clearLeftovers(const QString &folder, const ExpectedPlace &expected, Leftovers &out, DurableError *error)
{
    QStringList synced;
    for (const Leftover &l : deadLeftovers(folder)) {
        const QString path = QDir(folder).filePath(l.name);
        // Journals are never restored, and with no expected function every dead leftover is
        // removed.
        const QString target = l.journal || !expected ? QString() : expected(l.finalName);
        // The newest of several for one place wins; the rest are leftovers like any other.
        if (!target.isEmpty() && !QFileInfo::exists(target)) {
            // A failed restore stops the sweep at once; later leftovers stay untouched and out
            // holds what was done so far.
            if (!restore(path, target, folder, synced, error))
                return false;
            out.restored << target;
            continue;
        }
        // A file that cannot be removed stays and is not listed.
        if (QFile::remove(path))
            out.removed << l.name;
    }
    // Removed names are sorted by name; restored stays in newest-first order.
    std::sort(out.removed.begin(), out.removed.end());
    return true;
}

} // namespace platform

#include "Durable.h"

#include "DiskRoom.h"
#include "DurableFile.h"
#include "Errors.h"
#include "TextCodec.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <vector>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

namespace lekcja {

namespace {

FileStepObserver &observer()
{
    static FileStepObserver o;
    return o;
}

void tell(FileStep step, const QString &path, const QString &to = QString())
{
    if (observer())
        observer()(step, path, to);
}

// The fsync itself is the platform's, shared with the programs.
void syncPath(const QString &path, bool folder, const char *what)
{
    const std::string bytes = platform::pathBytes(path).toStdString();
    if (!(folder ? platform::syncFolder(bytes) : platform::syncFile(bytes))) {
        const int error = errno;
        throw DataError(QStringLiteral("nie można utrwalić na dysku %1 „%2”: %3")
                            .arg(QString::fromUtf8(what), path, QString::fromLocal8Bit(std::strerror(error))));
    }
}

bool alive(long pid)
{
    if (pid <= 0)
        return true;   // not a process this tool could have been: never touched
    if (pid == long(::getpid()))
        return true;
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

} // namespace

void setFileStepObserver(FileStepObserver o)
{
    observer() = std::move(o);
}

void syncFile(const QString &path)
{
    syncPath(path, false, "pliku");
    tell(FileStep::SyncFile, path);
}

void syncFolder(const QString &path)
{
    syncPath(path, true, "katalogu");
    tell(FileStep::SyncFolder, path);
}

bool renameFile(const QString &from, const QString &to)
{
    // A file someone made meanwhile under the name is never lost to ours.
    if (!platform::renameNoReplace(platform::pathBytes(from).toStdString(), platform::pathBytes(to).toStdString()))
        return false;
    tell(FileStep::Rename, from, to);
    return true;
}

void markCommitted(const QString &lesson)
{
    tell(FileStep::Commit, lesson);
}

QStringList makeFolders(const QString &path)
{
    QStringList missing;
    for (QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath()); !QFileInfo::exists(p);
         p = QFileInfo(p).absolutePath())
        missing.prepend(p);
    for (const QString &folder : missing) {
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir())
            throw DataError(QStringLiteral("nie można utworzyć katalogu „%1”").arg(folder));
        syncFolder(QFileInfo(folder).absolutePath());
    }
    return missing;
}

QString writeFailure(const QString &path, const QString &detail, qint64 size)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (platform::DiskFull({folder}, std::max<qint64>(size, platform::kRoomForASound))) {
        // A short write says nothing better than "Unknown error": the full disk is the news.
        const bool vague = detail.isEmpty() || detail.contains(QLatin1String("Unknown error"));
        return platform::DiskFullText(QStringLiteral("nie można zapisać pliku „%1”").arg(path),
                                      vague ? QString() : detail);
    }
    return QStringLiteral("nie można zapisać pliku „%1”: %2").arg(path, detail);
}

QString unfinishedTemplate(const QString &folder, const QString &finalName)
{
    return QDir(folder).filePath(QStringLiteral(".%1.%2-XXXXXX.czesc").arg(finalName).arg(::getpid()));
}

namespace {

struct Leftover {
    QString name, finalName;
    bool journal = false;
    QDateTime modified;
};

// The unfinished files of runs no longer alive, the newest first.
std::vector<Leftover> deadLeftovers(const QString &folder)
{
    static const QRegularExpression own(QStringLiteral("^\\.(.+)\\.([0-9]{1,9})-[A-Za-z0-9]{6}\\.czesc(-journal)?$"));
    std::vector<Leftover> found;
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

} // namespace

Leftovers clearLeftovers(const QString &folder, const ExpectedPlace &expected)
{
    Leftovers out;
    QStringList synced;
    for (const Leftover &l : deadLeftovers(folder)) {
        const QString path = QDir(folder).filePath(l.name);
        const QString target = l.journal || !expected ? QString() : expected(l.finalName);
        // The newest of several for one place wins; the rest are leftovers like any other.
        if (!target.isEmpty() && !QFileInfo::exists(target)) {
            makeFolders(QFileInfo(target).absolutePath());
            syncFile(path);
            if (!renameFile(path, target))
                throw DataError(QStringLiteral("nie można przywrócić pliku „%1” jako „%2”, choć nazywa go rekord lekcji")
                                    .arg(path, target));
            for (const QString &f : {QFileInfo(target).absolutePath(), QDir(folder).absolutePath()})
                if (!synced.contains(f)) {
                    syncFolder(f);
                    synced << f;
                }
            out.restored << target;
            continue;
        }
        if (QFile::remove(path))
            out.removed << l.name;
    }
    std::sort(out.removed.begin(), out.removed.end());
    return out;
}

QStringList removeLeftovers(const QString &folder)
{
    return clearLeftovers(folder).removed;
}

} // namespace lekcja

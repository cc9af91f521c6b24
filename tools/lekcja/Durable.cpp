#include "Durable.h"

#include "DurableFile.h"
#include "Errors.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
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
    if (::rename(platform::pathBytes(from).constData(), platform::pathBytes(to).constData()) != 0)
        return false;
    tell(FileStep::Rename, from, to);
    return true;
}

QString unfinishedTemplate(const QString &folder, const QString &finalName)
{
    return QDir(folder).filePath(QStringLiteral(".%1.%2-XXXXXX.czesc").arg(finalName).arg(::getpid()));
}

QStringList removeLeftovers(const QString &folder)
{
    static const QRegularExpression own(QStringLiteral("^\\..+\\.([0-9]{1,9})-[A-Za-z0-9]{6}\\.czesc(-journal)?$"));
    QStringList removed;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = own.match(name);
        if (!m.hasMatch() || alive(m.captured(1).toLong()))
            continue;
        if (QFile::remove(QDir(folder).filePath(name)))
            removed << name;
    }
    return removed;
}

} // namespace lekcja

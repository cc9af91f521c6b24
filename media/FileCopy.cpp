#include "FileCopy.h"

#include "DurableFile.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace media {

namespace {

void say(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

bool syncFile(const QString &path) { return platform::syncFile(platform::pathBytes(path).toStdString()); }

bool syncFolder(const QString &folder) { return platform::syncFolder(platform::pathBytes(folder).toStdString()); }

bool renameDurably(const QString &from, const QString &to, QString *error)
{
    const QString folder = QFileInfo(to).absolutePath();
    if (!syncFile(from)) {
        say(error, QStringLiteral("nie można zapisać na dysk pliku „%1”").arg(QDir::toNativeSeparators(from)));
        return false;
    }
    if (::rename(platform::pathBytes(from).constData(), platform::pathBytes(to).constData()) != 0) {
        say(error, QStringLiteral("nie można nadać plikowi nazwy „%1”").arg(QDir::toNativeSeparators(to)));
        return false;
    }
    if (!syncFolder(folder)) {
        say(error, QStringLiteral("nie można zapisać na dysk folderu „%1”").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    return true;
}

bool copyDurably(const QString &from, const QString &to, QString *error)
{
    const QFileInfo target(to);
    // Named with this process's ID, so the next run clears what a kill left behind.
    const QString temp = QFile::decodeName(
        QByteArray::fromStdString(platform::temporaryNameBeside(platform::pathBytes(to).toStdString(), "kopia")));
    QFile in(from);
    QFile out(temp);
    if (!in.open(QIODevice::ReadOnly)) {
        say(error, QStringLiteral("nie można odczytać pliku „%1”").arg(QDir::toNativeSeparators(from)));
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        say(error, QStringLiteral("nie można pisać w folderze „%1”").arg(QDir::toNativeSeparators(target.absolutePath())));
        return false;
    }
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    ok = ok && out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    if (!ok) {
        QFile::remove(temp);
        say(error, QStringLiteral("nie można zapisać pliku „%1” (pełny dysk?)").arg(QDir::toNativeSeparators(to)));
        return false;
    }
    if (!renameDurably(temp, to, error)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd())
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    return true;
}

} // namespace media

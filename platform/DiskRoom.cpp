/*
 * Asks the file system how many bytes each given folder has left for the user, and builds the
 * Polish message shown when a write fails for want of room.
 */
#include "DiskRoom.h"

#include "TextCodec.h"

#include <sys/statvfs.h>

namespace platform {

bool DiskFull(const QStringList &folders, qint64 needed)
{
    for (const QString &folder : folders) {
        struct statvfs fs {};
        if (folder.isEmpty() || ::statvfs(platform::pathBytes(folder).constData(), &fs) != 0)
            continue;
        // Blocks free to an unprivileged user times the fragment size gives free bytes; one short
        // folder is enough for true, and an empty list gives false.
        if (qint64(fs.f_bavail) * qint64(fs.f_frsize) < needed)
            return true;
    }
    return false;
}

QString DiskFullText(const QString &what, const QString &detail)
{
    QString text = QStringLiteral("Brak miejsca na dysku: %1. Zwolnij miejsce na dysku i powtórz polecenie.").arg(what);
    if (!detail.trimmed().isEmpty())
        text += QLatin1Char('\n') + detail.trimmed();
    return text;
}

} // namespace platform

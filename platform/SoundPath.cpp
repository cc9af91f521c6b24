#include "SoundPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

#include "TextCodec.h"

namespace platform {

namespace {

bool isRegularFile(const QString &path)
{
    // stat follows links: a link to a regular file inside the folder is fine.
    struct stat st {};
    if (::stat(pathBytes(path).constData(), &st) != 0)
        return false;
    return S_ISREG(st.st_mode);
}

bool isDirectory(const QString &path)
{
    struct stat st {};
    if (::stat(pathBytes(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode);
}

// The entry of dir whose name equals name without regard to case; exact wins.
QString matchEntry(const QString &dir, const QString &name, bool wantDir)
{
    const QString exact = dir + u'/' + name;
    if (wantDir ? isDirectory(exact) : isRegularFile(exact))
        return exact;
    QDir d(dir);
    const QStringList entries =
        d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDir::Name);
    for (const QString &e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QString candidate = dir + u'/' + e;
        if (wantDir ? isDirectory(candidate) : isRegularFile(candidate))
            return candidate;
    }
    return QString();
}

} // namespace

QString resolveSoundFile(const QString &lessonDir, const QString &storedName)
{
    if (lessonDir.isEmpty() || storedName.isEmpty())
        return QString();
    QString name = storedName;
    name.replace(u'\\', u'/');
    // Leaving the lesson's folder: absolute paths, drives, parent folders.
    if (name.startsWith(u'/') || name.contains(u':'))
        return QString();
    QStringList parts;
    for (const QString &p : name.split(u'/', Qt::SkipEmptyParts)) {
        if (p == u"..")
            return QString();
        if (p != u".")
            parts << p;
    }
    if (parts.isEmpty())
        return QString();
    // A name ending in a separator names a folder, not a file.
    if (name.endsWith(u'/'))
        return QString();

    QString dir = lessonDir;
    while (dir.size() > 1 && (dir.endsWith(u'/') || dir.endsWith(u'\\')))
        dir.chop(1);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        const QString next = matchEntry(dir, parts.at(i), !last);
        if (next.isEmpty())
            return QString();
        dir = next;
    }
    return dir;
}

} // namespace platform

/*
 * Builds sound file names from the lesson file's base name, lp and phrase number, adding a number
 * until taken() reports the name free.
 */
#include "SoundName.h"

#include <QFileInfo>

namespace media {

namespace {

QString safeNamePart(const QString &text)
{
    QString out;
    for (const QChar c : text)
        out += (c.isLetterOrNumber() || c == u'-' || c == u'_') ? c : QChar(u'_');
    return out;
}

} // namespace

QString soundStem(const QString &lessonPath, const QString &lp, int phrase)
{
    // completeBaseName drops only the last suffix, so "lekcja.v2.txt" gives "lekcja_v2".
    return QStringLiteral("%1_%2_%3")
        .arg(safeNamePart(QFileInfo(lessonPath).completeBaseName()), safeNamePart(lp))
        .arg(phrase);
}

QString soundFileName(const QString &lessonPath, const QString &lp, int phrase, const QString &extension,
                      const std::function<bool(const QString &name)> &taken)
{
    const QString stem = soundStem(lessonPath, lp, phrase);
    QString name = stem + extension;
    // Tries stem plus extension, then "_2", "_3" and so on; the loop ends only when taken returns
    // false.
    for (int n = 2; taken(name); ++n)
        name = QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(extension);
    return name;
}

} // namespace media

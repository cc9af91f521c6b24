/*
 * Reads and writes the editor's settings as strings in an INI file, opening the file anew through
 * platform::TIniFile on each call. Getters parse the stored text and fall back to a default when
 * it is missing or malformed. Setters go through write, which creates the folder durably, replaces
 * the file and syncs the folder, turning any platform write failure into one Polish runtime_error.
 * Voice keys are per lesson, derived from a hash of the absolute path. NextFreeLp stands apart and
 * picks the next unused record number.
 */
#include "EditorPrefs.h"

#include "DurablePath.h"
#include "ProfileFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <stdexcept>

namespace editor {

namespace {

const char *const kSection = "Czeladnik";

// One key per lesson, whatever characters its path holds.
QString lessonKey(const QString &lessonPath, int phrase)
{
    // The first 16 hex digits of the SHA-1 of the absolute path, so relative and absolute
    // spellings of one lesson share a key and the key holds only 0-9 and a-f.
    const QByteArray hash = QCryptographicHash::hash(QFileInfo(lessonPath).absoluteFilePath().toUtf8(),
                                                     QCryptographicHash::Sha1)
                                .toHex()
                                .left(16);
    return QStringLiteral("Glos%1_%2").arg(phrase).arg(QString::fromLatin1(hash));
}

} // namespace

QString PrefsPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/orlik/Czeladnik.ini");
}

EditorPrefs::EditorPrefs(QString path) : FPath(std::move(path)) {}

QString EditorPrefs::read(const QString &section, const QString &key, const QString &def) const
{
    return platform::TIniFile(FPath).ReadString(section, key, def);
}

void EditorPrefs::write(const QString &section, const QString &key, const QString &value)
{
    const QString folder = QFileInfo(FPath).absolutePath();
    try {
        // A new settings folder's own name is synced in its parent, or a power cut may
        // lose the folder with the file in it.
        if (!platform::makeFoldersDurably(folder))
            throw platform::ProfileWriteError("mkdir");
        // Each write replaces the file under its name: the folder holds the new name.
        platform::TIniFile(FPath).WriteString(section, key, value);
        if (!platform::syncFolder(folder))
            throw platform::ProfileWriteError("sync");
    } catch (const platform::ProfileWriteError &) {
        // Each ProfileWriteError becomes this one message naming the file; other exceptions pass
        // through unchanged.
        throw std::runtime_error(
            QStringLiteral("Nie można zapisać ustawień w pliku „%1” – sprawdź, czy folder jest zapisywalny. "
                           "Ustawienie działa do końca tej sesji.")
                .arg(QDir::toNativeSeparators(FPath))
                .toStdString());
    }
}

int EditorPrefs::MaxPictureSide() const
{
    bool ok = false;
    const int v = read(QString::fromLatin1(kSection), QStringLiteral("MaksObraz"), QString()).toInt(&ok);
    // A missing, non-numeric or negative value gives -1, the default box.
    return ok && v >= 0 ? v : kDefaultMaxPictureSide;
}

void EditorPrefs::SetMaxPictureSide(int pixels)
{
    // Negative input is stored as 0, so -1 is never written and only a missing or unreadable value
    // yields the default.
    write(QString::fromLatin1(kSection), QStringLiteral("MaksObraz"), QString::number(std::max(0, pixels)));
}

bool EditorPrefs::CopySoundsAlways() const
{
    return read(QString::fromLatin1(kSection), QStringLiteral("KopiujZawsze"), QStringLiteral("0")) == u"1";
}

void EditorPrefs::SetCopySoundsAlways(bool on)
{
    write(QString::fromLatin1(kSection), QStringLiteral("KopiujZawsze"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool EditorPrefs::NextNumberAfterAdd() const
{
    return read(QString::fromLatin1(kSection), QStringLiteral("NastepnyNumer"), QStringLiteral("0")) == u"1";
}

void EditorPrefs::SetNextNumberAfterAdd(bool on)
{
    write(QString::fromLatin1(kSection), QStringLiteral("NastepnyNumer"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

QString EditorPrefs::Voice(const QString &lessonPath, int phrase) const
{
    const QString def = phrase == 1 ? QStringLiteral("pl") : QStringLiteral("en");
    const QString v = read(QStringLiteral("Glosy"), lessonKey(lessonPath, phrase), def).trimmed();
    // A blank stored value counts as unset: phrase 1 falls back to pl, any other phrase number to
    // en.
    return v.isEmpty() ? def : v;
}

void EditorPrefs::SetVoice(const QString &lessonPath, int phrase, const QString &voice)
{
    write(QStringLiteral("Glosy"), lessonKey(lessonPath, phrase), voice.trimmed());
}

QString NextFreeLp(const QString &current, const QStringList &taken)
{
    const QSet<QString> used(taken.begin(), taken.end());
    const QString cur = current.trimmed();
    bool isNumber = !cur.isEmpty();
    for (const QChar c : cur)
        isNumber = isNumber && c >= u'0' && c <= u'9';
    qulonglong n = 0;
    int width = 3;
    // Up to 18 digits always fit a qulonglong; longer numbers take the scan below. Example:
    // current "007" gives n=7 and width 3, so the loop yields "008" unless it is taken.
    if (isNumber && cur.size() <= 18) {
        n = cur.toULongLong();
        width = int(cur.size());
    } else {
        // For a non-numeric current, the largest numeric taken entry wins, e.g. {"5","12","x"}
        // gives 12 and the loop starts at "013".
        for (const QString &t : taken) {
            bool ok = false;
            const qulonglong v = t.trimmed().toULongLong(&ok);
            if (ok)
                n = std::max(n, v);
        }
    }
    QString next;
    do
        next = QStringLiteral("%1").arg(++n, width, 10, QLatin1Char('0'));
    while (used.contains(next));
    return next;
}

} // namespace editor

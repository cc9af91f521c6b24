#include "Export.h"

#include "Errors.h"
#include "LessonFile.h"
#include "LessonFormat.h"
#include "PhraseCipher.h"
#include "SoundPath.h"
#include "Table.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace lekcja {

namespace {

const QChar kSeparator = u';';

bool plainFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u".." || name.endsWith(u'.') || name.endsWith(u' ') ||
        name.startsWith(u' ') || name.startsWith(u'-') || name.startsWith(u'.'))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    return true;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw DataError(QStringLiteral("nie można zapisać pliku „%1”: %2").arg(path, f.errorString()));
}

} // namespace

QString csvField(const QString &value, QChar separator)
{
    const bool quote = value.contains(separator) || value.contains(u'"') || value.contains(u'\n') ||
                       value.contains(u'\r') || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!quote)
        return value;
    QString v = value;
    v.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + v + u'"';
}

QString pictureFileName(const QString &lp, qint64 id, QStringList &taken)
{
    QString stem;
    if (plainFileName(lp)) {
        stem = lp;
    } else {
        for (const QChar c : lp)
            stem += (c.isLetterOrNumber() || c == u'-' || c == u'_') ? c : QChar(u'_');
        if (stem.startsWith(u'-'))
            stem[0] = u'_';   // not to be read as an option
        if (stem.isEmpty())
            stem = QStringLiteral("rekord-%1").arg(id);
    }
    QString name = stem + QStringLiteral(".jpg");
    const auto isTaken = [&](const QString &n) { return taken.contains(n, Qt::CaseInsensitive); };
    if (isTaken(name))
        name = QStringLiteral("%1-%2.jpg").arg(stem).arg(id);
    for (int n = 2; isTaken(name); ++n)
        name = QStringLiteral("%1-%2-%3.jpg").arg(stem).arg(id).arg(n);
    taken << name;
    return name;
}

ExportResult runExport(const ExportOptions &o)
{
    ExportResult result;
    std::shared_ptr<TSQLiteDatabase> db;
    try {
        db = openExistingLesson(QFileInfo(o.lesson).absoluteFilePath());
    } catch (const NotALessonError &e) {
        throw DataError(e.message());
    }
    const QString lessonDir = QFileInfo(o.lesson).absolutePath();
    std::string key = DefaultLessonKey();
    if (o.key) {
        if (o.key->isEmpty() || !platform::firstUnencodable(*o.key).isNull())
            throw UsageError(QStringLiteral("klucz lekcji (--klucz) musi być niepusty i zapisywalny w Windows-1250"));
        key = platform::toAnsiStd(*o.key);
    }

    const QDir out(o.folder);
    if (QFileInfo::exists(out.filePath(QStringLiteral("lekcja.csv"))) ||
        QFileInfo::exists(out.filePath(QStringLiteral("obrazy"))))
        throw DataError(QStringLiteral("w katalogu „%1” jest już eksport (lekcja.csv lub obrazy/); wybierz pusty katalog")
                            .arg(o.folder));
    if (!QDir().mkpath(out.filePath(QStringLiteral("obrazy"))))
        throw DataError(QStringLiteral("nie można utworzyć katalogu „%1”").arg(out.filePath(QStringLiteral("obrazy"))));

    // Without --rozkoduj the table is a copy of the lesson: record IDs, sound names as
    // stored, and which columns hold NULL, so an import gives the same bytes back.
    const bool copy = !o.decode;
    const std::vector<Column> columns =
        copy ? std::vector<Column>{Column::Id, Column::Lp, Column::Phrase1, Column::Phrase2, Column::Picture,
                                   Column::Stored1, Column::Stored2, Column::Mark1, Column::Mark2, Column::Nulls}
             : std::vector<Column>{Column::Lp, Column::Phrase1, Column::Phrase2, Column::Picture, Column::Sound1,
                                   Column::Sound2, Column::Mark1, Column::Mark2};
    QString csv = QString(QChar(0xFEFF));
    QStringList header;
    for (Column c : columns)
        header << columnHeader(c);
    csv += header.join(kSeparator) + QStringLiteral("\r\n");
    static const char *const kTextNames[] = {"lp", "werset1", "werset2", "muzyk1", "muzyk2", "znak1", "znak2"};

    QStringList takenPictures;
    QSet<QString> copied;   // sound files already in the export, by their path there
    try {
        // Pictures are read one record at a time, so memory stays flat however long the lesson.
        forEachStoredRow(*db, [&](const StoredRow &row) {
            const qint64 id = row.id;
            QStringList nulls;
            std::string raw[7];
            for (std::size_t c = 0; c < 7; ++c) {
                if (!row.texts[c])
                    nulls << QString::fromLatin1(kTextNames[c]);
                raw[c] = row.texts[c].value_or(std::string());
            }
            const QString lpShown = platform::fromAnsi(raw[0]);
            // A table cell cannot carry a NUL byte: named, and left out of the cell.
            for (int c = 0; c < 7; ++c) {
                if (raw[c].find('\0') == std::string::npos)
                    continue;
                result.warnings << QStringLiteral("%1 (ID %2): kolumna %3 zawiera bajt NUL, którego tabela nie "
                                                  "przeniesie; w tabeli jest tekst bez niego")
                                       .arg(lpShown.isEmpty() ? QStringLiteral("(puste lp)") : lpShown)
                                       .arg(id)
                                       .arg(QString::fromLatin1(kTextNames[c]));
                std::erase(raw[c], '\0');
            }
            const QString lp = platform::fromAnsi(raw[0]);
            std::string text[4] = {raw[1], raw[2], raw[3], raw[4]};
            std::string marks[2] = {raw[5], raw[6]};

            QString pictureCell;
            const std::optional<std::string> picture = storedPicture(*db, id);
            if (!picture)
                nulls << QStringLiteral("picture");
            if (picture && !picture->empty()) {
                const std::string &bytes = *picture;
                const QString name = pictureFileName(lp, id, takenPictures);
                writeFile(out.filePath(QStringLiteral("obrazy/") + name), QByteArray::fromStdString(bytes));
                pictureCell = QStringLiteral("obrazy/") + name;
                ++result.pictures;
            }

            for (int i = 0; i < 2; ++i) {
                std::string &phrase = text[i];
                std::string &sound = text[2 + i];
                bool encoded = false;
                const std::string shownSound = shownValue(sound, key, &encoded);
                if (o.decode) {
                    bool phraseEncoded = false;
                    phrase = shownValue(phrase, key, &phraseEncoded);
                    if (encoded)
                        sound = shownSound == "brak" ? std::string() : shownSound;
                    if (phraseEncoded || encoded)
                        marks[i] = "Nie";
                }
                if (shownSound.empty() || shownSound == "brak")
                    continue;
                // Found exactly where the viewer looks, copied under the name it is looked up by.
                const QString name = platform::fromAnsi(shownSound);
                const QString found = platform::resolveSoundFile(lessonDir, name);
                if (found.isEmpty()) {
                    result.warnings << QStringLiteral("%1: nie ma pliku dźwiękowego „%2”").arg(lp, name);
                    continue;
                }
                QString relative = name;
                relative.replace(u'\\', u'/');
                const QString target = QDir::cleanPath(out.filePath(relative));
                if (copied.contains(target))
                    continue;
                QDir().mkpath(QFileInfo(target).absolutePath());
                QFile::remove(target);
                if (!QFile::copy(found, target))
                    throw DataError(QStringLiteral("nie można skopiować pliku „%1” do „%2”").arg(found, target));
                copied.insert(target);
                ++result.soundsCopied;
            }

            QStringList fields;
            for (Column c : columns) {
                switch (c) {
                case Column::Id: fields << QString::number(id); break;
                case Column::Lp: fields << lp; break;
                case Column::Phrase1: fields << platform::fromAnsi(text[0]); break;
                case Column::Phrase2: fields << platform::fromAnsi(text[1]); break;
                case Column::Picture: fields << pictureCell; break;
                case Column::Sound1:
                case Column::Stored1: fields << platform::fromAnsi(text[2]); break;
                case Column::Sound2:
                case Column::Stored2: fields << platform::fromAnsi(text[3]); break;
                case Column::Mark1: fields << platform::fromAnsi(marks[0]); break;
                case Column::Mark2: fields << platform::fromAnsi(marks[1]); break;
                case Column::Nulls: fields << nulls.join(u','); break;
                }
            }
            for (QString &f : fields)
                f = csvField(f, kSeparator);
            csv += fields.join(kSeparator) + QStringLiteral("\r\n");
            ++result.records;
        });
    } catch (const ESQLiteException &e) {
        throw DataError(QStringLiteral("błąd odczytu lekcji: %1").arg(QString::fromUtf8(e.what())));
    }
    writeFile(out.filePath(QStringLiteral("lekcja.csv")), csv.toUtf8());
    return result;
}

} // namespace lekcja

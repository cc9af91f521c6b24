/*
 * Turns a lesson database into a folder holding a table, its pictures and copies of its sounds.
 * runExport opens the lesson and picks the key, then LessonExport::run refuses a folder that
 * already holds an export, writes the header and streams the records in lp order. For each record
 * it reads the texts, writes the picture, copies the sounds and appends a table row. The table
 * builds up in memory and is written once at the end, followed by the identity file in copy mode.
 * The folders are synced last, deepest first.
 */
#include "Export.h"

#include "Durable.h"
#include "Errors.h"
#include "LessonFile.h"
#include "LessonFormat.h"
#include "PhraseCipher.h"
#include "PhraseView.h"
#include "SoundPath.h"
#include "Table.h"
#include "TextCodec.h"
#include "StoreErrors.h"

#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace lekcja {

namespace {

// One separator for both lekcja.csv and the identity file; csvField quotes any field that contains
// it.
const QChar kSeparator = u';';

bool plainFileName(const QString &name)
{
    // For example "001" is kept as it stands, while "a/b", ".x", "-x" or "x." are all refused and
    // get sanitised by pictureFileName.
    if (name.isEmpty() || name == u"." || name == u".." || name.endsWith(u'.') || name.endsWith(u' ') ||
        name.startsWith(u' ') || name.startsWith(u'-') || name.startsWith(u'.'))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    return true;
}

// Synced as it is written: the export is reported only once all of it is on the disk
// (the folders are synced at the end).
void writeFile(const QString &path, const char *bytes, qint64 size)
{
    QFile f(path);
    // The open, the write and the flush are each checked, and size is passed on so the message can
    // name a full disk.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes, size) != size || !f.flush())
        throw DataError(writeFailure(path, f.errorString(), size));
    f.close();
    // The file is synced after it is closed; its folder is synced later, in syncFolders.
    syncFile(path);
}

// The key of a name among names compared without regard to case: each character
// folded as a case-insensitive comparison folds it.
QString foldedName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // A surrogate pair is folded as one code point, so letters outside the BMP fold too; a
        // lone surrogate falls to the one-unit branch.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, name.at(++i)));
            out += QChar(QChar::highSurrogate(folded));
            out += QChar(QChar::lowSurrogate(folded));
        } else {
            out += QChar(char16_t(QChar::toCaseFolded(char32_t(c.unicode()))));
        }
    }
    return out;
}

} // namespace

QString csvField(const QString &value, QChar separator)
{
    // For example, a;b becomes "a;b" and say "hi" becomes "say ""hi""". A value with none of these
    // characters is returned unchanged.
    const bool quote = value.contains(separator) || value.contains(u'"') || value.contains(u'\n') ||
                       value.contains(u'\r') || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!quote)
        return value;
    QString v = value;
    v.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + v + u'"';
}

bool PictureNames::contains(const QString &name) const
{
    return FFolded.contains(foldedName(name));
}

void PictureNames::insert(const QString &name)
{
    FFolded.insert(foldedName(name));
}

QString pictureFileName(const QString &lp, qint64 id, PictureNames &taken)
{
    QString stem;
    // For example lp "a/b" with id 7 gives the stem "a_b", and an empty result gives "rekord-7".
    // If "A_B.jpg" was already given, the name becomes "a_b-7.jpg", then "a_b-7-2.jpg", and so on.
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
    if (taken.contains(name))
        name = QStringLiteral("%1-%2.jpg").arg(stem).arg(id);
    for (int n = 2; taken.contains(name); ++n)
        name = QStringLiteral("%1-%2-%3.jpg").arg(stem).arg(id).arg(n);
    taken.insert(name);
    return name;
}

namespace {

// Same order as stored.texts: index 0 is lp, 1–2 are the phrases, 3–4 the sounds and 5–6 the
// marks. The names appear in the NULL list and in warnings.
const char *const kTextNames[] = {"lp", "werset1", "werset2", "muzyk1", "muzyk2", "znak1", "znak2"};

// One record's texts as its table row shows them.
struct ExportRow {
    qint64 id = 0;
    QString lp;
    // Raw bytes in the lesson's encoding; platform::fromAnsi turns them into text only when a cell
    // is built.
    std::string phrases[2], sounds[2], marks[2];
    // Empty when no picture file was written; otherwise a path relative to the export folder, such
    // as "obrazy/001.jpg".
    QString pictureCell;
    QStringList nulls;   // the record's columns that hold NULL
};

// The export's one pass over the records in lp order: each record's picture written,
// its sounds copied, its row added to the table.
class LessonExport {
public:
    // Sounds are resolved from FLessonDir, the lesson's own folder. The options object is held by
    // reference and must outlive the export.
    LessonExport(const ExportOptions &o, TSQLiteDatabase &db, std::string key)
        : FOptions(o), FDb(db), FKey(std::move(key)), FLessonDir(QFileInfo(o.lesson).absolutePath()),
          FOut(o.folder), FPictures(db)
    {
    }
    ExportResult run();

private:
    void prepareFolder() const;
    void syncFolders();
    void writeHeader();
    void exportRecord(const StoredRow &stored);
    ExportRow readTexts(const StoredRow &stored);
    void writePicture(ExportRow &row);
    void exportSounds(ExportRow &row);
    void copySound(const QString &lp, const std::string &shownSound);
    void addTableRow(const ExportRow &row);
    void writeIdentity();

    const ExportOptions &FOptions;
    TSQLiteDatabase &FDb;
    const std::string FKey;
    const QString FLessonDir;
    const QDir FOut;
    StoredPictures FPictures;
    // Set by writeHeader; addTableRow emits its fields in this same order, so the two never
    // disagree.
    std::vector<Column> FColumns;
    QString FCsv;
    PictureNames FTakenPictures;
    QSet<QString> FCopied;   // sound files already in the export, by their path there
    ExportResult FResult;
};

ExportResult LessonExport::run()
{
    // This check runs before anything is written, so a folder that already holds an export is
    // refused untouched.
    prepareFolder();
    writeHeader();
    try {
        // Pictures are read one record at a time, so memory stays flat however long the lesson.
        forEachStoredRow(FDb, [this](const StoredRow &row) { exportRecord(row); });
    } catch (const ESQLiteException &e) {
        // Only SQLite errors are wrapped here; a DataError from writing a file passes through as
        // it is.
        throw DataError(QStringLiteral("błąd odczytu lekcji: %1").arg(QString::fromStdString(lesson::StoreErrorSentence(e))));
    }
    const QByteArray table = FCsv.toUtf8();
    writeFile(FOut.filePath(QStringLiteral("lekcja.csv")), table.constData(), table.size());
    if (!FOptions.decode)
        writeIdentity();
    syncFolders();
    return FResult;
}

// The names of what was written, deepest folders first.
void LessonExport::syncFolders()
{
    // The export folder and obrazy are always synced. For each copied sound, every folder between
    // the file and the export folder is added as well.
    QSet<QString> folders{FOut.absolutePath(), FOut.absoluteFilePath(QStringLiteral("obrazy"))};
    for (const QString &copied : FCopied)
        for (QString f = QFileInfo(copied).absolutePath(); f.size() > FOut.absolutePath().size();
             f = QFileInfo(f).absolutePath())
            folders.insert(f);
    QStringList ordered(folders.begin(), folders.end());
    // Sorting by path length puts nested folders first: out/a/b comes before out/a, and out/a
    // before out.
    std::sort(ordered.begin(), ordered.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &f : ordered)
        syncFolder(f);
}

// The identity rows as stored, in a file of their own: lekcja.csv stays the table every
// run of the tool reads, and an import into a new lesson gives the lesson's identity back
// (a learner's progress is recognised by it).
void LessonExport::writeIdentity()
{
    std::vector<StoredIdentity> rows;
    try {
        rows = readStoredIdentity(FDb);
    } catch (const ESQLiteException &e) {
        throw DataError(QStringLiteral("błąd odczytu lekcji: %1").arg(QString::fromStdString(lesson::StoreErrorSentence(e))));
    }
    // A lesson with no identity rows gets no identity file at all.
    if (rows.empty())
        return;
    static const char *const kNames[] = {"kod1", "kod2", "lekcja"};
    QStringList header;
    for (int c = 0; c < kIdentityColumnCount; ++c)
        header << identityColumnHeader(IdentityColumn(c));
    QString csv = QString(QChar(0xFEFF)) + header.join(kSeparator) + QStringLiteral("\r\n");
    for (const StoredIdentity &row : rows) {
        // A NULL ID2 is written as 0. Only the three text columns can be named in the NULL list.
        QStringList fields{QString::number(row.id2.value_or(0))};
        QStringList nulls;
        for (int c = 0; c < 3; ++c) {
            std::string value = row.texts[std::size_t(c)].value_or(std::string());
            if (!row.texts[std::size_t(c)])
                nulls << QString::fromLatin1(kNames[c]);
            // std::erase returns how many NUL bytes it removed, so the warning is added only when
            // the value actually changed.
            if (std::erase(value, '\0') > 0)
                FResult.warnings << QStringLiteral("tożsamość lekcji (ID2 %1): kolumna %2 zawiera bajt NUL, którego "
                                                   "tabela nie przeniesie; w %3 jest tekst bez niego")
                                        .arg(row.id2.value_or(0))
                                        .arg(QString::fromLatin1(kNames[c]), QString::fromLatin1(kIdentityFileName));
            fields << platform::fromAnsi(value);
        }
        fields << nulls.join(u',');
        for (QString &f : fields)
            f = csvField(f, kSeparator);
        csv += fields.join(kSeparator) + QStringLiteral("\r\n");
    }
    const QByteArray bytes = csv.toUtf8();
    writeFile(FOut.filePath(QString::fromLatin1(kIdentityFileName)), bytes.constData(), bytes.size());
}

void LessonExport::prepareFolder() const
{
    // Any one of the three names is enough to refuse; other files in the folder do not matter.
    if (QFileInfo::exists(FOut.filePath(QStringLiteral("lekcja.csv"))) ||
        QFileInfo::exists(FOut.filePath(QStringLiteral("obrazy"))) ||
        QFileInfo::exists(FOut.filePath(QString::fromLatin1(kIdentityFileName))))
        throw DataError(QStringLiteral("w katalogu „%1” jest już eksport (lekcja.csv, autor.csv lub obrazy/); wybierz "
                                       "pusty katalog")
                            .arg(FOptions.folder));
    // Creates obrazy along with any missing parents, syncing each folder a new one was made in.
    makeFolders(FOut.filePath(QStringLiteral("obrazy")));
}

void LessonExport::writeHeader()
{
    // Without --rozkoduj the table is a copy of the lesson: record IDs, sound names as
    // stored, and which columns hold NULL, so an import gives the same bytes back.
    const bool copy = !FOptions.decode;
    // Copy mode keeps the record ID, the sound names as stored (possibly encoded) and the NULL
    // list. Decode mode writes decoded sound names and drops the ID and NULL columns.
    FColumns = copy ? std::vector<Column>{Column::Id, Column::Lp, Column::Phrase1, Column::Phrase2, Column::Picture,
                                          Column::Stored1, Column::Stored2, Column::Mark1, Column::Mark2, Column::Nulls}
                    : std::vector<Column>{Column::Lp, Column::Phrase1, Column::Phrase2, Column::Picture, Column::Sound1,
                                          Column::Sound2, Column::Mark1, Column::Mark2};
    // Each CSV starts with a byte-order mark, and every line ends in CRLF.
    FCsv = QString(QChar(0xFEFF));
    QStringList header;
    for (Column c : FColumns)
        header << columnHeader(c);
    FCsv += header.join(kSeparator) + QStringLiteral("\r\n");
}

void LessonExport::exportRecord(const StoredRow &stored)
{
    // The table row comes last because it needs the picture cell and the decoded texts the two
    // earlier steps leave in row.
    ExportRow row = readTexts(stored);
    writePicture(row);
    exportSounds(row);
    addTableRow(row);
    ++FResult.records;
}

ExportRow LessonExport::readTexts(const StoredRow &stored)
{
    ExportRow row;
    row.id = stored.id;
    std::string raw[7];
    for (std::size_t c = 0; c < 7; ++c) {
        // A NULL column is listed by name and read as an empty string, so its cell stays empty.
        if (!stored.texts[c])
            row.nulls << QString::fromLatin1(kTextNames[c]);
        raw[c] = stored.texts[c].value_or(std::string());
    }
    // Taken before NULs are stripped so the warnings can show the lp; row.lp below is taken after.
    const QString lpShown = platform::fromAnsi(raw[0]);
    // A table cell cannot carry a NUL byte: named, and left out of the cell.
    for (int c = 0; c < 7; ++c) {
        if (raw[c].find('\0') == std::string::npos)
            continue;
        FResult.warnings << QStringLiteral("%1 (ID %2): kolumna %3 zawiera bajt NUL, którego tabela nie "
                                           "przeniesie; w tabeli jest tekst bez niego")
                                .arg(lpShown.isEmpty() ? QStringLiteral("(puste lp)") : lpShown)
                                .arg(row.id)
                                .arg(QString::fromLatin1(kTextNames[c]));
        std::erase(raw[c], '\0');
    }
    row.lp = platform::fromAnsi(raw[0]);
    for (int i = 0; i < 2; ++i) {
        row.phrases[i] = std::move(raw[1 + i]);
        row.sounds[i] = std::move(raw[3 + i]);
        row.marks[i] = std::move(raw[5 + i]);
    }
    return row;
}

void LessonExport::writePicture(ExportRow &row)
{
    const std::optional<std::string_view> picture = FPictures.read(row.id);
    // A NULL picture is marked in the NULL list. An empty blob gets neither a file nor a mark,
    // only an empty cell.
    if (!picture)
        row.nulls << QStringLiteral("picture");
    if (!picture || picture->empty())
        return;
    const QString name = pictureFileName(row.lp, row.id, FTakenPictures);
    writeFile(FOut.filePath(QStringLiteral("obrazy/") + name), picture->data(), qint64(picture->size()));
    row.pictureCell = QStringLiteral("obrazy/") + name;
    ++FResult.pictures;
}

void LessonExport::exportSounds(ExportRow &row)
{
    for (int i = 0; i < 2; ++i) {
        std::string &phrase = row.phrases[i];
        std::string &sound = row.sounds[i];
        bool encoded = false;
        // With --rozkoduj, an encoded phrase or sound name is replaced by its decoded text,
        // kNoSound becomes an empty name, and the mark becomes kMarkPlain. Without it the stored
        // bytes stay, but the file is still copied under its decoded name.
        const std::string shownSound = ShownPhrase(sound, FKey, &encoded);
        if (FOptions.decode) {
            bool phraseEncoded = false;
            phrase = ShownPhrase(phrase, FKey, &phraseEncoded);
            if (encoded)
                sound = shownSound == kNoSound ? std::string() : shownSound;
            if (phraseEncoded || encoded)
                row.marks[i] = kMarkPlain;
        }
        if (!shownSound.empty() && shownSound != kNoSound)
            copySound(row.lp, shownSound);
    }
}

void LessonExport::copySound(const QString &lp, const std::string &shownSound)
{
    // Found exactly where the viewer looks, copied under the name it is looked up by.
    const QString name = platform::fromAnsi(shownSound);
    const QString found = platform::resolveSoundFile(FLessonDir, name);
    // A sound file that cannot be found only adds a warning; the record's row is still written.
    if (found.isEmpty()) {
        FResult.warnings << QStringLiteral("%1: nie ma pliku dźwiękowego „%2”").arg(lp, name);
        return;
    }
    // A backslash in a stored name is taken as a folder separator, so "a\b.mp3" is copied to
    // a/b.mp3 inside the export.
    QString relative = name;
    relative.replace(u'\\', u'/');
    const QString target = QDir::cleanPath(FOut.filePath(relative));
    // A file that two records name is copied and counted only once.
    if (FCopied.contains(target))
        return;
    makeFolders(QFileInfo(target).absolutePath());
    // QFile::copy does not overwrite an existing file, so the target is removed first.
    QFile::remove(target);
    QFile source(found);
    if (!source.copy(target))
        throw DataError(writeFailure(target, source.errorString(), QFileInfo(found).size()));
    syncFile(target);
    FCopied.insert(target);
    ++FResult.soundsCopied;
}

void LessonExport::addTableRow(const ExportRow &row)
{
    QStringList fields;
    for (Column c : FColumns) {
        switch (c) {
        case Column::Id: fields << QString::number(row.id); break;
        case Column::Lp: fields << row.lp; break;
        case Column::Phrase1: fields << platform::fromAnsi(row.phrases[0]); break;
        case Column::Phrase2: fields << platform::fromAnsi(row.phrases[1]); break;
        case Column::Picture: fields << row.pictureCell; break;
        // Sound and Stored both read row.sounds; in decode mode exportSounds has already replaced
        // those names with decoded ones.
        case Column::Sound1:
        case Column::Stored1: fields << platform::fromAnsi(row.sounds[0]); break;
        case Column::Sound2:
        case Column::Stored2: fields << platform::fromAnsi(row.sounds[1]); break;
        case Column::Mark1: fields << platform::fromAnsi(row.marks[0]); break;
        case Column::Mark2: fields << platform::fromAnsi(row.marks[1]); break;
        case Column::Nulls: fields << row.nulls.join(u','); break;
        }
    }
    for (QString &f : fields)
        f = csvField(f, kSeparator);
    FCsv += fields.join(kSeparator) + QStringLiteral("\r\n");
}

} // namespace

ExportResult runExport(const ExportOptions &o)
{
    std::shared_ptr<TSQLiteDatabase> db;
    try {
        // A file that is not a lesson is reported as a data fault here, not with the check's own
        // status.
        db = openExistingLesson(QFileInfo(o.lesson).absoluteFilePath());
    } catch (const NotALessonError &e) {
        throw DataError(e.message());
    }
    std::string key = DefaultLessonKey();
    if (o.key) {
        // A given key must be non-empty and writable in Windows-1250; otherwise the default key of
        // the build is used.
        if (o.key->isEmpty() || !platform::firstUnencodable(*o.key).isNull())
            throw UsageError(QStringLiteral("klucz lekcji (--klucz) musi być niepusty i zapisywalny w Windows-1250"));
        key = platform::toAnsiStd(*o.key);
    }
    // The database stays alive through db until run returns, because LessonExport holds only a
    // reference to it.
    return LessonExport(o, *db, key).run();
}

} // namespace lekcja

#include "Import.h"

#include "Durable.h"
#include "Errors.h"
#include "LessonFile.h"
#include "LessonFormat.h"
#include "LessonIdentity.h"
#include "Media.h"
#include "PhraseCipher.h"
#include "PlaceholderJpeg.h"
#include "SoundPath.h"
#include "TextCodec.h"
#include "StoreErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <array>
#include <map>
#include <set>

#include <sys/stat.h>

namespace lekcja {

namespace {

// "znak „Ж” nie ma odpowiednika w kodowaniu Windows-1250" for the first such character.
std::string ansiOrThrow(const QString &text, int row)
{
    const QChar bad = platform::firstUnencodable(text);
    if (bad.isNull())
        return platform::toAnsiStd(text);
    const qsizetype at = text.indexOf(bad);
    const QString shown = bad.isHighSurrogate() ? text.mid(at, 2) : QString(bad);
    const QString message = QStringLiteral("znak „%1” nie ma odpowiednika w kodowaniu Windows-1250").arg(shown);
    if (row > 0)
        throw rowError(row, message);
    throw DataError(message);
}

bool isPlainNumber(const std::string &lp)
{
    if (lp.empty())
        return false;
    for (char c : lp)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool sameContent(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    }
    return true;
}

// A file named by a table cell: relative to the media folder (or absolute), '\' taken as
// a separator, and letter case forgiven as the viewer forgives it.
QString findMediaFile(const QString &base, const QString &cell)
{
    QString name = cell;
    name.replace(u'\\', u'/');
    const QFileInfo exact(QDir(base), name);
    if (exact.isFile())
        return exact.absoluteFilePath();
    return platform::resolveSoundFile(base, cell);
}

// A named file that is there but is no regular file is said to be so, not missing.
void refuseNonFile(const QString &base, const QString &cell, int row)
{
    QString name = cell;
    name.replace(u'\\', u'/');
    const QFileInfo info(QDir(base), name);
    if (info.isDir())
        throw rowError(row, QStringLiteral("„%1” jest katalogiem, a nie plikiem").arg(cell));
    if (info.exists() && !info.isFile())
        throw rowError(row, QStringLiteral("„%1” nie jest zwykłym plikiem").arg(cell));
}

// Where a stored sound name puts its file beside the lesson: the name with '\' as a
// folder separator, relative and inside the folder; empty when it leaves it.
QString placeInside(const QString &shownName)
{
    QString rel = shownName;
    rel.replace(u'\\', u'/');
    if (rel.isEmpty() || QDir::isAbsolutePath(rel) || (rel.size() >= 2 && rel.at(1) == u':'))
        return QString();
    rel = QDir::cleanPath(rel);
    if (rel == u".." || rel.startsWith(QStringLiteral("../")) || rel == u".")
        return QString();
    return rel;
}

QString safeNamePart(const QString &text)
{
    QString out;
    for (const QChar c : text)
        out += (c.isLetterOrNumber() || c == u'-' || c == u'_') ? c : QChar(u'_');
    return out;
}

mode_t currentUmask()
{
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// Files written beside the lesson under temporary names; removed unless put in place.
class PendingFiles {
public:
    explicit PendingFiles(QString folder) : FFolder(std::move(folder)) {}
    ~PendingFiles()
    {
        for (const auto &p : FFiles)
            QFile::remove(p.temp);
        if (!FLessonTemp.isEmpty()) {
            QFile::remove(FLessonTemp);
            QFile::remove(FLessonTemp + QStringLiteral("-journal"));
        }
    }
    // A new empty file in the lesson's folder, hidden and marked as unfinished by this
    // process, so a later run knows it for a leftover once this process is gone.
    QString newTemp(const QString &finalName)
    {
        QTemporaryFile t(unfinishedTemplate(FFolder, QFileInfo(finalName).fileName()));
        t.setAutoRemove(false);
        if (!t.open())
            throw DataError(QStringLiteral("nie można utworzyć pliku w katalogu „%1”: %2").arg(FFolder, t.errorString()));
        // Temporary files are private; the finished ones get the rights of any new file.
        ::fchmod(t.handle(), 0666 & ~currentUmask());
        return t.fileName();
    }
    void add(const QString &temp, const QString &finalPath) { FFiles.push_back({temp, finalPath}); }
    void setLessonTemp(const QString &t) { FLessonTemp = t; }
    // After the commit: every file under its own name, then each folder that got a name
    // synced, so what "Zapisano" reports survives a power cut.
    void putInPlace(const QString &lessonPath)
    {
        QStringList folders;
        if (!FLessonTemp.isEmpty()) {
            syncFile(FLessonTemp);
            if (!renameFile(FLessonTemp, lessonPath))
                throw DataError(QStringLiteral("nie można zapisać lekcji pod nazwą „%1” (czy ktoś właśnie ją utworzył?)")
                                    .arg(lessonPath));
            FLessonTemp.clear();
            folders << QFileInfo(lessonPath).absolutePath();
        }
        QStringList failed;
        for (const auto &p : FFiles) {
            const QString target = QFileInfo(p.finalPath).absolutePath();
            if (!QDir().mkpath(target) || !renameFile(p.temp, p.finalPath)) {
                failed << p.finalPath;
                continue;
            }
            if (!folders.contains(target))
                folders << target;
        }
        FFiles.clear();
        for (const QString &f : folders)
            syncFolder(f);
        if (!failed.isEmpty())
            throw DataError(QStringLiteral("rekordy zapisano, ale nie można nadać nazw plikom dźwiękowym: %1")
                                .arg(failed.join(QStringLiteral(", "))));
    }
private:
    struct File {
        QString temp, finalPath;
    };
    QString FFolder;
    std::vector<File> FFiles;
    QString FLessonTemp;
};

void copyInto(const QString &source, const QString &target, int row)
{
    QFile in(source), out(target);
    if (!in.open(QIODevice::ReadOnly))
        throw rowError(row, QStringLiteral("nie można odczytać pliku „%1”: %2").arg(source, in.errorString()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw rowError(row, QStringLiteral("nie można zapisać pliku „%1”: %2").arg(target, out.errorString()));
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (out.write(chunk) != chunk.size())
            throw rowError(row, QStringLiteral("nie można zapisać pliku „%1”: %2").arg(target, out.errorString()));
    }
    if (!out.flush())
        throw rowError(row, QStringLiteral("nie można zapisać pliku „%1”: %2").arg(target, out.errorString()));
    out.close();
    syncFile(target);
}

// The one INSERT of every record, prepared once on the lesson's connection: texts and
// picture in one statement, so a long table costs one statement per row.
// The record's columns after ID, in the order of the INSERT; picture last.
enum StoredColumn { kLp, kWerset1, kWerset2, kMuzyk1, kMuzyk2, kZnak1, kZnak2, kPicture, kStoredColumns };
const char *const kStoredNames[kStoredColumns] = {"lp", "werset1", "werset2", "muzyk1", "muzyk2", "znak1", "znak2", "picture"};

class RecordInsert {
public:
    explicit RecordInsert(TSQLiteDatabase &db) : FDb(db)
    {
        if (sqlite3_prepare_v2(db.Handle(), kSql, -1, &FSt, nullptr) != SQLITE_OK || !FSt)
            db.RaiseError("Could not prepare SQL statement", kSql);
    }
    ~RecordInsert() { sqlite3_finalize(FSt); }
    RecordInsert(const RecordInsert &) = delete;
    RecordInsert &operator=(const RecordInsert &) = delete;

    // id none: SQLite assigns it. A column marked in nulls is bound as NULL.
    void run(std::optional<qint64> id, const lesson::RecordFields &f, const QByteArray &jpeg,
             const std::array<bool, kStoredColumns> &nulls)
    {
        const std::string *texts[] = {&f.lp, &f.werset1, &f.werset2, &f.muzyk1, &f.muzyk2, &f.znak1, &f.znak2};
        bool ok = (id ? sqlite3_bind_int64(FSt, 1, *id) : sqlite3_bind_null(FSt, 1)) == SQLITE_OK;
        int i = 2;
        for (int c = 0; c < kPicture; ++c, ++i) {
            const std::string *t = texts[c];
            ok &= (nulls[std::size_t(c)] ? sqlite3_bind_null(FSt, i)
                                         : sqlite3_bind_text64(FSt, i, t->data(), t->size(), SQLITE_STATIC, SQLITE_UTF8)) ==
                  SQLITE_OK;
        }
        // A zero-length blob stays a blob, not NULL: bound from a non-null pointer.
        static const char kNothing = 0;
        ok &= (nulls[kPicture] ? sqlite3_bind_null(FSt, i)
                               : sqlite3_bind_blob64(FSt, i, jpeg.isEmpty() ? &kNothing : jpeg.constData(),
                                                     sqlite3_uint64(jpeg.size()), SQLITE_STATIC)) == SQLITE_OK;
        if (!ok)
            FDb.RaiseError("Error binding parameter to statement", kSql);
        const int rc = sqlite3_step(FSt);
        sqlite3_reset(FSt);
        sqlite3_clear_bindings(FSt);
        if (rc != SQLITE_DONE)
            FDb.RaiseError("Error executing SQL statement", kSql);
    }

private:
    const char *const kSql = lesson::kInsertRecordWithIdAndPicture;
    TSQLiteDatabase &FDb;
    sqlite3_stmt *FSt = nullptr;
};

struct PlannedSound {
    QString source;   // empty for a recording made by --mowa
    int row = 0;
};

} // namespace

namespace {

ImportResult importTable(const ImportOptions &o, Progress &progress)
{
    ImportResult result;
    const auto cancelled = [&] { return o.cancelled && o.cancelled(); };

    // A trial run lists every faulty row; a real one stops at the first.
    RowErrors rowErrors;
    RowErrors *const collect = o.dryRun ? &rowErrors : nullptr;
    const Table table = readTable(o.table, o.encoding, collect);
    const bool stored = table.stored();
    if (stored && (o.encode || o.maxPicture > 0 || !o.voices.isEmpty()))
        throw UsageError(QStringLiteral("tabela z kolumną ID jest kopią lekcji (z eksportu) i trafia do lekcji bez "
                                        "zmian: nie łącz jej z --koduj, --max-obraz ani --mowa"));
    const QString mediaDir = o.mediaDir.isEmpty() ? QFileInfo(o.table).absolutePath()
                                                  : QFileInfo(o.mediaDir).absoluteFilePath();
    if (!QFileInfo(mediaDir).isDir())
        throw DataError(QStringLiteral("nie ma katalogu „%1” z obrazami i dźwiękami").arg(mediaDir));

    std::string key = DefaultLessonKey();
    if (o.key) {
        if (o.key->isEmpty())
            throw UsageError(QStringLiteral("klucz lekcji (--klucz) nie może być pusty"));
        key = ansiOrThrow(*o.key, 0);
    }

    const Speaker speaker(o.espeakProgram, o.lameProgram);
    QStringList voices = o.voices;
    if (voices.size() == 1)
        voices << voices.first();
    for (const QString &v : voices)
        speaker.checkVoice(v);

    const QFileInfo lessonInfo(o.lesson);
    const QString lessonPath = lessonInfo.absoluteFilePath();
    const QString folder = lessonInfo.absolutePath();
    const bool exists = lessonInfo.exists();
    result.created = !exists;
    if (!o.dryRun && QFileInfo(folder).isDir())
        result.leftoversRemoved = removeLeftovers(folder);

    // Declared before the connection, so a failure closes (and rolls back) the connection
    // before the unfinished files go.
    PendingFiles pending(folder);
    std::shared_ptr<TSQLiteDatabase> db;
    long long highestLp = 0;
    std::set<qint64> takenIds;
    if (exists) {
        try {
            db = openExistingLesson(lessonPath);
        } catch (const NotALessonError &e) {
            throw DataError(e.message());
        }
        const IdentityInfo id = readIdentity(*db);
        if (id.rows == 0)
            throw DataError(QStringLiteral("lekcja „%1” nie ma wiersza tożsamości (tabela autor), więc nie można "
                                           "sprawdzić kodu autora")
                                .arg(lessonPath));
        const std::string code = ansiOrThrow(o.authorCode.value_or(QString()), 0);
        if (!identity::AuthorCodeUnlocks(id.kod1, code))
            throw DataError(QStringLiteral("kod autora nie pasuje do lekcji „%1”: rekordy dopisuje tylko jej autor "
                                           "(podaj właściwy --kod-autora)")
                                .arg(lessonPath));
        auto lps = db->GetTable(lesson::kLpQuery);
        for (lps->MoveFirst(); !lps->EOF_(); lps->Next()) {
            const std::string lp = lps->FieldAsString(0);
            if (isPlainNumber(lp) && lp.size() < 18)
                highestLp = std::max(highestLp, std::stoll(lp));
        }
        if (stored) {
            auto ids = db->GetTable(lesson::kIdQuery);
            for (ids->MoveFirst(); !ids->EOF_(); ids->Next())
                takenIds.insert(ids->FieldAsInteger(0));
        }
    } else {
        if (!o.authorCode)
            throw UsageError(QStringLiteral("nowa lekcja potrzebuje kodu autora: podaj --kod-autora KOD"));
        if (!QFileInfo(folder).isDir())
            throw DataError(QStringLiteral("nie ma katalogu „%1”, w którym ma powstać lekcja").arg(folder));
    }
    // Explicit numbers of the table count too, so a generated lp never repeats one.
    for (const TableRow &r : table.rows) {
        const QString lp = r.cells[int(Column::Lp)];
        bool ok = false;
        const long long v = lp.toLongLong(&ok);
        if (ok && isPlainNumber(lp.toStdString()) && lp.size() < 18)
            highestLp = std::max(highestLp, v);
    }

    // A copy of a lesson keeps its record IDs; a row without one gets the next free ID.
    std::map<int, qint64> idOfRow;
    if (stored) {
        std::map<qint64, int> rowOfId;
        for (const TableRow &r : table.rows) {
            const QString cell = r.cells[int(Column::Id)].trimmed();
            if (cell.isEmpty())
                continue;
            bool ok = false;
            const qint64 id = cell.toLongLong(&ok);
            try {
                if (!ok)
                    throw rowError(r.row, QStringLiteral("ID „%1” nie jest liczbą całkowitą").arg(cell));
                if (const auto earlier = rowOfId.find(id); earlier != rowOfId.end())
                    throw rowError(r.row, QStringLiteral("ID %1 ma już wiersz %2").arg(id).arg(earlier->second));
                if (takenIds.count(id))
                    throw rowError(r.row, QStringLiteral("ID %1 ma już rekord lekcji „%2”").arg(id).arg(lessonPath));
            } catch (const DataError &e) {
                if (!collect)
                    throw;
                rowErrors.push_back(e.message());
                continue;
            }
            rowOfId.emplace(id, r.row);
            idOfRow[r.row] = id;
        }
        qint64 next = 1;
        if (!takenIds.empty())
            next = std::max(next, *takenIds.rbegin() + 1);
        if (!rowOfId.empty())
            next = std::max(next, rowOfId.rbegin()->first + 1);
        for (const TableRow &r : table.rows)
            if (r.cells[int(Column::Id)].trimmed().isEmpty())
                idOfRow[r.row] = next++;
    }

    if (!o.dryRun && !exists) {
        const std::string name = ansiOrThrow(o.lessonName.isEmpty() ? lessonInfo.completeBaseName() : o.lessonName, 0);
        const std::string code = ansiOrThrow(*o.authorCode, 0);
        const QString temp = pending.newTemp(lessonInfo.fileName());
        pending.setLessonTemp(temp);
        db = std::make_shared<TSQLiteDatabase>(fileBytes(temp));
        // The whole new lesson is one transaction: one write to the disk at the end.
        db->BeginTransaction();
        lesson::createNewLesson(*db);
        // The seed record is not the teacher's: the lesson holds only the table's rows.
        db->ExecSQL(lesson::kDeleteAllRecords);
        const identity::IdentityRow row = identity::MakeIdentityRow(code, name);
        lesson::updateIdentity(*db, db->GetTableValue(lesson::kIdentityQuery), row.kod1, row.kod2,
                               row.lekcja);
    } else if (o.dryRun && !exists) {
        ansiOrThrow(o.lessonName, 0);
        ansiOrThrow(*o.authorCode, 0);
    }
    std::unique_ptr<RecordInsert> insert;
    if (db && !o.dryRun) {
        // A bulk write streams pages out as it goes: SQLite's own small cache keeps the
        // memory the same for ten rows or ten thousand.
        db->ExecSQL(lesson::kSmallCacheStatement);
        if (!db->InTransaction())
            db->BeginTransaction();
        insert = std::make_unique<RecordInsert>(*db);
    }

    std::map<QString, PlannedSound> planned;   // path beside the lesson -> where from
    // A sound already beside the lesson (there) is reused when it holds the same bytes;
    // otherwise the file is copied under a temporary name, named after the commit.
    const auto planSound = [&](const QString &key, const QString &there, const QString &rel,
                               const QString &target, const QString &source, int row) {
        if (!there.isEmpty()) {
            if (QFileInfo(there).canonicalFilePath() != QFileInfo(source).canonicalFilePath() &&
                !sameContent(there, source))
                throw rowError(row, QStringLiteral("w katalogu lekcji jest już inny plik „%1”, a plik „%2” ma tę samą nazwę")
                                        .arg(there, source));
            planned[key] = PlannedSound{source, row};
            ++result.soundsReused;
            return;
        }
        planned[key] = PlannedSound{source, row};
        if (!o.dryRun) {
            const QString temp = pending.newTemp(rel);
            pending.add(temp, target);
            copyInto(source, temp, row);
        }
        ++result.soundsCopied;
    };
    const QString speechBase = safeNamePart(lessonInfo.completeBaseName());
    const QByteArray placeholder = platform::PlaceholderJpeg();

    progress.start(int(table.rows.size()), QStringLiteral("import"));
    int done = 0;
    for (const TableRow &r : table.rows) {
        if (cancelled())
            throw Interrupted();
        const auto cell = [&](Column c) -> const QString & { return r.cells[static_cast<std::size_t>(c)]; };
        try {
            // The columns the row says hold NULL (an export lists them).
            std::array<bool, kStoredColumns> nulls{};
            const Column tableColumn[kStoredColumns] = {
                Column::Lp, Column::Phrase1, Column::Phrase2,
                table.has(Column::Stored1) ? Column::Stored1 : Column::Sound1,
                table.has(Column::Stored2) ? Column::Stored2 : Column::Sound2,
                Column::Mark1, Column::Mark2, Column::Picture};
            for (const QString &name : cell(Column::Nulls).split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
                int c = 0;
                while (c < kStoredColumns && name.compare(QLatin1String(kStoredNames[c]), Qt::CaseInsensitive) != 0)
                    ++c;
                if (c == kStoredColumns)
                    throw rowError(r.row, QStringLiteral("kolumna NULL: „%1” nie jest kolumną rekordu (dozwolone: lp, "
                                                         "werset1, werset2, muzyk1, muzyk2, znak1, znak2, picture)")
                                              .arg(name));
                if (!cell(tableColumn[c]).isEmpty())
                    throw rowError(r.row, QStringLiteral("kolumna NULL wymienia „%1”, a jego komórka nie jest pusta").arg(name));
                nulls[std::size_t(c)] = true;
            }

            lesson::RecordFields f;
            f.lp = ansiOrThrow(cell(Column::Lp), r.row);
            if (f.lp.empty() && !stored) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%03lld", ++highestLp);
                f.lp = buf;
            }
            f.werset1 = ansiOrThrow(cell(Column::Phrase1), r.row);
            f.werset2 = ansiOrThrow(cell(Column::Phrase2), r.row);
            f.znak1 = ansiOrThrow(cell(Column::Mark1), r.row);
            f.znak2 = ansiOrThrow(cell(Column::Mark2), r.row);

            // The picture.
            QByteArray jpeg;
            const QString pictureCell = cell(Column::Picture).trimmed();
            if (pictureCell.isEmpty()) {
                // A copy of a lesson says "none" (NULL) or an empty picture; a person's table
                // gets the placeholder.
                if (!stored) {
                    jpeg = placeholder;
                    ++result.placeholders;
                }
            } else {
                const QString path = findMediaFile(mediaDir, pictureCell);
                if (path.isEmpty()) {
                    refuseNonFile(mediaDir, pictureCell, r.row);
                    throw rowError(r.row, QStringLiteral("nie ma pliku „%1”").arg(pictureCell));
                }
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    throw rowError(r.row, QStringLiteral("nie można odczytać pliku „%1”: %2").arg(path, file.errorString()));
                if (stored) {
                    jpeg = file.readAll();   // the stored bytes, whatever the viewer makes of them
                } else {
                    try {
                        const LessonPicture pic = lessonPicture(file.readAll(), o.maxPicture);
                        jpeg = pic.jpeg;
                        result.picturesConverted += pic.converted ? 1 : 0;
                    } catch (const PictureError &e) {
                        throw rowError(r.row, QStringLiteral("obraz „%1”: %2").arg(pictureCell, e.reason()));
                    }
                }
            }

            // The two sounds.
            std::string *names[2] = {&f.muzyk1, &f.muzyk2};
            const std::string *phrases[2] = {&f.werset1, &f.werset2};
            for (int i = 0; i < 2; ++i) {
                const Column storedColumn = i == 0 ? Column::Stored1 : Column::Stored2;
                if (table.has(storedColumn)) {
                    // The name as stored; its file, where the viewer looks for it, comes along.
                    const std::string value = ansiOrThrow(cell(storedColumn), r.row);
                    *names[i] = value;
                    const std::string shownBytes = shownValue(value, key);
                    if (shownBytes.empty() || shownBytes == "brak")
                        continue;
                    const QString shown = platform::fromAnsi(shownBytes);
                    const QString what = QString::fromLatin1(kStoredNames[kMuzyk1 + i]);
                    const QString source = platform::resolveSoundFile(mediaDir, shown);
                    const QString rel = placeInside(shown);
                    if (source.isEmpty()) {
                        result.warnings << QStringLiteral("wiersz %1: nie ma pliku dźwiękowego „%2” (%3); nazwę zapisano "
                                                          "bez pliku")
                                               .arg(r.row)
                                               .arg(shown, what);
                        continue;
                    }
                    if (rel.isEmpty()) {
                        result.warnings << QStringLiteral("wiersz %1: nazwa dźwięku „%2” (%3) wskazuje poza katalog "
                                                          "lekcji; nazwę zapisano, pliku nie skopiowano")
                                               .arg(r.row)
                                               .arg(shown, what);
                        continue;
                    }
                    const QString target = QDir(folder).filePath(rel);
                    const QString &key2 = rel;
                    if (const auto earlier = planned.find(key2); earlier != planned.end()) {
                        const PlannedSound &p = earlier->second;
                        if (p.source.isEmpty() || (QFileInfo(p.source).canonicalFilePath() != QFileInfo(source).canonicalFilePath() &&
                                                   !sameContent(p.source, source)))
                            throw rowError(r.row, QStringLiteral("plik „%1” ma tę samą nazwę co plik „%2” z wiersza %3, ale inną treść")
                                                      .arg(source, p.source.isEmpty() ? QStringLiteral("(nagranie mowy)") : p.source)
                                                      .arg(p.row));
                        continue;
                    }
                    const QString present = platform::resolveSoundFile(folder, shown);
                    const QString there = !present.isEmpty()          ? present
                                          : QFileInfo::exists(target) ? target
                                                                      : QString();
                    planSound(key2, there, rel, target, source, r.row);
                    continue;
                }

                const QString soundCell = cell(i == 0 ? Column::Sound1 : Column::Sound2).trimmed();
                if (soundCell.isEmpty()) {
                    if (voices.isEmpty() || phrases[i]->empty())
                        continue;
                    // A recording of the phrase, named after the lesson, lp and phrase number.
                    const QString stem = QStringLiteral("%1_%2_%3").arg(speechBase, safeNamePart(platform::fromAnsi(f.lp))).arg(i + 1);
                    QString bare = stem + speaker.extension();
                    for (int n = 2; planned.count(bare) || QFileInfo::exists(QDir(folder).filePath(bare)); ++n)
                        bare = QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(speaker.extension());
                    planned[bare] = PlannedSound{QString(), r.row};
                    if (!o.dryRun) {
                        const QString temp = pending.newTemp(bare);
                        pending.add(temp, QDir(folder).filePath(bare));
                        try {
                            speaker.speak(voices.at(i), platform::fromAnsi(*phrases[i]), temp);
                        } catch (const DataError &e) {
                            if (cancelled())
                                throw Interrupted();
                            throw rowError(r.row, e.message());
                        }
                        syncFile(temp);
                    }
                    *names[i] = ansiOrThrow(bare, r.row);
                    ++result.soundsSpoken;
                    continue;
                }

                const std::string cellBytes = ansiOrThrow(soundCell, r.row);
                QString source = findMediaFile(mediaDir, soundCell);
                bool keepCell = false;
                if (source.isEmpty() && looksEncoded(cellBytes)) {
                    // An encoded name, as an export without --rozkoduj writes it: the file is
                    // found under the decoded name and the cell is stored as it is.
                    const QString decoded = platform::fromAnsi(shownValue(cellBytes, key));
                    if (decoded == u"brak") {
                        *names[i] = cellBytes;
                        continue;
                    }
                    source = findMediaFile(mediaDir, decoded);
                    keepCell = !source.isEmpty();
                }
                if (source.isEmpty()) {
                    refuseNonFile(mediaDir, soundCell, r.row);
                    throw rowError(r.row, QStringLiteral("nie ma pliku „%1”").arg(soundCell));
                }
                const QString bare = QFileInfo(source).fileName();
                const std::string bareBytes = ansiOrThrow(bare, r.row);
                const QString target = QDir(folder).filePath(bare);
                *names[i] = keepCell ? cellBytes : bareBytes;

                const auto earlier = planned.find(bare);
                if (earlier != planned.end()) {
                    const PlannedSound &p = earlier->second;
                    if (p.source.isEmpty() || (QFileInfo(p.source).canonicalFilePath() != QFileInfo(source).canonicalFilePath() &&
                                               !sameContent(p.source, source)))
                        throw rowError(r.row, QStringLiteral("plik „%1” ma tę samą nazwę co plik „%2” z wiersza %3, ale inną treść")
                                                  .arg(source, p.source.isEmpty() ? QStringLiteral("(nagranie mowy)") : p.source)
                                                  .arg(p.row));
                    continue;
                }
                planSound(bare, QFileInfo::exists(target) ? target : QString(), bare, target, source, r.row);
            }

            if (o.encode) {
                std::string *phraseOut[2] = {&f.werset1, &f.werset2};
                std::string *marks[2] = {&f.znak1, &f.znak2};
                for (int i = 0; i < 2; ++i) {
                    if (phraseOut[i]->empty())
                        continue;   // as the editor: an empty phrase is not encoded
                    if (names[i]->empty())
                        *names[i] = "brak";
                    *phraseOut[i] = PhraseCipher("E", *phraseOut[i], key);
                    *names[i] = PhraseCipher("E", *names[i], key);
                    *marks[i] = "Zak";
                }
            }

            if (insert) {
                std::optional<qint64> id;
                if (stored)
                    id = idOfRow.at(r.row);
                insert->run(id, f, jpeg, nulls);
            }
            ++result.records;
        } catch (const DataError &e) {
            if (!collect)
                throw;
            rowErrors.push_back(e.message());
        }
        progress.step(++done);
    }
    progress.finish();

    if (cancelled())
        throw Interrupted();
    if (!rowErrors.empty()) {
        // Row order, whichever check found the fault.
        std::stable_sort(rowErrors.begin(), rowErrors.end(), [](const QString &a, const QString &b) {
            return a.section(u' ', 1, 1).remove(u':').toInt() < b.section(u' ', 1, 1).remove(u':').toInt();
        });
        QStringList lines;
        for (std::size_t i = 0; i < rowErrors.size() && i < std::size_t(kListedRowErrors); ++i)
            lines << rowErrors[i];
        if (rowErrors.size() > std::size_t(kListedRowErrors))
            lines << QStringLiteral("… i %1 dalszych błędnych wierszy").arg(rowErrors.size() - std::size_t(kListedRowErrors));
        throw DataError(QStringLiteral("błędne wiersze tabeli: %1 (poprawne: %2)\n%3")
                            .arg(rowErrors.size())
                            .arg(result.records)
                            .arg(lines.join(u'\n')));
    }
    if (o.dryRun)
        return result;

    // Ctrl+C from here on waits: the commit and the renames belong together.
    InterruptHold hold;
    insert.reset();
    db->Commit();
    db.reset();
    pending.putInPlace(lessonPath);
    return result;
}

} // namespace

ImportResult runImport(const ImportOptions &options, Progress &progress)
{
    try {
        return importTable(options, progress);
    } catch (const ESQLiteException &e) {
        throw DataError(QString::fromStdString(lesson::StoreErrorSentence(e)));
    } catch (const EConvertError &e) {
        throw DataError(QStringLiteral("nie można zakodować frazy: %1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace lekcja

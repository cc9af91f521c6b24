#include "Import.h"

#include "Durable.h"
#include "Errors.h"
#include "LessonFile.h"
#include "LessonFormat.h"
#include "LessonIdentity.h"
#include "Media.h"
#include "LessonRead.h"
#include "PhraseCipher.h"
#include "PhraseView.h"
#include "PlaceholderJpeg.h"
#include "SoundName.h"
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

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include <sys/stat.h>

namespace lekcja {

namespace {

const char *const kRepeatedLpHint = "--dopisz-powtorzone dopisze takie wiersze mimo to, --pomin-istniejace je pominie";

std::vector<std::string> lessonLps(TSQLiteDatabase &db)
{
    std::vector<std::string> out;
    auto lps = db.GetTable(lesson::kLpQuery);
    for (lps->MoveFirst(); !lps->EOF_(); lps->Next())
        out.push_back(lps->FieldAsString(0));
    return out;
}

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

// The sound files the records of a lesson in folder name and the viewer does not find:
// file name -> where the viewer looks for it.
std::map<QString, QString> missingSounds(TSQLiteDatabase &db, const QString &folder, const std::string &key)
{
    std::map<QString, QString> missing;
    auto names = db.GetTable(lesson::kSoundNamesQuery);
    for (names->MoveFirst(); !names->EOF_(); names->Next()) {
        for (int c = 0; c < 2; ++c) {
            const std::string shown = ShownPhrase(names->FieldAsString(std::uint32_t(c)), key);
            if (shown.empty() || shown == kNoSound)
                continue;
            const QString name = platform::fromAnsi(shown);
            const QString rel = placeInside(name);
            if (!rel.isEmpty() && platform::resolveSoundFile(folder, name).isEmpty())
                missing.emplace(QFileInfo(rel).fileName(), QDir(folder).filePath(rel));
        }
    }
    return missing;
}

// A leftover's final name matched as the viewer matches names: exact first, then
// without regard to case.
ExpectedPlace expectedPlace(std::map<QString, QString> missing)
{
    return [missing = std::move(missing)](const QString &finalName) {
        if (const auto exact = missing.find(finalName); exact != missing.end())
            return exact->second;
        for (const auto &[name, place] : missing)
            if (name.compare(finalName, Qt::CaseInsensitive) == 0)
                return place;
        return QString();
    };
}

mode_t currentUmask()
{
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// Files written beside the lesson under temporary names. Until the records are the
// lesson's, a failure removes them, those already put in place too: nothing names them.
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
        if (FCommitted)
            return;
        for (const QString &placed : FPlaced)
            QFile::remove(placed);
        for (auto it = FMadeFolders.crbegin(); it != FMadeFolders.crend(); ++it)
            QDir().rmdir(*it);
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
    // Before the commit: every file (each synced when written) under its own name, then
    // each folder that got or lost a name synced, so no record is ever without its file.
    void placeFiles()
    {
        QStringList folders{QDir(FFolder).absolutePath()};
        for (File &p : FFiles) {
            const QString target = QFileInfo(p.finalPath).absolutePath();
            FMadeFolders << makeFolders(target);
            if (!renameFile(p.temp, p.finalPath))
                throw DataError(QStringLiteral("nie można nadać nazwy plikowi „%1” (czy ktoś właśnie go utworzył?); "
                                               "rekordów nie zapisano")
                                    .arg(p.finalPath));
            FPlaced << p.finalPath;
            p.temp.clear();
            if (!folders.contains(target))
                folders << target;
        }
        FFiles.clear();
        for (const QString &f : folders)
            syncFolder(f);
    }
    // The records are the lesson's: what is in place stays.
    void committed() { FCommitted = true; }
    // A new lesson, its transaction committed: synced, named (its commit), folder synced.
    void placeLesson(const QString &lessonPath)
    {
        syncFile(FLessonTemp);
        if (!renameFile(FLessonTemp, lessonPath))
            throw DataError(QStringLiteral("nie można zapisać lekcji pod nazwą „%1” (czy ktoś właśnie ją utworzył?)")
                                .arg(lessonPath));
        FLessonTemp.clear();
        committed();
        markCommitted(lessonPath);
        syncFolder(QFileInfo(lessonPath).absolutePath());
    }
private:
    struct File {
        QString temp, finalPath;
    };
    QString FFolder;
    std::vector<File> FFiles;
    QStringList FPlaced, FMadeFolders;
    QString FLessonTemp;
    bool FCommitted = false;
};

void copyInto(const QString &source, const QString &target, int row)
{
    QFile in(source), out(target);
    if (!in.open(QIODevice::ReadOnly))
        throw rowError(row, QStringLiteral("nie można odczytać pliku „%1”: %2").arg(source, in.errorString()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw rowError(row, writeFailure(target, out.errorString(), in.size()));
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (out.write(chunk) != chunk.size())
            throw rowError(row, writeFailure(target, out.errorString(), in.size()));
    }
    if (!out.flush())
        throw rowError(row, writeFailure(target, out.errorString(), in.size()));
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

// One import: the table read and checked against the lesson, then row by row the
// picture, the two sounds, the encoding and the INSERT, all in one transaction.
class TableImport {
public:
    TableImport(const ImportOptions &o, Progress &progress);
    ImportResult run();

private:
    bool cancelled() const { return FOptions.cancelled && FOptions.cancelled(); }
    void readOptions();
    void readCopiedIdentity();
    StoredIdentity identityOf(const IdentityFileRow &row) const;
    void openLesson();
    void readExistingLesson();
    void readSoundNames();
    void clearLeftoversOfTheFolder();
    void countTableLps();
    bool skipped(const TableRow &r) const;
    void refuseClashes() const;
    void assignIds();
    void createLesson();
    void makeIdentity();
    void importOne(const TableRow &r);
    void importRow(const TableRow &r);
    std::array<bool, kStoredColumns> nullColumns(const TableRow &r) const;
    QByteArray picture(const TableRow &r);
    void sound(int i, const TableRow &r, lesson::RecordFields &f);
    void storedSound(int i, const TableRow &r, std::string &name);
    void spokenSound(int i, const TableRow &r, const lesson::RecordFields &f, std::string &name);
    void fileSound(const TableRow &r, const QString &soundCell, std::string &name);
    void sameAsPlanned(const PlannedSound &earlier, const QString &source, int row) const;
    void planSound(const QString &key, const QString &there, const QString &rel, const QString &target,
                   const QString &source, int row);
    void encode(lesson::RecordFields &f) const;
    void reportRowErrors();
    void commit();

    const ImportOptions &FOptions;
    Progress &FProgress;
    ImportResult FResult;
    // A trial run lists every faulty row; a real one stops at the first.
    RowErrors FRowErrors;
    RowErrors *const FCollect;
    const Table FTable;
    const bool FStored;
    QString FMediaDir;
    std::string FKey;
    const Speaker FSpeaker;
    QStringList FVoices;
    const QFileInfo FLessonInfo;
    const QString FLessonPath, FFolder;
    const bool FExists;
    // Declared before the connection, so a failure closes (and rolls back) the
    // connection before the unfinished files go.
    PendingFiles FPending;
    std::shared_ptr<TSQLiteDatabase> FDb;
    std::unique_ptr<RecordInsert> FInsert;
    long long FHighestLp = 0;
    std::vector<std::string> FLessonLps;
    std::map<int, LpClash> FClashes;             // by row
    std::map<QString, QString> FExpectedSounds;  // file name -> where a record looks for it, missing
    std::vector<StoredIdentity> FIdentity;       // a copy's identity rows, for a new lesson
    std::set<qint64> FTakenIds;
    std::map<int, qint64> FIdOfRow;
    std::map<QString, PlannedSound> FPlanned;   // path beside the lesson -> where from
    QByteArray FPlaceholder;
};

TableImport::TableImport(const ImportOptions &o, Progress &progress)
    : FOptions(o), FProgress(progress), FCollect(o.dryRun ? &FRowErrors : nullptr),
      FTable(readTable(o.table, o.encoding, FCollect)), FStored(FTable.stored()),
      FSpeaker(o.espeakProgram, o.lameProgram), FLessonInfo(o.lesson), FLessonPath(FLessonInfo.absoluteFilePath()),
      FFolder(FLessonInfo.absolutePath()), FExists(FLessonInfo.exists()), FPending(FFolder)
{
}

void TableImport::readOptions()
{
    const ImportOptions &o = FOptions;
    if (FStored && (o.encode || o.maxPicture.has_value() || !o.voices.isEmpty()))
        throw UsageError(QStringLiteral("tabela z kolumną ID jest kopią lekcji (z eksportu) i trafia do lekcji bez "
                                        "zmian: nie łącz jej z --koduj, --max-obraz ani --mowa"));
    FMediaDir = o.mediaDir.isEmpty() ? QFileInfo(o.table).absolutePath() : QFileInfo(o.mediaDir).absoluteFilePath();
    if (!QFileInfo(FMediaDir).isDir())
        throw DataError(QStringLiteral("nie ma katalogu „%1” z obrazami i dźwiękami").arg(FMediaDir));

    FKey = DefaultLessonKey();
    if (o.key) {
        if (o.key->isEmpty())
            throw UsageError(QStringLiteral("klucz lekcji (--klucz) nie może być pusty"));
        FKey = ansiOrThrow(*o.key, 0);
    }

    FVoices = o.voices;
    if (FVoices.size() == 1)
        FVoices << FVoices.first();
    for (const QString &v : FVoices)
        FSpeaker.checkVoice(v);
}

// A copy of a lesson brings its identity rows along beside its table; a new lesson made
// from it gets them byte for byte, so it stays the lesson a learner's progress knows.
void TableImport::readCopiedIdentity()
{
    const QString file = QDir(QFileInfo(FOptions.table).absolutePath()).filePath(QString::fromLatin1(kIdentityFileName));
    if (!FStored || FExists || !QFileInfo::exists(file))
        return;
    const std::vector<IdentityFileRow> rows = readIdentityFile(file, FOptions.encoding);
    if (rows.empty())
        return;
    std::vector<StoredIdentity> copied;
    std::set<qint64> ids;
    for (const IdentityFileRow &row : rows) {
        copied.push_back(identityOf(row));
        if (const auto id = copied.back().id2; id && !ids.insert(*id).second)
            throw DataError(QStringLiteral("„%1”, wiersz %2: ID2 %3 się powtarza")
                                .arg(QString::fromLatin1(kIdentityFileName))
                                .arg(row.row)
                                .arg(*id));
    }
    // The lesson's identity is its first row by ID2; rows without one come after.
    const auto first = std::min_element(copied.begin(), copied.end(), [](const auto &a, const auto &b) {
        return a.id2.has_value() != b.id2.has_value() ? a.id2.has_value() : a.id2.value_or(0) < b.id2.value_or(0);
    });
    // Another author's code makes a lesson of that author's own, as from any table.
    if (FOptions.authorCode &&
        !identity::AuthorCodeUnlocks(first->texts[0].value_or(std::string()), ansiOrThrow(*FOptions.authorCode, 0))) {
        FResult.identityNotTaken = file;
        return;
    }
    if (!FOptions.lessonName.isEmpty())
        throw UsageError(QStringLiteral("nazwa nowej lekcji pochodzi z pliku „%1” (tożsamość kopii); nie podawaj "
                                        "--nazwa albo usuń ten plik, by lekcja dostała nową tożsamość")
                             .arg(file));
    FIdentity = std::move(copied);
    FResult.identityFrom = file;
}

StoredIdentity TableImport::identityOf(const IdentityFileRow &row) const
{
    const QString file = QString::fromLatin1(kIdentityFileName);
    const auto fault = [&](const QString &what) {
        return DataError(QStringLiteral("„%1”, wiersz %2: %3").arg(file).arg(row.row).arg(what));
    };
    StoredIdentity out;
    const QString id = row.cells[int(IdentityColumn::Id2)].trimmed();
    bool ok = true;
    if (!id.isEmpty())
        out.id2 = id.toLongLong(&ok);
    if (!ok)
        throw fault(QStringLiteral("ID2 „%1” nie jest liczbą całkowitą").arg(id));
    static const QRegularExpression kSeparators(QStringLiteral("[,;\\s]+"));
    const QStringList nulls = row.cells[int(IdentityColumn::Nulls)].split(kSeparators, Qt::SkipEmptyParts);
    for (int c = 0; c < 3; ++c) {
        const IdentityColumn column = IdentityColumn(int(IdentityColumn::Kod1) + c);
        const QString &cell = row.cells[std::size_t(column)];
        if (nulls.contains(identityColumnHeader(column), Qt::CaseInsensitive)) {
            if (!cell.isEmpty())
                throw fault(QStringLiteral("kolumna NULL wymienia „%1”, a jego komórka nie jest pusta")
                                .arg(identityColumnHeader(column)));
            continue;
        }
        try {
            out.texts[std::size_t(c)] = ansiOrThrow(cell, 0);
        } catch (const DataError &e) {
            throw fault(e.message());
        }
    }
    for (const QString &name : nulls)
        if (name.compare(QStringLiteral("kod1"), Qt::CaseInsensitive) && name.compare(QStringLiteral("kod2"), Qt::CaseInsensitive) &&
            name.compare(QStringLiteral("lekcja"), Qt::CaseInsensitive))
            throw fault(QStringLiteral("kolumna NULL: „%1” nie jest kolumną tożsamości (dozwolone: kod1, kod2, lekcja)")
                            .arg(name));
    return out;
}

void TableImport::openLesson()
{
    FResult.created = !FExists;
    if (FExists) {
        readExistingLesson();
    } else {
        if (!FOptions.authorCode && FIdentity.empty())
            throw UsageError(QStringLiteral("nowa lekcja potrzebuje kodu autora: podaj --kod-autora KOD (kopia lekcji "
                                            "z eksportu bierze go z pliku %1 obok tabeli)")
                                 .arg(QString::fromLatin1(kIdentityFileName)));
        if (!QFileInfo(FFolder).isDir())
            throw DataError(QStringLiteral("nie ma katalogu „%1”, w którym ma powstać lekcja").arg(FFolder));
    }
    if (!FOptions.dryRun && QFileInfo(FFolder).isDir())
        clearLeftoversOfTheFolder();
}

// Records are added only by the lesson's author; the lesson's lp and IDs count too.
void TableImport::readExistingLesson()
{
    try {
        FDb = openExistingLesson(FLessonPath);
    } catch (const NotALessonError &e) {
        throw DataError(e.message());
    }
    const lesson::IdentityTable id = lesson::readIdentityTable(*FDb);
    if (!id.first)
        throw DataError(QStringLiteral("lekcja „%1” nie ma wiersza tożsamości (tabela autor), więc nie można "
                                       "sprawdzić kodu autora")
                            .arg(FLessonPath));
    const std::string code = ansiOrThrow(FOptions.authorCode.value_or(QString()), 0);
    if (!identity::AuthorCodeUnlocks(id.first->kod1, code))
        throw DataError(QStringLiteral("kod autora nie pasuje do lekcji „%1”: rekordy dopisuje tylko jej autor "
                                       "(podaj właściwy --kod-autora)")
                            .arg(FLessonPath));
    FLessonLps = lessonLps(*FDb);
    for (const std::string &lp : FLessonLps)
        if (isPlainNumber(lp) && lp.size() < 18)
            FHighestLp = std::max(FHighestLp, std::stoll(lp));
    if (FStored) {
        auto ids = FDb->GetTable(lesson::kIdQuery);
        for (ids->MoveFirst(); !ids->EOF_(); ids->Next())
            FTakenIds.insert(ids->FieldAsInteger(0));
    }
    readSoundNames();
}

void TableImport::readSoundNames()
{
    FExpectedSounds = missingSounds(*FDb, FFolder, FKey);
}

// What a killed run left: a file a record names goes where the record looks for it
// (an import of an older version named its records before their files), the rest goes.
void TableImport::clearLeftoversOfTheFolder()
{
    const Leftovers l = clearLeftovers(FFolder, expectedPlace(FExpectedSounds));
    FResult.leftoversRemoved = l.removed;
    FResult.leftoversRestored = l.restored;
}

// Explicit numbers of the table count too, so a generated lp never repeats one.
void TableImport::countTableLps()
{
    for (const TableRow &r : FTable.rows) {
        const QString lp = r.cells[int(Column::Lp)];
        bool ok = false;
        const long long v = lp.toLongLong(&ok);
        if (ok && isPlainNumber(lp.toStdString()) && lp.size() < 18)
            FHighestLp = std::max(FHighestLp, v);
    }
}

// A copy of a lesson keeps its record IDs; a row without one gets the next free ID.
void TableImport::assignIds()
{
    std::map<qint64, int> rowOfId;
    for (const TableRow &r : FTable.rows) {
        const QString cell = r.cells[int(Column::Id)].trimmed();
        if (cell.isEmpty() || skipped(r))
            continue;
        bool ok = false;
        const qint64 id = cell.toLongLong(&ok);
        try {
            if (!ok)
                throw rowError(r.row, QStringLiteral("ID „%1” nie jest liczbą całkowitą").arg(cell));
            if (const auto earlier = rowOfId.find(id); earlier != rowOfId.end())
                throw rowError(r.row, QStringLiteral("ID %1 ma już wiersz %2").arg(id).arg(earlier->second));
            if (FTakenIds.count(id))
                throw rowError(r.row, QStringLiteral("ID %1 ma już rekord lekcji „%2”").arg(id).arg(FLessonPath));
        } catch (const DataError &e) {
            if (!FCollect)
                throw;
            FRowErrors.push_back(e.message());
            continue;
        }
        rowOfId.emplace(id, r.row);
        FIdOfRow[r.row] = id;
    }
    qint64 next = 1;
    if (!FTakenIds.empty())
        next = std::max(next, *FTakenIds.rbegin() + 1);
    if (!rowOfId.empty())
        next = std::max(next, rowOfId.rbegin()->first + 1);
    for (const TableRow &r : FTable.rows)
        if (r.cells[int(Column::Id)].trimmed().isEmpty() && !skipped(r))
            FIdOfRow[r.row] = next++;
}

bool TableImport::skipped(const TableRow &r) const
{
    return FOptions.repeatedLp == RepeatedLp::Skip && FClashes.count(r.row) > 0;
}

// A real run refuses a table with repeated lp before it writes anything, naming every
// such row; a trial run names them among the other faulty rows.
void TableImport::refuseClashes() const
{
    if (FOptions.dryRun || FOptions.repeatedLp != RepeatedLp::Refuse || FClashes.empty())
        return;
    std::vector<LpClash> all;
    for (const auto &[row, clash] : FClashes)
        all.push_back(clash);
    throw DataError(QStringLiteral("powtórzone lp w wierszach tabeli: %1 (lp jest już w lekcji albo we wcześniejszym "
                                   "wierszu); niczego nie zapisano (%2)\n%3")
                        .arg(all.size())
                        .arg(QString::fromUtf8(kRepeatedLpHint), lpClashLines(all).join(u'\n')));
}

// A new lesson is written under a temporary name, its identity that of the copy or made
// from the author code; a trial run only checks that the names can be written.
void TableImport::createLesson()
{
    if (!FOptions.dryRun && !FExists) {
        const QString temp = FPending.newTemp(FLessonInfo.fileName());
        FPending.setLessonTemp(temp);
        FDb = std::make_shared<TSQLiteDatabase>(fileBytes(temp));
        // The whole new lesson is one transaction: one write to the disk at the end.
        FDb->BeginTransaction();
        lesson::createNewLesson(*FDb);
        // The seed record is not the teacher's: the lesson holds only the table's rows.
        FDb->ExecSQL(lesson::kDeleteAllRecords);
        makeIdentity();
    } else if (FOptions.dryRun && !FExists && FIdentity.empty()) {
        ansiOrThrow(FOptions.lessonName, 0);
        ansiOrThrow(FOptions.authorCode.value_or(QString()), 0);
    }
    if (FDb && !FOptions.dryRun) {
        // A bulk write streams pages out as it goes: SQLite's own small cache keeps the
        // memory the same for ten rows or ten thousand.
        FDb->ExecSQL(lesson::kSmallCacheStatement);
        if (!FDb->InTransaction())
            FDb->BeginTransaction();
        FInsert = std::make_unique<RecordInsert>(*FDb);
    }
}

void TableImport::makeIdentity()
{
    if (!FIdentity.empty())
        return replaceIdentity(*FDb, FIdentity);
    const std::string name =
        ansiOrThrow(FOptions.lessonName.isEmpty() ? FLessonInfo.completeBaseName() : FOptions.lessonName, 0);
    const std::string code = ansiOrThrow(FOptions.authorCode.value_or(QString()), 0);
    const identity::IdentityRow row = identity::MakeIdentityRow(code, name);
    lesson::updateIdentity(*FDb, FDb->GetTableValue(lesson::kIdentityQuery), row.kod1, row.kod2, row.lekcja);
}

ImportResult TableImport::run()
{
    readOptions();
    readCopiedIdentity();
    openLesson();
    countTableLps();
    for (const LpClash &c : findLpClashes(FTable, FLessonLps, !FExists))
        FClashes.emplace(c.row, c);
    if (FStored)
        assignIds();
    refuseClashes();
    createLesson();
    FPlaceholder = platform::PlaceholderJpeg();

    FProgress.start(int(FTable.rows.size()), QStringLiteral("import"));
    int done = 0;
    for (const TableRow &r : FTable.rows) {
        if (cancelled())
            throw Interrupted();
        importOne(r);
        FProgress.step(++done);
    }
    FProgress.finish();

    if (cancelled())
        throw Interrupted();
    reportRowErrors();
    if (!FOptions.dryRun)
        commit();
    return FResult;
}

// One row: left out, imported, or (a trial run) its faults and a repeated lp named.
void TableImport::importOne(const TableRow &r)
{
    const auto clash = FClashes.find(r.row);
    const bool repeated = clash != FClashes.end() && FOptions.repeatedLp != RepeatedLp::Add;
    if (repeated && FOptions.repeatedLp == RepeatedLp::Skip) {
        FResult.skipped.push_back(clash->second);
        return;
    }
    try {
        importRow(r);
    } catch (const DataError &e) {
        if (!FCollect)
            throw;
        // One line a row: the repeated lp first, the row's other fault after it.
        const QString prefix = QStringLiteral("wiersz %1: ").arg(r.row);
        FRowErrors.push_back(repeated ? lpClashLine(clash->second) + QStringLiteral("; ") +
                                            (e.message().startsWith(prefix) ? e.message().mid(prefix.size()) : e.message())
                                      : e.message());
        return;
    }
    if (repeated)
        FRowErrors.push_back(lpClashLine(clash->second));
    else
        ++FResult.records;
}

void TableImport::importRow(const TableRow &r)
{
    const auto cell = [&](Column c) -> const QString & { return r.cells[static_cast<std::size_t>(c)]; };
    const std::array<bool, kStoredColumns> nulls = nullColumns(r);

    lesson::RecordFields f;
    f.lp = ansiOrThrow(cell(Column::Lp), r.row);
    if (f.lp.empty() && !FStored) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%03lld", ++FHighestLp);
        f.lp = buf;
    }
    f.werset1 = ansiOrThrow(cell(Column::Phrase1), r.row);
    f.werset2 = ansiOrThrow(cell(Column::Phrase2), r.row);
    f.znak1 = ansiOrThrow(cell(Column::Mark1), r.row);
    f.znak2 = ansiOrThrow(cell(Column::Mark2), r.row);

    const QByteArray jpeg = picture(r);
    for (int i = 0; i < 2; ++i)
        sound(i, r, f);
    if (FOptions.encode)
        encode(f);

    if (FInsert) {
        std::optional<qint64> id;
        if (FStored)
            id = FIdOfRow.at(r.row);
        FInsert->run(id, f, jpeg, nulls);
    }
}

// The columns the row says hold NULL (an export lists them).
std::array<bool, kStoredColumns> TableImport::nullColumns(const TableRow &r) const
{
    std::array<bool, kStoredColumns> nulls{};
    const Column tableColumn[kStoredColumns] = {
        Column::Lp, Column::Phrase1, Column::Phrase2,
        FTable.has(Column::Stored1) ? Column::Stored1 : Column::Sound1,
        FTable.has(Column::Stored2) ? Column::Stored2 : Column::Sound2,
        Column::Mark1, Column::Mark2, Column::Picture};
    static const QRegularExpression kSeparators(QStringLiteral("[,;\\s]+"));
    for (const QString &name : r.cells[int(Column::Nulls)].split(kSeparators, Qt::SkipEmptyParts)) {
        int c = 0;
        while (c < kStoredColumns && name.compare(QLatin1String(kStoredNames[c]), Qt::CaseInsensitive) != 0)
            ++c;
        if (c == kStoredColumns)
            throw rowError(r.row, QStringLiteral("kolumna NULL: „%1” nie jest kolumną rekordu (dozwolone: lp, "
                                                 "werset1, werset2, muzyk1, muzyk2, znak1, znak2, picture)")
                                      .arg(name));
        if (!r.cells[std::size_t(tableColumn[c])].isEmpty())
            throw rowError(r.row, QStringLiteral("kolumna NULL wymienia „%1”, a jego komórka nie jest pusta").arg(name));
        nulls[std::size_t(c)] = true;
    }
    return nulls;
}

QByteArray TableImport::picture(const TableRow &r)
{
    const QString pictureCell = r.cells[int(Column::Picture)].trimmed();
    if (pictureCell.isEmpty()) {
        // A copy of a lesson says "none" (NULL) or an empty picture; a person's table
        // gets the placeholder.
        if (FStored)
            return QByteArray();
        ++FResult.placeholders;
        return FPlaceholder;
    }
    const QString path = findMediaFile(FMediaDir, pictureCell);
    if (path.isEmpty()) {
        refuseNonFile(FMediaDir, pictureCell, r.row);
        throw rowError(r.row, QStringLiteral("nie ma pliku „%1”").arg(pictureCell));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw rowError(r.row, QStringLiteral("nie można odczytać pliku „%1”: %2").arg(path, file.errorString()));
    if (FStored)
        return file.readAll();   // the stored bytes, whatever the viewer makes of them
    try {
        const LessonPicture pic = lessonPicture(
            file.readAll(), FOptions.maxPicture ? media::PictureLimits::square(*FOptions.maxPicture) : media::PictureLimits{});
        FResult.picturesConverted += pic.converted ? 1 : 0;
        return pic.jpeg;
    } catch (const PictureError &e) {
        throw rowError(r.row, QStringLiteral("obraz „%1”: %2").arg(pictureCell, e.reason()));
    }
}

// Sound i of the row: a name as stored, a recording of the phrase, or a file.
void TableImport::sound(int i, const TableRow &r, lesson::RecordFields &f)
{
    std::string &name = i == 0 ? f.muzyk1 : f.muzyk2;
    if (FTable.has(i == 0 ? Column::Stored1 : Column::Stored2))
        return storedSound(i, r, name);
    const QString soundCell = r.cells[int(i == 0 ? Column::Sound1 : Column::Sound2)].trimmed();
    if (soundCell.isEmpty())
        return spokenSound(i, r, f, name);
    fileSound(r, soundCell, name);
}

// The name as stored; its file, where the viewer looks for it, comes along.
void TableImport::storedSound(int i, const TableRow &r, std::string &name)
{
    const std::string value = ansiOrThrow(r.cells[int(i == 0 ? Column::Stored1 : Column::Stored2)], r.row);
    name = value;
    const std::string shownBytes = ShownPhrase(value, FKey);
    if (shownBytes.empty() || shownBytes == kNoSound)
        return;
    const QString shown = platform::fromAnsi(shownBytes);
    const QString what = QString::fromLatin1(kStoredNames[kMuzyk1 + i]);
    const QString source = platform::resolveSoundFile(FMediaDir, shown);
    const QString rel = placeInside(shown);
    if (source.isEmpty()) {
        FResult.warnings << QStringLiteral("wiersz %1: nie ma pliku dźwiękowego „%2” (%3); nazwę zapisano "
                                           "bez pliku")
                                .arg(r.row)
                                .arg(shown, what);
        return;
    }
    if (rel.isEmpty()) {
        FResult.warnings << QStringLiteral("wiersz %1: nazwa dźwięku „%2” (%3) wskazuje poza katalog "
                                           "lekcji; nazwę zapisano, pliku nie skopiowano")
                                .arg(r.row)
                                .arg(shown, what);
        return;
    }
    const QString target = QDir(FFolder).filePath(rel);
    if (const auto earlier = FPlanned.find(rel); earlier != FPlanned.end())
        return sameAsPlanned(earlier->second, source, r.row);
    const QString present = platform::resolveSoundFile(FFolder, shown);
    const QString there = !present.isEmpty()          ? present
                          : QFileInfo::exists(target) ? target
                                                      : QString();
    planSound(rel, there, rel, target, source, r.row);
}

// A recording of the phrase, named after the lesson, lp and phrase number.
void TableImport::spokenSound(int i, const TableRow &r, const lesson::RecordFields &f, std::string &name)
{
    const std::string &phrase = i == 0 ? f.werset1 : f.werset2;
    if (FVoices.isEmpty() || phrase.empty())
        return;
    const QString bare = media::soundFileName(FLessonPath, platform::fromAnsi(f.lp), i + 1, FSpeaker.extension(),
                                              [this](const QString &name) {
                                                  return FPlanned.count(name) ||
                                                         QFileInfo::exists(QDir(FFolder).filePath(name));
                                              });
    FPlanned[bare] = PlannedSound{QString(), r.row};
    if (!FOptions.dryRun) {
        const QString temp = FPending.newTemp(bare);
        FPending.add(temp, QDir(FFolder).filePath(bare));
        try {
            FSpeaker.speak(FVoices.at(i), platform::fromAnsi(phrase), temp);
        } catch (const DataError &e) {
            if (cancelled())
                throw Interrupted();
            throw rowError(r.row, e.message());
        }
        syncFile(temp);
    }
    name = ansiOrThrow(bare, r.row);
    ++FResult.soundsSpoken;
}

// A sound file named by the cell, copied beside the lesson under its own name.
void TableImport::fileSound(const TableRow &r, const QString &soundCell, std::string &name)
{
    const std::string cellBytes = ansiOrThrow(soundCell, r.row);
    QString source = findMediaFile(FMediaDir, soundCell);
    bool keepCell = false;
    if (source.isEmpty() && HasEncoderForm(cellBytes, true)) {
        // An encoded name, as an export without --rozkoduj writes it: the file is
        // found under the decoded name and the cell is stored as it is.
        const QString decoded = platform::fromAnsi(ShownPhrase(cellBytes, FKey));
        if (decoded == QLatin1String(kNoSound)) {
            name = cellBytes;
            return;
        }
        source = findMediaFile(FMediaDir, decoded);
        keepCell = !source.isEmpty();
    }
    if (source.isEmpty()) {
        refuseNonFile(FMediaDir, soundCell, r.row);
        throw rowError(r.row, QStringLiteral("nie ma pliku „%1”").arg(soundCell));
    }
    const QString bare = QFileInfo(source).fileName();
    const std::string bareBytes = ansiOrThrow(bare, r.row);
    const QString target = QDir(FFolder).filePath(bare);
    name = keepCell ? cellBytes : bareBytes;
    if (const auto earlier = FPlanned.find(bare); earlier != FPlanned.end())
        return sameAsPlanned(earlier->second, source, r.row);
    planSound(bare, QFileInfo::exists(target) ? target : QString(), bare, target, source, r.row);
}

// Two rows may name one file beside the lesson only with the same content.
void TableImport::sameAsPlanned(const PlannedSound &p, const QString &source, int row) const
{
    if (p.source.isEmpty() || (QFileInfo(p.source).canonicalFilePath() != QFileInfo(source).canonicalFilePath() &&
                               !sameContent(p.source, source)))
        throw rowError(row, QStringLiteral("plik „%1” ma tę samą nazwę co plik „%2” z wiersza %3, ale inną treść")
                                .arg(source, p.source.isEmpty() ? QStringLiteral("(nagranie mowy)") : p.source)
                                .arg(p.row));
}

// A sound already beside the lesson (there) is reused when it holds the same bytes;
// otherwise the file is copied under a temporary name, named after the commit.
void TableImport::planSound(const QString &key, const QString &there, const QString &rel, const QString &target,
                            const QString &source, int row)
{
    if (!there.isEmpty()) {
        if (QFileInfo(there).canonicalFilePath() != QFileInfo(source).canonicalFilePath() && !sameContent(there, source))
            throw rowError(row, QStringLiteral("w katalogu lekcji jest już inny plik „%1”, a plik „%2” ma tę samą nazwę")
                                    .arg(there, source));
        FPlanned[key] = PlannedSound{source, row};
        ++FResult.soundsReused;
        return;
    }
    FPlanned[key] = PlannedSound{source, row};
    if (!FOptions.dryRun) {
        const QString temp = FPending.newTemp(rel);
        FPending.add(temp, target);
        copyInto(source, temp, row);
    }
    ++FResult.soundsCopied;
}

// --koduj: each phrase with its sound name, by the programs' one encoding rule.
void TableImport::encode(lesson::RecordFields &f) const
{
    std::string *phrases[2] = {&f.werset1, &f.werset2};
    std::string *names[2] = {&f.muzyk1, &f.muzyk2};
    std::string *marks[2] = {&f.znak1, &f.znak2};
    for (int i = 0; i < 2; ++i) {
        if (phrases[i]->empty())
            continue;   // as the editor: an empty phrase is not encoded
        PhraseTexts e = EncodePhrase(*phrases[i], *names[i], FKey);
        *phrases[i] = std::move(e.phrase);
        *names[i] = std::move(e.sound);
        *marks[i] = std::move(e.mark);
    }
}

void TableImport::reportRowErrors()
{
    if (FRowErrors.empty())
        return;
    // Row order, whichever check found the fault.
    std::stable_sort(FRowErrors.begin(), FRowErrors.end(), [](const QString &a, const QString &b) {
        return a.section(u' ', 1, 1).remove(u':').toInt() < b.section(u' ', 1, 1).remove(u':').toInt();
    });
    QStringList lines;
    for (std::size_t i = 0; i < FRowErrors.size() && i < std::size_t(kListedRowErrors); ++i)
        lines << FRowErrors[i];
    if (FRowErrors.size() > std::size_t(kListedRowErrors))
        lines << QStringLiteral("… i %1 dalszych błędnych wierszy").arg(FRowErrors.size() - std::size_t(kListedRowErrors));
    if (FOptions.repeatedLp == RepeatedLp::Refuse && !FClashes.empty())
        lines << QStringLiteral("Powtórzone lp: %1.").arg(QString::fromUtf8(kRepeatedLpHint));
    throw DataError(QStringLiteral("błędne wiersze tabeli: %1 (poprawne: %2)\n%3")
                        .arg(FRowErrors.size())
                        .arg(FResult.records)
                        .arg(lines.join(u'\n')));
}

// The files first, then the records that name them: a power cut at any point leaves the
// lesson as it was (perhaps beside files nothing names yet) or the new records with every
// file they name.
void TableImport::commit()
{
    // Ctrl+C from here on waits: the renames and the commit belong together.
    InterruptHold hold;
    FInsert.reset();
    FPending.placeFiles();
    FDb->Commit();
    if (FExists) {
        FPending.committed();
        markCommitted(FLessonPath);
    }
    FDb.reset();
    if (!FExists)
        FPending.placeLesson(FLessonPath);
}

} // namespace

Leftovers clearLeftoversBeside(const QString &lesson, const std::optional<QString> &key)
{
    const QFileInfo info(lesson);
    if (!info.exists())
        return clearLeftovers(info.absolutePath());
    std::map<QString, QString> missing;
    try {
        const auto db = openExistingLesson(info.absoluteFilePath());
        missing = missingSounds(*db, info.absolutePath(), key ? platform::toAnsiStd(*key) : DefaultLessonKey());
    } catch (const std::exception &) {
        return {};   // which files its records name is unknown: nothing may go
    }
    return clearLeftovers(info.absolutePath(), expectedPlace(std::move(missing)));
}

std::vector<LpClash> findLpClashes(const Table &table, const std::vector<std::string> &lessonLps, bool newLesson)
{
    std::vector<LpClash> clashes;
    if (table.stored() && newLesson)
        return clashes;
    const std::set<std::string> inLesson(lessonLps.begin(), lessonLps.end());
    std::map<std::string, int> firstRow;
    for (const TableRow &r : table.rows) {
        const QString &lp = r.cells[int(Column::Lp)];
        // A cell no lesson can hold is refused as a fault of its own.
        if (lp.isEmpty() || !platform::firstUnencodable(lp).isNull())
            continue;
        const std::string bytes = platform::toAnsiStd(lp);
        if (inLesson.count(bytes))
            clashes.push_back({r.row, lp, 0});
        else if (const auto [earlier, fresh] = firstRow.emplace(bytes, r.row); !fresh)
            clashes.push_back({r.row, lp, earlier->second});
    }
    return clashes;
}

std::vector<LpClash> findLpClashes(const QString &table, TableEncoding encoding, const QString &lesson)
{
    const Table t = readTable(table, encoding);
    if (!QFileInfo::exists(lesson))
        return findLpClashes(t, {}, true);
    try {
        const auto db = openExistingLesson(QFileInfo(lesson).absoluteFilePath());
        return findLpClashes(t, lessonLps(*db), false);
    } catch (const NotALessonError &e) {
        throw DataError(e.message());
    } catch (const ESQLiteException &e) {
        throw DataError(QString::fromStdString(lesson::StoreErrorSentence(e)));
    }
}

QString lpClashLine(const LpClash &c)
{
    return c.earlierRow == 0 ? QStringLiteral("wiersz %1: lp „%2” jest już w lekcji").arg(c.row).arg(c.lp)
                             : QStringLiteral("wiersz %1: lp „%2” ma już wiersz %3 tabeli").arg(c.row).arg(c.lp).arg(c.earlierRow);
}

QStringList lpClashLines(const std::vector<LpClash> &clashes)
{
    QStringList lines;
    for (std::size_t i = 0; i < clashes.size() && i < std::size_t(kListedRowErrors); ++i)
        lines << lpClashLine(clashes[i]);
    if (clashes.size() > std::size_t(kListedRowErrors))
        lines << QStringLiteral("… i %1 dalszych").arg(clashes.size() - std::size_t(kListedRowErrors));
    return lines;
}

ImportResult runImport(const ImportOptions &options, Progress &progress)
{
    try {
        return TableImport(options, progress).run();
    } catch (const ESQLiteException &e) {
        throw DataError(QString::fromStdString(lesson::StoreErrorSentence(e)));
    } catch (const EConvertError &e) {
        throw DataError(QStringLiteral("nie można zakodować frazy: %1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace lekcja

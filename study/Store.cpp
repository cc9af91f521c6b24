/*
 * Keeps learning progress in an SQLite file: lessons found by one or more byte keys, a card per
 * studied record, a log of reviews, held records, options, record prints and list digests.
 * ProgressStore opens the file either read-write or read-only. Read-write uses WAL and full sync,
 * and creates or completes the schema in one transaction. Read-only uses a URI, marked immutable
 * when no log is present. Statements are prepared on first use, cached in Statements and reset by
 * Reset after each use, and every error is thrown through fail with a kind. openLesson finds a
 * lesson by its keys, then by an older identity, then by prints. renewChanged then gives a fresh
 * start to records whose ID now names another record; on a read-only file those records are only
 * hidden, through FRenewed.
 */
#include "Store.h"

#include "DurablePath.h"
#include "LessonIdentity.h"
#include "LessonRead.h"
#include "Transaction.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <map>
#include <unordered_map>

namespace study {

namespace {

// The text of every statement on the progress file.
const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS lessons(id INTEGER PRIMARY KEY, key BLOB NOT NULL UNIQUE,"
    " path TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE IF NOT EXISTS cards(lesson INTEGER NOT NULL, record INTEGER NOT NULL,"
    " state INTEGER NOT NULL, stability REAL NOT NULL, difficulty REAL NOT NULL,"
    " due INTEGER NOT NULL, last_day INTEGER NOT NULL, first_day INTEGER NOT NULL,"
    " reps INTEGER NOT NULL, lapses INTEGER NOT NULL, PRIMARY KEY(lesson, record)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS cards_due ON cards(lesson, due);"
    "CREATE TABLE IF NOT EXISTS reviews(id INTEGER PRIMARY KEY, lesson INTEGER NOT NULL,"
    " record INTEGER NOT NULL, time_ms INTEGER NOT NULL, day INTEGER NOT NULL,"
    " grade INTEGER NOT NULL, elapsed_days INTEGER NOT NULL, stability REAL NOT NULL,"
    " difficulty REAL NOT NULL, state_before INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS reviews_record ON reviews(lesson, record);"
    "CREATE INDEX IF NOT EXISTS reviews_day ON reviews(lesson, day);"
    "CREATE TABLE IF NOT EXISTS options(name TEXT PRIMARY KEY, value) WITHOUT ROWID;"
    // Records begun on a day, counted without reading the lesson's cards.
    "CREATE INDEX IF NOT EXISTS cards_begun ON cards(lesson, first_day);"
    // Which records have a card, 64 to a row, so the day's queue finds the new records
    // without reading every card. Triggers keep it whoever writes the cards.
    "CREATE TABLE IF NOT EXISTS studied(lesson INTEGER NOT NULL, word INTEGER NOT NULL,"
    " bits INTEGER NOT NULL, PRIMARY KEY(lesson, word)) WITHOUT ROWID;"
    "CREATE TRIGGER IF NOT EXISTS cards_studied AFTER INSERT ON cards BEGIN"
    " INSERT INTO studied VALUES (NEW.lesson, NEW.record >> 6, 1 << (NEW.record & 63))"
    " ON CONFLICT(lesson, word) DO UPDATE SET bits = bits | excluded.bits"
    " WHERE bits & excluded.bits = 0; END;"
    "CREATE TRIGGER IF NOT EXISTS cards_unstudied AFTER DELETE ON cards BEGIN"
    " UPDATE studied SET bits = bits & ~(1 << (OLD.record & 63))"
    " WHERE lesson = OLD.lesson AND word = OLD.record >> 6; END;"
    "CREATE TRIGGER IF NOT EXISTS cards_moved AFTER UPDATE OF lesson, record ON cards BEGIN"
    " UPDATE studied SET bits = bits & ~(1 << (OLD.record & 63))"
    " WHERE lesson = OLD.lesson AND word = OLD.record >> 6;"
    " INSERT INTO studied VALUES (NEW.lesson, NEW.record >> 6, 1 << (NEW.record & 63))"
    " ON CONFLICT(lesson, word) DO UPDATE SET bits = bits | excluded.bits; END;"
    // Every key a lesson has been known by; lessons.key is the first of them.
    "CREATE TABLE IF NOT EXISTS lesson_keys(key BLOB PRIMARY KEY, lesson INTEGER NOT NULL) WITHOUT ROWID;"
    // Each studied record's phrases as last seen, and a digest of the lesson's list when
    // they were last checked: an ID used again for another record is told from an edit.
    "CREATE TABLE IF NOT EXISTS prints(lesson INTEGER NOT NULL, record INTEGER NOT NULL,"
    " phrase1 INTEGER NOT NULL, phrase2 INTEGER NOT NULL, PRIMARY KEY(lesson, record)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS digests(lesson INTEGER PRIMARY KEY, digest INTEGER NOT NULL);"
    // The reviews of a record whose ID now names another record: kept, never replayed.
    "CREATE TABLE IF NOT EXISTS reviews_renewed(id INTEGER PRIMARY KEY, lesson INTEGER NOT NULL,"
    " record INTEGER NOT NULL, time_ms INTEGER NOT NULL, day INTEGER NOT NULL,"
    " grade INTEGER NOT NULL, elapsed_days INTEGER NOT NULL, stability REAL NOT NULL,"
    " difficulty REAL NOT NULL, state_before INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS held(lesson INTEGER NOT NULL, record INTEGER NOT NULL,"
    " until INTEGER NOT NULL, PRIMARY KEY(lesson, record)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS lesson_options(lesson INTEGER NOT NULL, name TEXT NOT NULL, value,"
    " PRIMARY KEY(lesson, name)) WITHOUT ROWID;";
// Files from before lesson_keys: each lesson keeps the key it had.
const char *const kCopyKeys = "INSERT OR IGNORE INTO lesson_keys SELECT key, id FROM lessons;";
// Counts all tables and, by summing boolean comparisons, how many bear one of the store's four
// core names. refuseForeign reads both columns.
const char *const kOurTables =
    "SELECT count(*), sum(name IN ('lessons', 'cards', 'reviews', 'options')) FROM sqlite_master"
    " WHERE type = 'table'";
// A file written before the studied table existed: its cards fill it once. A record's
// bit is distinct within its word, so the sum is the union.
const char *const kFillStudied =
    "INSERT INTO studied SELECT lesson, record >> 6, sum(1 << (record & 63)) FROM cards"
    " GROUP BY lesson, record >> 6;";
// Used through hasTable, so a read-only file made before a table existed is read without it.
const char *const kHasTable = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?";
// Finds a lesson by any key it has been known by.
const char *const kFindLesson = "SELECT lesson FROM lesson_keys WHERE key = ?";
// The lookup used instead on read-only files that lack lesson_keys.
const char *const kFindLessonOld = "SELECT id FROM lessons WHERE key = ?";
const char *const kAddLesson = "INSERT INTO lessons(key, path) VALUES (?, ?)";
// OR IGNORE means a key already mapped keeps its first lesson, so a later claim never moves it.
const char *const kAddKey = "INSERT OR IGNORE INTO lesson_keys(key, lesson) VALUES (?, ?)";
// The lesson list's digest as of the last check, compared in openLesson.
const char *const kDigest = "SELECT digest FROM digests WHERE lesson = ?";
// One digest per lesson; a new one replaces the old.
const char *const kSaveDigest = "INSERT OR REPLACE INTO digests(lesson, digest) VALUES (?, ?)";
// All lessons' prints, ordered by lesson, for findByRecords to tally.
const char *const kAllPrints = "SELECT lesson, record, phrase1, phrase2 FROM prints ORDER BY lesson";
const char *const kPrints = "SELECT record, phrase1, phrase2 FROM prints WHERE lesson = ?";
// Used by renewChanged for edited, renewed and print-less records.
const char *const kSavePrint = "INSERT OR REPLACE INTO prints(lesson, record, phrase1, phrase2) VALUES (?, ?, ?, ?)";
// A grade's print, usually the one the file holds already: then no page is written.
const char *const kGradePrint =
    "INSERT INTO prints(lesson, record, phrase1, phrase2) VALUES (?, ?, ?, ?) ON CONFLICT(lesson, record)"
    " DO UPDATE SET phrase1 = excluded.phrase1, phrase2 = excluded.phrase2"
    " WHERE phrase1 <> excluded.phrase1 OR phrase2 <> excluded.phrase2";
// Two statements, so they run through exec after renewChanged writes the numbers into the text in
// place of ?1 and ?2. The copy precedes the delete, so no review is lost.
const char *const kRenewReviews =
    "INSERT INTO reviews_renewed SELECT * FROM reviews WHERE lesson = ?1 AND record = ?2;"
    "DELETE FROM reviews WHERE lesson = ?1 AND record = ?2;";
// Deleting the card fires cards_unstudied, which clears the record's studied bit. undoGrade also
// uses this to drop a card that a first grade created.
const char *const kRenewCard = "DELETE FROM cards WHERE lesson = ?1 AND record = ?2";
const char *const kRenewHeld = "DELETE FROM held WHERE lesson = ?1 AND record = ?2";
// Counts distinct records graded today that already had a card before the grade (state_before not
// 0). It leaves out records whose card began today, since those count against the new limit
// instead. A record graded twice today counts once.
const char *const kReviewedToday =
    "SELECT count(DISTINCT record) FROM reviews WHERE lesson = ?1 AND day = ?2 AND state_before <> 0"
    " AND record NOT IN (SELECT record FROM cards WHERE lesson = ?1 AND first_day = ?2)";
// Returns only holds ending after today: a hold until today + 1 hides the record today and lets it
// back tomorrow. Rows are sorted by record, as isHeld's binary search needs.
const char *const kHeld = "SELECT record, until FROM held WHERE lesson = ? AND until > ? ORDER BY record";
// A new hold on the same record replaces its end day.
const char *const kHold = "INSERT OR REPLACE INTO held(lesson, record, until) VALUES (?, ?, ?)";
// Releasing a record that is not held deletes nothing and still succeeds.
const char *const kRelease = "DELETE FROM held WHERE lesson = ? AND record = ?";
// The lesson and record must match as well, so an ID of another record's review deletes nothing.
const char *const kUndoReview = "DELETE FROM reviews WHERE id = ? AND lesson = ? AND record = ?";
// Reads columns in the order cardOf expects.
const char *const kCards =
    "SELECT record, state, stability, difficulty, due, last_day, first_day, reps, lapses"
    " FROM cards WHERE lesson = ?";
const char *const kCard =
    "SELECT record, state, stability, difficulty, due, last_day, first_day, reps, lapses"
    " FROM cards WHERE lesson = ? AND record = ?";
// Ordered by due day, the order that appendDue's grouping by day relies on.
const char *const kDueRows =
    "SELECT record, due FROM cards WHERE lesson = ? AND due <= ? ORDER BY due";
// Skips words whose bits the delete triggers have cleared to zero.
const char *const kStudied = "SELECT word, bits FROM studied WHERE lesson = ? AND bits <> 0 ORDER BY word";
// The same read on a file opened read-only before the studied table was there.
const char *const kStudiedFromCards =
    "SELECT record >> 6, sum(1 << (record & 63)) FROM cards WHERE lesson = ? GROUP BY 1 ORDER BY 1";
// Counts cards begun on the given day, served by the cards_begun index.
const char *const kBegun = "SELECT count(*) FROM cards WHERE lesson = ? AND first_day = ?";
// A card's first day is written with the card and stays; an update leaves it, and so
// its index entry, alone.
const char *const kSaveCard =
    "INSERT INTO cards(lesson, record, state, stability, difficulty, due, last_day,"
    " first_day, reps, lapses) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
    " ON CONFLICT(lesson, record) DO UPDATE SET state = excluded.state,"
    " stability = excluded.stability, difficulty = excluded.difficulty, due = excluded.due,"
    " last_day = excluded.last_day, reps = excluded.reps, lapses = excluded.lapses";
// state_before keeps the card's state before the grade, which kReviewedToday and kRemembered
// filter on.
const char *const kAddReview =
    "INSERT INTO reviews(lesson, record, time_ms, day, grade, elapsed_days, stability,"
    " difficulty, state_before) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
// A negative record reads the whole lesson; rows come in insertion order.
const char *const kHistory =
    "SELECT record, time_ms, day, grade, elapsed_days, stability, difficulty, state_before"
    " FROM reviews WHERE lesson = ? AND (?2 < 0 OR record = ?2) ORDER BY id";
// Per day it counts the reviews of records that already had a card, given at least a day after the
// previous review, and how many of those were graded 2 or higher. Same-day relearning is left out.
const char *const kRemembered =
    "SELECT day, count(*), sum(grade >= 2) FROM reviews"
    " WHERE lesson = ? AND day BETWEEN ? AND ? AND state_before <> 0 AND elapsed_days >= 1"
    " GROUP BY day ORDER BY day";
const char *const kOptions = "SELECT name, value FROM options";
const char *const kLessonOptions = "SELECT name, value FROM lesson_options WHERE lesson = ?";
// One value per lesson and name; a new value replaces the old.
const char *const kSaveLessonOption = "INSERT OR REPLACE INTO lesson_options(lesson, name, value) VALUES (?, ?, ?)";
// One global value per name; a new value replaces the old.
const char *const kSaveOption = "INSERT OR REPLACE INTO options(name, value) VALUES (?, ?)";

// A name made or moved in folder that may not survive a power cut is a failure like
// any write's: said, never passed over.
void syncFolder(const QString &folder, const QString &what)
{
    // The platform's failure text is carried into the message.
    platform::DurableError e;
    if (!platform::syncFolder(folder, &e))
        throw StoreError(what + QStringLiteral(" Sprawdź miejsce na dysku i prawa zapisu, potem spróbuj jeszcze raz. (")
                         + platform::durableFailureText(e) + QStringLiteral(")"));
}

StoreError::Kind kindOf(int code)
{
    // The low byte of an extended code is its primary result code, so extended codes fall under
    // their primary kind.
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return StoreError::Kind::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StoreError::Kind::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return StoreError::Kind::ReadOnly;
    default:
        return StoreError::Kind::Other;
    }
}

// A wait for a lock another program holds: long enough for a grade of another Orlik,
// short enough that the learner is told at once.
constexpr int kBusyWaitMs = 1500;

// Resets a cached statement and clears its bindings when the scope ends, including when fail
// throws. The next use then starts fresh, and no SQLITE_STATIC binding outlives the buffer it
// points to.
class Reset {
public:
    explicit Reset(sqlite3_stmt *st) : FSt(st) {}
    ~Reset()
    {
        sqlite3_reset(FSt);
        sqlite3_clear_bindings(FSt);
    }

private:
    sqlite3_stmt *FSt;
};

// Reads columns in the order kCards and kCard select them. State 1 maps to Learning, 2 to Review,
// and anything else to New.
Card cardOf(sqlite3_stmt *st)
{
    Card c;
    c.record = sqlite3_column_int64(st, 0);
    const int state = sqlite3_column_int(st, 1);
    c.state = state == 1 ? CardState::Learning : state == 2 ? CardState::Review : CardState::New;
    c.stability = sqlite3_column_double(st, 2);
    c.difficulty = sqlite3_column_double(st, 3);
    c.due = sqlite3_column_int(st, 4);
    c.lastDay = sqlite3_column_int(st, 5);
    c.firstDay = sqlite3_column_int(st, 6);
    c.reps = sqlite3_column_int(st, 7);
    c.lapses = sqlite3_column_int(st, 8);
    return c;
}

} // namespace

LessonKey lessonKey(const std::optional<lesson::IdentityRow> &identity, const QString &lessonPath)
{
    LessonKey k;
    // The first of the lesson's keys is the one stored; byPath marks a key made from the path.
    k.bytes = lessonKeys(identity, lessonPath).front();
    k.byPath = isPathKey(k.bytes);
    return k;
}

QString defaultStorePath()
{
    // Reads XDG_DATA_HOME; when it is unset, empty or relative, ~/.local/share is used instead.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative value is not a place the user chose: the default applies.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir(base).filePath(QStringLiteral("orlik/postepy.db"));
}

// Statements kept for the life of the store, each null until its first use prepares it.
struct ProgressStore::Statements {
    sqlite3_stmt *dueRows = nullptr, *studied = nullptr, *begun = nullptr, *reviewedToday = nullptr,
                 *heldRows = nullptr;
    sqlite3_stmt *findLesson = nullptr, *addLesson = nullptr, *addKey = nullptr, *cards = nullptr,
                 *card = nullptr, *saveCard = nullptr, *addReview = nullptr, *savePrint = nullptr,
                 *history = nullptr, *remembered = nullptr, *begin = nullptr, *commit = nullptr,
                 *rollback = nullptr, *gradePrint = nullptr;
    // Lists every slot, null ones included. The destructor finalizes them all, and finalizing a
    // null statement does nothing.
    std::vector<sqlite3_stmt *> all() const
    {
        return {dueRows, studied, begun,     reviewedToday, heldRows, findLesson, addLesson,
                addKey,  cards,   card,      saveCard,      addReview, savePrint, history,
                remembered, begin, commit, rollback, gradePrint};
    }
};

namespace {

// The read-only way in: no journal files are made, unless a writer's log is there to
// be read (immutable then would miss its grades).
QByteArray readOnlyUri(const QString &path, bool immutable)
{
    // Builds an absolute file URI, percent-encoded by QUrl, with mode=ro. immutable=1 makes SQLite
    // take no locks and ignore any log.
    QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?mode=ro";
    if (immutable)
        uri += "&immutable=1";
    return uri;
}

} // namespace

ProgressStore::ProgressStore(const QString &path, Mode mode)
    : FPath(path), FReadOnly(mode == Mode::ReadOnly), FSt(std::make_unique<Statements>())
{
    // Existence is checked before opening, because a writable open creates the file.
    const QFileInfo info(path);
    const bool existed = info.exists();
    // A read-only open never creates, so an absent file is an error.
    if (FReadOnly && !existed)
        throw StoreError(QStringLiteral("Nie ma jeszcze pliku postępów „%1”.").arg(path));
    // A file marked read-only stays so, whoever runs the program (root writes anyway).
    const bool markedReadOnly =
        !(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    // A writable open of an existing file that cannot be written is refused before SQLite touches
    // it, with kind ReadOnly. A new file is not checked here.
    if (!FReadOnly && existed && (!info.isWritable() || markedReadOnly))
        throw StoreError(QStringLiteral("Pliku postępów „%1” nie można zmieniać (tylko do odczytu): "
                                        "oceny nie zostaną zapisane.")
                             .arg(path),
                         StoreError::Kind::ReadOnly);
    // A new file's folders are made first, durably, so only the file's own folder entry needs
    // syncing later.
    if (!FReadOnly && !existed && !platform::makeFoldersDurably(info.absolutePath()))
        throw StoreError(QStringLiteral("Nie można utworzyć folderu „%1” na plik postępów. "
                                        "Sprawdź prawa zapisu w tym miejscu.")
                             .arg(info.absolutePath()),
                         StoreError::Kind::ReadOnly);
    // A failed open leaves no connection behind.
    try {
        // The destructor does not run when the constructor throws, so the connection is closed
        // here; closing a null handle does nothing.
        openFile(existed);
    } catch (...) {
        sqlite3_close(FDb);
        FDb = nullptr;
        throw;
    }
}

void ProgressStore::openFile(bool existed)
{
    const QFileInfo info(FPath);
    if (FReadOnly) {
        // A -wal file beside the database means a writer may have grades in its log, so immutable
        // is dropped in order to read them.
        const bool journal = QFileInfo::exists(FPath + QStringLiteral("-wal"));
        if (sqlite3_open_v2(readOnlyUri(FPath, !journal).constData(), &FDb,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK)
            fail(QStringLiteral("Nie można otworzyć pliku postępów „%1”.").arg(FPath));
        sqlite3_busy_timeout(FDb, kBusyWaitMs);
        // The probe shows whether the log can be read. Any failure other than damage reopens the
        // file immutable, reading the main file alone. Damage keeps this connection, so the next
        // step reports it.
        if (journal && sqlite3_exec(FDb, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK
            && kindOf(sqlite3_errcode(FDb)) != StoreError::Kind::Damaged) {
            // A writer's log on a medium that cannot be written: read what is in the file.
            sqlite3_close(FDb);
            FDb = nullptr;
            if (sqlite3_open_v2(readOnlyUri(FPath, true).constData(), &FDb,
                                SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
                != SQLITE_OK)
                fail(QStringLiteral("Nie można otworzyć pliku postępów „%1”.").arg(FPath));
        }
        // A read-only open writes nothing, so it ends after the foreign check.
        refuseForeign();
        return;
    }
    // encodeName gives the path in the local file system's encoding.
    if (sqlite3_open_v2(QFile::encodeName(FPath).constData(), &FDb,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
        fail(QStringLiteral("Nie można otworzyć pliku postępów „%1”.").arg(FPath));
    sqlite3_busy_timeout(FDb, kBusyWaitMs);
    // Before anything is written: another program's file stays as it is.
    refuseForeign();
    // WAL is set only after the foreign check, because changing the journal mode writes to the
    // file.
    if (sqlite3_exec(FDb, "PRAGMA journal_mode = WAL;", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Nie można otworzyć pliku postępów „%1”.").arg(FPath));
    // FULL in WAL mode: the commit of a grade waits until the log is on the disk.
    exec("PRAGMA synchronous = FULL;");
    // Creates or completes the schema in one transaction, including the one-time key migration.
    createSchema();
    // The folders it was made in were synced as they were made.
    if (!existed)
        syncFolder(info.absolutePath(),
                   QStringLiteral("Nie można utrwalić na dysku nowego pliku postępów „%1”.").arg(FPath));
}

void ProgressStore::limitCache(int kib)
{
    // Only memory is at stake: a file that refuses it is read all the same.
    sqlite3_exec(FDb, ("PRAGMA cache_size = -" + std::to_string(kib)).c_str(), nullptr, nullptr, nullptr);
}

void ProgressStore::refuseForeign()
{
    // Runs on both kinds of open, before anything is written. The statement is finalized before
    // any failure is thrown.
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(FDb, kOurTables, -1, &st, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
    const int rc = sqlite3_step(st);
    const int tables = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    const int ours = rc == SQLITE_ROW ? sqlite3_column_int(st, 1) : 0;
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW)
        fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
    // A file with tables but none of the store's core names is foreign. A new, empty file has no
    // tables and passes.
    if (tables > 0 && ours == 0)
        throw StoreError(QStringLiteral("Plik „%1” jest bazą innego programu, nie plikiem postępów nauki, "
                                        "i nie został zmieniony. Przenieś go w inne miejsce, a Orlik "
                                        "założy nowy plik postępów.")
                             .arg(FPath),
                         StoreError::Kind::Foreign);
}

ProgressStore::~ProgressStore()
{
    // Statements are finalized before the connection closes.
    for (sqlite3_stmt *st : FSt->all())
        sqlite3_finalize(st);
    sqlite3_close(FDb);
}

void ProgressStore::fail(const QString &what) const
{
    // No connection means the open itself failed for lack of memory.
    const int code = FDb ? sqlite3_extended_errcode(FDb) : SQLITE_NOMEM;
    const QString sqlite = QStringLiteral(" (") + QString::fromUtf8(FDb ? sqlite3_errmsg(FDb) : "out of memory")
                           + QStringLiteral(")");
    const StoreError::Kind kind = kindOf(code);
    // For damage, a busy file or a read-only one, the message is fixed by kind and what is not
    // used; other errors keep what. Every branch throws.
    switch (kind) {
    case StoreError::Kind::Damaged:
        throw StoreError(QStringLiteral("Plik postępów „%1” jest uszkodzony. Można odłożyć go pod inną nazwą "
                                        "(zostanie zachowany) i zacząć nowy plik postępów.")
                                 .arg(FPath)
                             + sqlite,
                         kind);
    case StoreError::Kind::Busy:
        throw StoreError(QStringLiteral("Plik postępów „%1” jest teraz używany przez inny program. Zamknij "
                                        "ten program (np. drugie okno Orlika) i spróbuj jeszcze raz.")
                                 .arg(FPath)
                             + sqlite,
                         kind);
    case StoreError::Kind::ReadOnly:
        throw StoreError(QStringLiteral("Pliku postępów „%1” nie można zmieniać (tylko do odczytu): "
                                        "oceny nie zostaną zapisane.")
                                 .arg(FPath)
                             + sqlite,
                         kind);
    default:
        throw StoreError(what + QStringLiteral(" Postęp nauki nie został zapisany ani zmieniony; sprawdź "
                                               "miejsce na dysku i prawa zapisu, potem spróbuj jeszcze raz.")
                             + sqlite,
                         kind);
    }
}

void ProgressStore::exec(const char *sql)
{
    // Runs SQL text once, without preparing it, and throws on failure.
    if (sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Błąd pliku postępów „%1”.").arg(FPath));
}

bool ProgressStore::hasTable(const char *name)
{
    // Returns whether sqlite_master lists a table of this name. Any step result other than a row
    // or done is a read failure.
    sqlite3_stmt *st = prepare(kHasTable);
    sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
    return rc == SQLITE_ROW;
}

template <typename Work> void ProgressStore::transaction(const QString &what, Work work)
{
    // Writes are refused up front on a read-only store, before any SQL runs.
    if (FReadOnly)
        throw StoreError(QStringLiteral("Plik postępów otwarto tylko do odczytu."), StoreError::Kind::ReadOnly);
    // step turns a statement text into an action that runs it and throws with what on failure.
    const auto step = [&](const char *sql) {
        return [this, &what, sql] {
            if (sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
                fail(what);
        };
    };
    // BEGIN IMMEDIATE takes the write lock at the start, so a busy file fails there, after the
    // busy wait, rather than partway through the work.
    lesson::inTransaction(step("BEGIN IMMEDIATE;"), step("COMMIT;"), [this] { rollback(); }, work);
}

void ProgressStore::rollback()
{
    // SQLite may have ended the transaction itself (a full disk): then there is none.
    if (!sqlite3_get_autocommit(FDb))
        sqlite3_exec(FDb, "ROLLBACK;", nullptr, nullptr, nullptr);
}

namespace {

// The key by identity that a key by the identity row's bytes stands for: files written
// before lessons were known by their decoded identity learn it once.
std::optional<std::string> identityKeyOfRowKey(const std::string &rowKey)
{
    // Splits the key on NUL bytes, keeping empty parts. Exactly five parts with "autor" first form
    // an identity row from the other four.
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= rowKey.size(); ++i)
        if (i == rowKey.size() || rowKey[i] == '\0') {
            parts.push_back(rowKey.substr(from, i - from));
            from = i + 1;
        }
    if (parts.size() != 5 || parts[0] != "autor")
        return std::nullopt;
    lesson::IdentityRow row{parts[1], parts[2], parts[3], parts[4]};
    // Passes an empty path, because only the identity row matters here.
    const std::vector<std::string> keys = lessonKeys(row, QString());
    if (keys.size() < 3)   // no decodable author code
        return std::nullopt;
    // Returns the same first key that lessonKey stores.
    return keys.front();
}

} // namespace

namespace {

// Whether the file holds every table, index and trigger kSchema creates, each of its
// kind: then kSchema would change nothing, and asking costs far less than parsing it.
bool hasWholeSchema(sqlite3 *db)
{
    // Built once. For each " IF NOT EXISTS " in kSchema it takes the kind word before the mark,
    // lowercased to match sqlite_master's type, and the name after it, up to a space or '('. For
    // example, "CREATE TABLE IF NOT EXISTS lessons(id" gives "table lessons".
    static const std::vector<std::string> wanted = [] {
        const std::string_view schema = kSchema, mark = " IF NOT EXISTS ";
        std::vector<std::string> objects;
        for (std::size_t at = schema.find(mark); at != std::string_view::npos; at = schema.find(mark, at)) {
            // Searching back from the character just before the mark finds the space that precedes
            // the kind word.
            const std::size_t kind = schema.rfind(' ', at - 1) + 1;
            std::string object(schema.substr(kind, at - kind));
            std::transform(object.begin(), object.end(), object.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            at += mark.size();
            objects.push_back(object + ' ' + std::string(schema.substr(at, schema.find_first_of(" (", at) - at)));
        }
        std::sort(objects.begin(), objects.end());
        return objects;
    }();
    sqlite3_stmt *st = nullptr;
    // A failed read answers false, so kSchema runs anyway.
    if (sqlite3_prepare_v2(db, "SELECT type || ' ' || name FROM sqlite_master", -1, &st, nullptr) != SQLITE_OK)
        return false;
    std::vector<std::string> present;
    while (sqlite3_step(st) == SQLITE_ROW)
        if (const unsigned char *text = sqlite3_column_text(st, 0))
            present.emplace_back(reinterpret_cast<const char *>(text));
    sqlite3_finalize(st);
    std::sort(present.begin(), present.end());
    // Both lists are sorted, so includes tells whether every wanted object is present; extra
    // objects are allowed.
    return std::includes(present.begin(), present.end(), wanted.begin(), wanted.end());
}

} // namespace

void ProgressStore::createSchema()
{
    transaction(QStringLiteral("Nie można przygotować pliku postępów „%1”.").arg(FPath), [this] {
        // Asked before kSchema runs, because kSchema creates the studied table empty.
        const bool fillStudied = !hasTable("studied");
        // kCopyKeys runs on every writable open, and OR IGNORE makes repeats change nothing.
        if ((!hasWholeSchema(FDb) && sqlite3_exec(FDb, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
            || (fillStudied && sqlite3_exec(FDb, kFillStudied, nullptr, nullptr, nullptr) != SQLITE_OK)
            || sqlite3_exec(FDb, kCopyKeys, nullptr, nullptr, nullptr) != SQLITE_OK) {
            fail(QStringLiteral("Nie można przygotować pliku postępów „%1”.").arg(FPath));
        }
        // Once: lessons known by their identity row's bytes learn their decoded identity,
        // the lesson with the most reviews first when several stand for the same one.
        sqlite3_stmt *version = prepare("PRAGMA user_version");
        // user_version 2 marks the migration as done. A file below 2 runs it once, inside this
        // same transaction.
        const int v = sqlite3_step(version) == SQLITE_ROW ? sqlite3_column_int(version, 0) : 0;
        sqlite3_finalize(version);
        if (v >= 2)
            return;
        // Most-reviewed lessons come first. kAddKey keeps the first claim of a key, so when
        // several lessons share one identity, the most-reviewed one wins.
        sqlite3_stmt *old = prepare("SELECT l.key, l.id FROM lessons l ORDER BY"
                                    " (SELECT count(*) FROM reviews r WHERE r.lesson = l.id) DESC, l.id");
        std::vector<std::pair<std::string, std::int64_t>> learned;
        while (sqlite3_step(old) == SQLITE_ROW) {
            const std::string key(static_cast<const char *>(sqlite3_column_blob(old, 0)),
                                  std::size_t(sqlite3_column_bytes(old, 0)));
            if (const auto id = identityKeyOfRowKey(key))
                learned.emplace_back(*id, sqlite3_column_int64(old, 1));
        }
        sqlite3_finalize(old);
        for (const auto &[key, lesson] : learned)
            learnKeys(lesson, {key});
        exec("PRAGMA user_version = 2;");
    });
}

sqlite3_stmt *ProgressStore::prepare(const char *sql)
{
    sqlite3_stmt *st = nullptr;
    // PERSISTENT tells SQLite the statement will be kept and reused. Callers that use a statement
    // once finalize it themselves.
    if (sqlite3_prepare_v3(FDb, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Błąd pliku postępów „%1”.").arg(FPath));
    return st;
}

std::int64_t ProgressStore::findByKeys(const std::vector<std::string> &keys, std::size_t *matched)
{
    // Chosen on first use and then kept. A read-only file without lesson_keys looks in lessons
    // instead.
    if (!FSt->findLesson)
        FSt->findLesson = prepare(FReadOnly && !hasTable("lesson_keys") ? kFindLessonOld : kFindLesson);
    // Keys are tried in the given order, and the first one that finds a lesson decides.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string &key = keys[i];
        Reset r(FSt->findLesson);
        // SQLITE_STATIC is used because the key outlives the step and Reset clears the binding.
        sqlite3_bind_blob(FSt->findLesson, 1, key.data(), int(key.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(FSt->findLesson);
        // matched ends as the index of the key that matched, or of the last key tried when none
        // matched. It stays as passed when keys is empty.
        if (matched)
            *matched = i;
        if (rc == SQLITE_ROW)
            return sqlite3_column_int64(FSt->findLesson, 0);
        if (rc != SQLITE_DONE)
            fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
    }
    // 0 is the answer for no lesson.
    return 0;
}

void ProgressStore::learnKeys(std::int64_t lessonId, const std::vector<std::string> &keys)
{
    // Adds each key for this lesson. A key already known, to this lesson or another, steps to done
    // and is not an error.
    if (!FSt->addKey)
        FSt->addKey = prepare(kAddKey);
    for (const std::string &key : keys) {
        Reset r(FSt->addKey);
        sqlite3_bind_blob(FSt->addKey, 1, key.data(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_int64(FSt->addKey, 2, lessonId);
        if (sqlite3_step(FSt->addKey) != SQLITE_DONE)
            fail(QStringLiteral("Nie można zapisać lekcji w pliku postępów „%1”.").arg(FPath));
    }
}

std::int64_t ProgressStore::lessonId(const LessonKey &key, bool create)
{
    // A lesson that is found needs no write, even on a read-only store.
    if (const std::int64_t id = findByKeys({key.bytes}))
        return id;
    if (!create || FReadOnly)
        return 0;
    std::int64_t id = 0;
    // The lesson row and its key are written in one transaction, so a lesson never exists without
    // the key that finds it.
    transaction(QStringLiteral("Nie można zapisać lekcji w pliku postępów „%1”.").arg(FPath), [&] {
        if (!FSt->addLesson)
            FSt->addLesson = prepare(kAddLesson);
        Reset r(FSt->addLesson);
        sqlite3_bind_blob(FSt->addLesson, 1, key.bytes.data(), int(key.bytes.size()), SQLITE_STATIC);
        // A path key stores its path without the key's first five bytes; any other key stores an
        // empty path.
        const std::string path = key.byPath ? key.bytes.substr(5) : std::string();
        sqlite3_bind_text(FSt->addLesson, 2, path.c_str(), int(path.size()), SQLITE_STATIC);
        if (sqlite3_step(FSt->addLesson) != SQLITE_DONE)
            fail(QStringLiteral("Nie można zapisać lekcji w pliku postępów „%1”.").arg(FPath));
        // Read right after the insert, before learnKeys inserts again.
        id = sqlite3_last_insert_rowid(FDb);
        learnKeys(id, {key.bytes});
    });
    return id;
}

namespace {

using PrintMap = std::unordered_map<std::int64_t, RecordPrint>;

PrintMap byRecord(const std::vector<RecordPrint> &prints)
{
    // Keyed by record; for a repeated record the first print stays.
    PrintMap m;
    m.reserve(prints.size());
    for (const RecordPrint &p : prints)
        m.emplace(p.record, p);
    return m;
}

RecordPrint printOf(sqlite3_stmt *st, int first)
{
    // The phrases are stored as int64 and read back with the same 64-bit pattern.
    return {sqlite3_column_int64(st, first), std::uint64_t(sqlite3_column_int64(st, first + 1)),
            std::uint64_t(sqlite3_column_int64(st, first + 2))};
}

} // namespace

std::int64_t ProgressStore::findByRecords(const std::vector<RecordPrint> &prints)
{
    // With no prints, or on a file without the prints table, nothing can be matched.
    if (prints.empty() || !hasTable("prints"))
        return 0;
    const PrintMap now = byRecord(prints);
    struct Tally {
        int seen = 0, same = 0;
    };
    std::map<std::int64_t, Tally> tallies;
    sqlite3_stmt *st = prepare(kAllPrints);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // seen counts a lesson's stored prints; same counts those whose record ID is in the lesson
        // now and names the same record.
        Tally &t = tallies[sqlite3_column_int64(st, 0)];
        ++t.seen;
        const auto it = now.find(sqlite3_column_int64(st, 1));
        if (it != now.end() && samePrintedRecord(it->second, printOf(st, 1)))
            ++t.same;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
    // The lesson whose studied records this one holds, at least half of them.
    std::int64_t best = 0;
    int bestSame = 0;
    for (const auto &[lesson, t] : tallies)
        if (t.same > bestSame && t.same * 2 >= t.seen) {
            best = lesson;
            bestSame = t.same;
        }
    return best;
}

std::vector<std::int64_t> ProgressStore::renewChanged(std::int64_t lessonId, const std::vector<RecordPrint> &prints)
{
    // Compares the stored prints with the records as they are now. It returns the sorted IDs that
    // now name another record and, on a writable store, gives those records a fresh start and
    // brings the stored prints up to date.
    const PrintMap now = byRecord(prints);
    std::vector<std::int64_t> renewed;
    std::vector<RecordPrint> update;
    PrintMap known;
    if (hasTable("prints")) {
        sqlite3_stmt *st = prepare(kPrints);
        sqlite3_bind_int64(st, 1, lessonId);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const RecordPrint was = printOf(st, 0);
            known.emplace(was.record, was);
            const auto it = now.find(was.record);
            if (it == now.end())
                continue;   // deleted: its history stays for when it comes back
            // Another record under the same ID is renewed; the same record with changed phrases
            // only has its print updated.
            if (!samePrintedRecord(was, it->second))
                renewed.push_back(was.record);
            else if (was.phrase1 != it->second.phrase1 || was.phrase2 != it->second.phrase2)
                update.push_back(it->second);   // edited: follow the edit
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
    }
    // Cards from before prints were kept take the record as it is now.
    for (const Card &c : cards(lessonId))
        if (!known.count(c.record))
            if (const auto it = now.find(c.record); it != now.end())
                update.push_back(it->second);
    // Sorted for isRenewed's binary search.
    std::sort(renewed.begin(), renewed.end());
    // A read-only store only reports the renewed records. openLesson keeps the list so that every
    // read hides their cards.
    if (FReadOnly)
        return renewed;
    if (!FSt->savePrint)
        FSt->savePrint = prepare(kSavePrint);
    // Deletes the card and hold and moves the reviews, so the record starts over as new. The
    // caller's transaction makes this all or nothing.
    for (std::int64_t record : renewed) {
        for (const char *sql : {kRenewCard, kRenewHeld}) {
            sqlite3_stmt *st = prepare(sql);
            sqlite3_bind_int64(st, 1, lessonId);
            sqlite3_bind_int64(st, 2, record);
            const int rc = sqlite3_step(st);
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE)
                fail(QStringLiteral("Nie można zapisać pliku postępów „%1”.").arg(FPath));
        }
        // ?1 is replaced before ?2. The lesson number's digits contain no '?', so the second
        // replace sees only its own mark.
        const std::string move = QString::fromLatin1(kRenewReviews)
                                     .replace(QStringLiteral("?1"), QString::number(lessonId))
                                     .replace(QStringLiteral("?2"), QString::number(record))
                                     .toStdString();
        exec(move.c_str());
        // at cannot throw here, because every renewed record was found in now.
        update.push_back(now.at(record));
    }
    // Edited, renewed and print-less records all get their print as it is now.
    for (const RecordPrint &p : update) {
        Reset r(FSt->savePrint);
        sqlite3_bind_int64(FSt->savePrint, 1, lessonId);
        sqlite3_bind_int64(FSt->savePrint, 2, p.record);
        sqlite3_bind_int64(FSt->savePrint, 3, std::int64_t(p.phrase1));
        sqlite3_bind_int64(FSt->savePrint, 4, std::int64_t(p.phrase2));
        if (sqlite3_step(FSt->savePrint) != SQLITE_DONE)
            fail(QStringLiteral("Nie można zapisać pliku postępów „%1”.").arg(FPath));
    }
    return renewed;
}

OpenedLesson ProgressStore::openLesson(const LessonLookup &lookup, bool create)
{
    OpenedLesson opened;
    std::optional<std::vector<RecordPrint>> prints;
    // The prints are requested at most once, and only when a step needs them.
    auto printsNow = [&]() -> const std::vector<RecordPrint> & {
        if (!prints)
            prints = lookup.prints ? lookup.prints() : std::vector<RecordPrint>();
        return *prints;
    };
    std::size_t matched = 0;
    // matched tells later whether the lesson was found by a key after the first.
    opened.id = findByKeys(lookup.keys, &matched);
    std::optional<std::uint64_t> digest;
    // Files without a digests table leave digest empty, so the lesson counts as changed.
    if (opened.id && hasTable("digests")) {
        sqlite3_stmt *st = prepare(kDigest);
        sqlite3_bind_int64(st, 1, opened.id);
        if (sqlite3_step(st) == SQLITE_ROW)
            digest = std::uint64_t(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
    }
    // An equal digest means the list is as it was last checked, so the prints are not read at all.
    const bool unchanged = digest && *digest == lookup.digest;
    // A read-only file that was never migrated may know the lesson only by its row-key form.
    if (!opened.id && FReadOnly)
        opened.id = findByOldIdentity(lookup.keys);
    // As a last resort, takes the lesson whose stored prints mostly match these records.
    if (!opened.id)
        opened.id = findByRecords(printsNow());
    // An id of 0 here means not found and not to be made.
    if (!opened.id && (!create || FReadOnly))
        return opened;
    // unchanged implies a key match, because the digest is read only then. A match on a later key
    // than the first teaches the lesson every key, so the first key finds it next time.
    if (unchanged) {
        // Known by its strongest key: nothing to learn, nothing to write.
        if (!FReadOnly && matched > 0)
            transaction(QStringLiteral("Nie można zapisać lekcji w pliku postępów „%1”.").arg(FPath),
                        [&] { learnKeys(opened.id, lookup.keys); });
        return opened;
    }
    // On a read-only store the renewed records are kept in FRenewed and hidden by every read, with
    // nothing written.
    if (FReadOnly) {
        opened.renewed = FRenewed = renewChanged(opened.id, printsNow());
        return opened;
    }
    transaction(QStringLiteral("Nie można zapisać lekcji w pliku postępów „%1”.").arg(FPath), [&] {
        // A new lesson takes the first key, with its path stored as lessonId does.
        if (!opened.id) {
            if (!FSt->addLesson)
                FSt->addLesson = prepare(kAddLesson);
            Reset r(FSt->addLesson);
            const std::string &key = lookup.keys.front();
            sqlite3_bind_blob(FSt->addLesson, 1, key.data(), int(key.size()), SQLITE_STATIC);
            const std::string path = isPathKey(key) ? key.substr(5) : std::string();
            sqlite3_bind_text(FSt->addLesson, 2, path.c_str(), int(path.size()), SQLITE_STATIC);
            if (sqlite3_step(FSt->addLesson) != SQLITE_DONE)
                fail(QStringLiteral("Nie można zapisać lekcji w pliku postępów „%1”.").arg(FPath));
            opened.id = sqlite3_last_insert_rowid(FDb);
        } else {
            // A known lesson, found by key or by prints, is brought up to date with the current
            // list.
            opened.renewed = renewChanged(opened.id, printsNow());
        }
        // Every key is learnt, so a lesson found by prints is found by key next time.
        learnKeys(opened.id, lookup.keys);
        // The digest is saved last, in the same transaction, so it marks the prints as checked
        // only when everything else commits too.
        sqlite3_stmt *st = prepare(kSaveDigest);
        sqlite3_bind_int64(st, 1, opened.id);
        sqlite3_bind_int64(st, 2, std::int64_t(lookup.digest));
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            fail(QStringLiteral("Nie można zapisać lekcji w pliku postępów „%1”.").arg(FPath));
    });
    return opened;
}

std::int64_t ProgressStore::findByOldIdentity(const std::vector<std::string> &keys)
{
    // A file not opened for writing since lessons were known by their decoded identity:
    // its lessons' keys are decoded here, as the first writable open does once.
    sqlite3_stmt *st = prepare("SELECT key, id FROM lessons ORDER BY"
                               " (SELECT count(*) FROM reviews r WHERE r.lesson = lessons.id) DESC, id");
    std::int64_t found = 0;
    // Uses the same order as createSchema's migration, so a read-only open picks the lesson a
    // writable one would. The first lesson whose decoded key matches any of keys wins.
    while (!found && sqlite3_step(st) == SQLITE_ROW) {
        const std::string key(static_cast<const char *>(sqlite3_column_blob(st, 0)), std::size_t(sqlite3_column_bytes(st, 0)));
        if (const auto id = identityKeyOfRowKey(key); id && std::find(keys.begin(), keys.end(), *id) != keys.end())
            found = sqlite3_column_int64(st, 1);
    }
    sqlite3_finalize(st);
    return found;
}

bool ProgressStore::isRenewed(std::int64_t record) const
{
    // FRenewed is filled only by a read-only openLesson and is empty otherwise.
    return !FRenewed.empty() && std::binary_search(FRenewed.begin(), FRenewed.end(), record);
}

std::vector<Card> ProgressStore::cards(std::int64_t lessonId)
{
    std::vector<Card> out;
    eachCard(lessonId, [&](const Card &c) { out.push_back(c); });
    return out;
}

void ProgressStore::eachCard(std::int64_t lessonId, const std::function<void(const Card &)> &take)
{
    if (!FSt->cards)
        FSt->cards = prepare(kCards);
    // Every call shares this one cached statement, so take must not read cards through eachCard or
    // cards while it runs.
    Reset r(FSt->cards);
    sqlite3_bind_int64(FSt->cards, 1, lessonId);
    int rc;
    while ((rc = sqlite3_step(FSt->cards)) == SQLITE_ROW) {
        const Card c = cardOf(FSt->cards);
        // Renewed records' cards are hidden, so a read-only sitting treats them as new.
        if (!isRenewed(c.record))
            take(c);
    }
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
}

void ProgressStore::queueInput(std::int64_t lessonId, int today, QueueInput &in)
{
    // All queue statements are prepared together on the first call; the held statement only when
    // the file has the table.
    if (!FSt->dueRows) {
        FSt->dueRows = prepare(kDueRows);
        // A read-only file without the studied table builds the same words from cards. Each
        // record's bit is distinct within its word, so summing the bits equals OR-ing them.
        FSt->studied = prepare(FReadOnly && !hasTable("studied") ? kStudiedFromCards : kStudied);
        FSt->begun = prepare(kBegun);
        FSt->reviewedToday = prepare(kReviewedToday);
        if (hasTable("held"))
            FSt->heldRows = prepare(kHeld);
    }
    // in is reused across rebuilds, so every part is cleared first.
    in.due.clear();
    in.studied.clear();
    in.held.clear();
    in.newToday = 0;
    in.reviewedToday = 0;
    int rc;
    {
        // Rows come ordered by due day, and renewed records are dropped.
        sqlite3_stmt *st = FSt->dueRows;
        Reset r(st);
        sqlite3_bind_int64(st, 1, lessonId);
        sqlite3_bind_int(st, 2, today);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            if (!isRenewed(sqlite3_column_int64(st, 0)))
                in.due.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int(st, 1)});
        if (rc != SQLITE_DONE)
            fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
    }
    {
        sqlite3_stmt *st = FSt->studied;
        Reset r(st);
        sqlite3_bind_int64(st, 1, lessonId);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            in.studied.push_back({sqlite3_column_int64(st, 0), std::uint64_t(sqlite3_column_int64(st, 1))});
        if (rc != SQLITE_DONE)
            fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
        // A renewed record of a read-only file is new again.
        for (std::int64_t record : FRenewed)
            for (StudiedWord &w : in.studied)
                if (w.word == record >> 6)
                    w.bits &= ~(std::uint64_t(1) << (record & 63));
    }
    // Both statements bind lesson and today as parameters 1 and 2 and return one count: cards
    // begun today go to newToday, records reviewed today to reviewedToday.
    for (sqlite3_stmt *st : {FSt->begun, FSt->reviewedToday}) {
        Reset r(st);
        sqlite3_bind_int64(st, 1, lessonId);
        sqlite3_bind_int(st, 2, today);
        if (sqlite3_step(st) != SQLITE_ROW)
            fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
        (st == FSt->begun ? in.newToday : in.reviewedToday) = sqlite3_column_int(st, 0);
    }
    // held already drops renewed records and comes sorted by record, as isHeld needs.
    if (FSt->heldRows)
        for (const Held &h : held(lessonId, today))
            in.held.push_back(h.record);
}

std::optional<Card> ProgressStore::card(std::int64_t lessonId, std::int64_t record)
{
    // A renewed record reads as having no card.
    if (isRenewed(record))
        return std::nullopt;
    if (!FSt->card)
        FSt->card = prepare(kCard);
    Reset r(FSt->card);
    sqlite3_bind_int64(FSt->card, 1, lessonId);
    sqlite3_bind_int64(FSt->card, 2, record);
    const int rc = sqlite3_step(FSt->card);
    if (rc == SQLITE_ROW)
        return cardOf(FSt->card);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
    return std::nullopt;
}

namespace {

void bindCard(sqlite3_stmt *st, std::int64_t lessonId, const Card &c)
{
    // Binds parameters in kSaveCard's column order.
    sqlite3_bind_int64(st, 1, lessonId);
    sqlite3_bind_int64(st, 2, c.record);
    sqlite3_bind_int(st, 3, int(c.state));
    sqlite3_bind_double(st, 4, c.stability);
    sqlite3_bind_double(st, 5, c.difficulty);
    sqlite3_bind_int(st, 6, c.due);
    sqlite3_bind_int(st, 7, c.lastDay);
    sqlite3_bind_int(st, 8, c.firstDay);
    sqlite3_bind_int(st, 9, c.reps);
    sqlite3_bind_int(st, 10, c.lapses);
}

} // namespace

Card ProgressStore::grade(std::int64_t lessonId, std::int64_t record, int grade,
                          std::int64_t timeUtcMs, int today, const MemoryModel &model,
                          double retention, const std::optional<RecordPrint> &print)
{
    if (FReadOnly)
        throw StoreError(QStringLiteral("Plik postępów otwarto tylko do odczytu."), StoreError::Kind::ReadOnly);
    if (!FSt->begin) {
        // begin, commit and rollback are prepared once along with the rest, so each grade parses
        // nothing.
        FSt->begin = prepare("BEGIN IMMEDIATE");
        FSt->commit = prepare("COMMIT");
        FSt->rollback = prepare("ROLLBACK");
        FSt->saveCard = prepare(kSaveCard);
        FSt->addReview = prepare(kAddReview);
        FSt->gradePrint = prepare(kGradePrint);
    }
    // Steps and resets at once, so the prepared begin and commit can run again. A row or done
    // counts as success.
    auto run = [this](sqlite3_stmt *st) {
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    };
    const QString failed = QStringLiteral("Nie można zapisać oceny w pliku postępów „%1”.").arg(FPath);
    const auto step = [&](sqlite3_stmt *st) {
        return [&, st] {
            if (!run(st))
                fail(failed);
        };
    };
    std::int64_t reviewId = 0;
    // The prepared begin, commit and rollback: a grade costs no parsing.
    const auto undo = [&] {
        // Rolls back only while a transaction is open, as rollback() does.
        if (!sqlite3_get_autocommit(FDb))
            run(FSt->rollback);
    };
    // The card that the work returns is passed back through the transaction helper.
    const Card graded = lesson::inTransaction(step(FSt->begin), step(FSt->commit), undo, [&] {
        Card before;
        before.record = record;
        // A record without a card starts from a default Card that carries only its ID.
        if (const auto c = card(lessonId, record))
            before = *c;
        int elapsed = 0;
        // schedule also gives the elapsed days that are stored with the review.
        const Card after = schedule(before, grade, today, model, retention, &elapsed);
        {
            sqlite3_stmt *st = FSt->addReview;
            Reset r(st);
            sqlite3_bind_int64(st, 1, lessonId);
            sqlite3_bind_int64(st, 2, record);
            sqlite3_bind_int64(st, 3, timeUtcMs);
            sqlite3_bind_int(st, 4, today);
            sqlite3_bind_int(st, 5, grade);
            sqlite3_bind_int(st, 6, elapsed);
            sqlite3_bind_double(st, 7, after.stability);
            sqlite3_bind_double(st, 8, after.difficulty);
            // Stores the state before the grade, which kReviewedToday and kRemembered filter on.
            sqlite3_bind_int(st, 9, int(before.state));
            if (sqlite3_step(st) != SQLITE_DONE)
                fail(failed);
        }
        // Read right after the review insert, so the ID is the review's own; Session keeps it for
        // undoGrade.
        reviewId = sqlite3_last_insert_rowid(FDb);
        {
            sqlite3_stmt *st = FSt->saveCard;
            Reset r(st);
            // An upsert: a first grade inserts the card with its first day, and later grades leave
            // first_day alone.
            bindCard(st, lessonId, after);
            if (sqlite3_step(st) != SQLITE_DONE)
                fail(failed);
        }
        // The print upsert writes only when the phrases differ from the stored ones.
        if (print) {
            sqlite3_stmt *st = FSt->gradePrint;
            Reset r(st);
            sqlite3_bind_int64(st, 1, lessonId);
            sqlite3_bind_int64(st, 2, record);
            sqlite3_bind_int64(st, 3, std::int64_t(print->phrase1));
            sqlite3_bind_int64(st, 4, std::int64_t(print->phrase2));
            if (sqlite3_step(st) != SQLITE_DONE)
                fail(failed);
        }
        return after;
    });
    // Set only after the commit, so a failed grade leaves the previous ID in place.
    FLastReviewId = reviewId;
    return graded;
}

void ProgressStore::undoGrade(std::int64_t lessonId, std::int64_t reviewId, std::int64_t record,
                              const std::optional<Card> &before)
{
    const QString failed = QStringLiteral("Nie można cofnąć oceny w pliku postępów „%1”.").arg(FPath);
    // Deletes the review and restores or removes the card in one transaction.
    transaction(failed, [&] {
        sqlite3_stmt *st = prepare(kUndoReview);
        sqlite3_bind_int64(st, 1, reviewId);
        sqlite3_bind_int64(st, 2, lessonId);
        sqlite3_bind_int64(st, 3, record);
        int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            fail(failed);
        // A card that existed before the grade is written back through the same upsert as a grade.
        if (before) {
            if (!FSt->saveCard)
                FSt->saveCard = prepare(kSaveCard);
            Reset r(FSt->saveCard);
            bindCard(FSt->saveCard, lessonId, *before);
            rc = sqlite3_step(FSt->saveCard);
        } else {
            // The graded record had no card before, so the card the grade made is deleted. This
            // also clears its studied bit, and the record is new again.
            st = prepare(kRenewCard);
            sqlite3_bind_int64(st, 1, lessonId);
            sqlite3_bind_int64(st, 2, record);
            rc = sqlite3_step(st);
            sqlite3_finalize(st);
        }
        if (rc != SQLITE_DONE)
            fail(failed);
    });
}

void ProgressStore::hold(std::int64_t lessonId, std::int64_t record, int until)
{
    const QString failed = QStringLiteral("Nie można odłożyć rekordu w pliku postępów „%1”.").arg(FPath);
    transaction(failed, [&] {
        // With REPLACE, a second hold of the same record sets the new end day.
        sqlite3_stmt *st = prepare(kHold);
        sqlite3_bind_int64(st, 1, lessonId);
        sqlite3_bind_int64(st, 2, record);
        sqlite3_bind_int(st, 3, until);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            fail(failed);
    });
}

void ProgressStore::release(std::int64_t lessonId, std::int64_t record)
{
    const QString failed = QStringLiteral("Nie można przywrócić rekordu w pliku postępów „%1”.").arg(FPath);
    transaction(failed, [&] {
        // Deleting the hold lets the record back into the queue at the next queueInput.
        sqlite3_stmt *st = prepare(kRelease);
        sqlite3_bind_int64(st, 1, lessonId);
        sqlite3_bind_int64(st, 2, record);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            fail(failed);
    });
}

std::vector<Held> ProgressStore::held(std::int64_t lessonId, int today)
{
    std::vector<Held> out;
    // Prepared on first use; without the held table nothing is held.
    if (!FSt->heldRows) {
        if (!hasTable("held"))
            return out;
        FSt->heldRows = prepare(kHeld);
    }
    sqlite3_stmt *st = FSt->heldRows;
    Reset r(st);
    sqlite3_bind_int64(st, 1, lessonId);
    sqlite3_bind_int(st, 2, today);
    int rc;
    // Holds of renewed records are hidden along with their cards.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        if (!isRenewed(sqlite3_column_int64(st, 0)))
            out.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int(st, 1)});
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
    return out;
}

std::vector<Review> ProgressStore::history(std::int64_t lessonId, std::int64_t record)
{
    std::vector<Review> out;
    eachReview(lessonId, record, [&](const Review &v) { out.push_back(v); });
    return out;
}

void ProgressStore::eachReview(std::int64_t lessonId, std::int64_t record,
                               const std::function<void(const Review &)> &take)
{
    if (!FSt->history)
        FSt->history = prepare(kHistory);
    sqlite3_stmt *st = FSt->history;
    Reset r(st);
    sqlite3_bind_int64(st, 1, lessonId);
    // A negative record reads every review of the lesson.
    sqlite3_bind_int64(st, 2, record);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Review v;
        v.record = sqlite3_column_int64(st, 0);
        if (isRenewed(v.record))
            continue;
        v.timeMs = sqlite3_column_int64(st, 1);
        v.day = sqlite3_column_int(st, 2);
        v.grade = sqlite3_column_int(st, 3);
        v.elapsedDays = sqlite3_column_int(st, 4);
        v.stability = sqlite3_column_double(st, 5);
        v.difficulty = sqlite3_column_double(st, 6);
        const int before = sqlite3_column_int(st, 7);
        // Uses the same state mapping as cardOf.
        v.before = before == 1 ? CardState::Learning : before == 2 ? CardState::Review : CardState::New;
        take(v);
    }
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
}

std::vector<DayShare> ProgressStore::rememberedByDay(std::int64_t lessonId, int firstDay, int lastDay)
{
    if (!FSt->remembered)
        FSt->remembered = prepare(kRemembered);
    sqlite3_stmt *st = FSt->remembered;
    Reset r(st);
    sqlite3_bind_int64(st, 1, lessonId);
    sqlite3_bind_int(st, 2, firstDay);
    sqlite3_bind_int(st, 3, lastDay);
    std::vector<DayShare> out;
    int rc;
    // Only days with counted reviews yield rows, each holding the day, the reviews and the
    // remembered count.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out.push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1), sqlite3_column_int(st, 2)});
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
    return out;
}

void ProgressStore::readOptions(sqlite3_stmt *st, Options &o)
{
    // A step error ends the loop as if no rows were left.
    while (sqlite3_step(st) == SQLITE_ROW) {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        // A null name matches no option.
        const std::string name = text ? text : "";
        const int v = sqlite3_column_int(st, 1);
        // Unknown names and out-of-range values are ignored, leaving the value already in o. Later
        // rows override earlier ones.
        if (name == "kierunek") {
            if (v >= 0 && v <= 2)
                o.direction = Direction(v);
        } else if (name == "nowe_dziennie") {
            if (v >= 0 && v <= kMaxNewPerDay)
                o.newPerDay = v;
        } else if (name == "powtorki_dziennie") {
            if (v >= 0 && v <= kMaxReviewsPerDay)
                o.reviewsPerDay = v;
        } else if (name == "retencja") {
            const double d = sqlite3_column_double(st, 1);
            // A tolerance of 1e-9 lets a stored double that sits at either bound through.
            if (d >= kMinRetention - 1e-9 && d <= kMaxRetention + 1e-9)
                o.retention = d;
        } else if (name == "losowo") {
            o.shuffleNew = v != 0;
        } else if (name == "uczona_fraza") {
            if (v == 1 || v == 2)
                o.learned = v;
        }
    }
    // Finalized here, so each caller passes in a freshly prepared statement.
    sqlite3_finalize(st);
}

Options ProgressStore::options()
{
    Options o;
    readOptions(prepare(kOptions), o);
    return o;
}

Options ProgressStore::options(std::int64_t lessonId)
{
    // Reads the global options first, then lets the lesson's own rows override them.
    Options o = options();
    if (lessonId && hasTable("lesson_options")) {
        sqlite3_stmt *st = prepare(kLessonOptions);
        sqlite3_bind_int64(st, 1, lessonId);
        readOptions(st, o);
    }
    return o;
}

namespace {

// The options by the names the file keeps them under; bind puts the value at index.
template <typename Put> void eachOption(const Options &o, Put put)
{
    put("kierunek", [&](sqlite3_stmt *st, int i) { sqlite3_bind_int(st, i, int(o.direction)); });
    put("nowe_dziennie", [&](sqlite3_stmt *st, int i) { sqlite3_bind_int(st, i, o.newPerDay); });
    put("powtorki_dziennie", [&](sqlite3_stmt *st, int i) { sqlite3_bind_int(st, i, o.reviewsPerDay); });
    put("retencja", [&](sqlite3_stmt *st, int i) { sqlite3_bind_double(st, i, o.retention); });
    put("losowo", [&](sqlite3_stmt *st, int i) { sqlite3_bind_int(st, i, o.shuffleNew ? 1 : 0); });
    put("uczona_fraza", [&](sqlite3_stmt *st, int i) { sqlite3_bind_int(st, i, o.learned); });
}

} // namespace

// lessonId 0 saves only the global rows.
void ProgressStore::saveOptions(const Options &o) { saveOptions(0, o); }

void ProgressStore::saveOptions(std::int64_t lessonId, const Options &o)
{
    const QString failed = QStringLiteral("Nie można zapisać ustawień nauki w pliku „%1”.").arg(FPath);
    transaction(failed, [&] {
        // Saves the global rows, then the lesson's copy when lessonId is non-zero. Both get the
        // same values, so saving a lesson's options also sets the global defaults.
        for (const bool own : {false, true}) {
            if (own && !lessonId)
                break;
            sqlite3_stmt *st = prepare(own ? kSaveLessonOption : kSaveOption);
            bool ok = true;
            // Each option rebinds and resets the one statement of its table. A failure is
            // remembered and thrown only after finalize.
            eachOption(o, [&](const char *name, auto bind) {
                int i = 1;
                if (own)
                    sqlite3_bind_int64(st, i++, lessonId);
                sqlite3_bind_text(st, i++, name, -1, SQLITE_STATIC);
                bind(st, i);
                ok = ok && sqlite3_step(st) == SQLITE_DONE;
                sqlite3_reset(st);
            });
            sqlite3_finalize(st);
            if (!ok)
                fail(failed);
        }
    });
}

QString moveAside(const QString &path)
{
    // Local time to the second, in the form yyyyMMdd-HHmmss.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString aside = path + QStringLiteral(".uszkodzony-") + stamp;
    // The database, its log and its shared-memory file move under one stem, so they stay together;
    // files that do not exist are skipped.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString from = path + suffix;
        if (!QFileInfo::exists(from))
            continue;
        // A failed rename throws at once, and files already moved stay moved.
        if (!platform::renameNoReplace(QFile::encodeName(from).toStdString(),
                                       QFile::encodeName(aside + suffix).toStdString()))
            throw StoreError(QStringLiteral("Nie można przenieść pliku postępów „%1” do „%2”. Sprawdź prawa "
                                            "zapisu w folderze.")
                                 .arg(from, aside + suffix));
    }
    // One folder sync after all the renames makes them survive a power cut.
    syncFolder(QFileInfo(path).absolutePath(),
               QStringLiteral("Nie można utrwalić na dysku przeniesienia pliku postępów „%1” do „%2”.").arg(path, aside));
    return aside;
}

} // namespace study

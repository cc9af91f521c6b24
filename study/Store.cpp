#include "Store.h"

#include "LessonRead.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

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
    " ON CONFLICT(lesson, word) DO UPDATE SET bits = bits | excluded.bits; END;";
// A file written before the studied table existed: its cards fill it once. A record's
// bit is distinct within its word, so the sum is the union.
const char *const kFillStudied =
    "INSERT INTO studied SELECT lesson, record >> 6, sum(1 << (record & 63)) FROM cards"
    " GROUP BY lesson, record >> 6;";
const char *const kHasStudied = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'studied'";
const char *const kFindLesson = "SELECT id FROM lessons WHERE key = ?";
const char *const kAddLesson = "INSERT INTO lessons(key, path) VALUES (?, ?)";
const char *const kCards =
    "SELECT record, state, stability, difficulty, due, last_day, first_day, reps, lapses"
    " FROM cards WHERE lesson = ?";
const char *const kCard =
    "SELECT record, state, stability, difficulty, due, last_day, first_day, reps, lapses"
    " FROM cards WHERE lesson = ? AND record = ?";
const char *const kDueRows =
    "SELECT record, due FROM cards WHERE lesson = ? AND due <= ? ORDER BY due";
const char *const kStudied = "SELECT word, bits FROM studied WHERE lesson = ? AND bits <> 0 ORDER BY word";
// The same read on a file opened read-only before the studied table was there.
const char *const kStudiedFromCards =
    "SELECT record >> 6, sum(1 << (record & 63)) FROM cards WHERE lesson = ? GROUP BY 1 ORDER BY 1";
const char *const kBegun = "SELECT count(*) FROM cards WHERE lesson = ? AND first_day = ?";
// A card's first day is written with the card and stays; an update leaves it, and so
// its index entry, alone.
const char *const kSaveCard =
    "INSERT INTO cards(lesson, record, state, stability, difficulty, due, last_day,"
    " first_day, reps, lapses) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
    " ON CONFLICT(lesson, record) DO UPDATE SET state = excluded.state,"
    " stability = excluded.stability, difficulty = excluded.difficulty, due = excluded.due,"
    " last_day = excluded.last_day, reps = excluded.reps, lapses = excluded.lapses";
const char *const kAddReview =
    "INSERT INTO reviews(lesson, record, time_ms, day, grade, elapsed_days, stability,"
    " difficulty, state_before) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char *const kHistory =
    "SELECT record, time_ms, day, grade, elapsed_days, stability, difficulty, state_before"
    " FROM reviews WHERE lesson = ? AND (?2 < 0 OR record = ?2) ORDER BY time_ms, id";
const char *const kRemembered =
    "SELECT day, count(*), sum(grade >= 2) FROM reviews"
    " WHERE lesson = ? AND day BETWEEN ? AND ? AND state_before <> 0 GROUP BY day ORDER BY day";
const char *const kOptions = "SELECT name, value FROM options";
const char *const kSaveOption = "INSERT OR REPLACE INTO options(name, value) VALUES (?, ?)";

// The identity row a new lesson starts with (store's seed statement): every fresh
// lesson has it, so it tells lessons apart no better than no row at all.
bool isPlaceholderIdentity(const lesson::IdentityRow &row)
{
    return row.kod1 == "9F0AC61B3D" && row.kod2 == "A05F19C8" && row.lekcja == "lekcja nr.001";
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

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
    if (identity && !isPlaceholderIdentity(*identity)) {
        const char sep = '\0';
        k.bytes = std::string("autor") + sep + identity->ID2 + sep + identity->kod1 + sep
                  + identity->kod2 + sep + identity->lekcja;
        return k;
    }
    const QFileInfo info(lessonPath);
    const QString canonical = info.canonicalFilePath();
    k.bytes = std::string("plik") + '\0'
              + (canonical.isEmpty() ? info.absoluteFilePath() : canonical).toStdString();
    k.byPath = true;
    return k;
}

QString defaultStorePath()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative value is not a place the user chose: the default applies.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir(base).filePath(QStringLiteral("orlik/postepy.db"));
}

struct ProgressStore::Statements {
    sqlite3_stmt *dueRows = nullptr, *studied = nullptr, *begun = nullptr;
    sqlite3_stmt *findLesson = nullptr, *addLesson = nullptr, *cards = nullptr, *card = nullptr,
                 *saveCard = nullptr, *addReview = nullptr, *history = nullptr,
                 *remembered = nullptr, *begin = nullptr, *commit = nullptr, *rollback = nullptr;
};

ProgressStore::ProgressStore(const QString &path, Mode mode)
    : FPath(path), FReadOnly(mode == Mode::ReadOnly), FSt(std::make_unique<Statements>())
{
    const QFileInfo info(path);
    const bool existed = info.exists();
    if (FReadOnly && !existed)
        throw StoreError(QStringLiteral("Nie ma jeszcze pliku postępów „%1”.").arg(path));
    if (!FReadOnly && !existed && !QDir().mkpath(info.absolutePath()))
        throw StoreError(QStringLiteral("Nie można utworzyć folderu „%1” na plik postępów. "
                                        "Sprawdź prawa zapisu w tym miejscu.")
                             .arg(info.absolutePath()));
    // A failed open leaves no connection behind.
    try {
        const int flags = FReadOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &FDb, flags | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            fail(QStringLiteral("Nie można otworzyć pliku postępów „%1”.").arg(path));
        sqlite3_busy_timeout(FDb, 5000);
        if (FReadOnly) {
            exec("PRAGMA query_only = 1;");
            return;
        }
        if (sqlite3_exec(FDb, "PRAGMA journal_mode = WAL;", nullptr, nullptr, nullptr) != SQLITE_OK) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(FDb));
            if (sqlite3_errcode(FDb) == SQLITE_NOTADB)
                throw StoreError(QStringLiteral("Plik „%1” nie jest plikiem postępów nauki i nie został "
                                                "zmieniony. Przenieś go w inne miejsce, a Orlik założy nowy. (%2)")
                                     .arg(path, msg));
            fail(QStringLiteral("Nie można otworzyć pliku postępów „%1”.").arg(path));
        }
        // FULL in WAL mode: the commit of a grade waits until the log is on the disk.
        exec("PRAGMA synchronous = FULL;");
        createSchema();
        if (!existed) {
            syncFolder(info.absolutePath());
            syncFolder(QFileInfo(info.absolutePath()).absolutePath());
        }
    } catch (...) {
        sqlite3_close(FDb);
        FDb = nullptr;
        throw;
    }
}

ProgressStore::~ProgressStore()
{
    for (sqlite3_stmt *st : {FSt->dueRows, FSt->studied, FSt->begun, FSt->findLesson, FSt->addLesson, FSt->cards, FSt->card,
                             FSt->saveCard, FSt->addReview, FSt->history, FSt->remembered,
                             FSt->begin, FSt->commit, FSt->rollback})
        sqlite3_finalize(st);
    sqlite3_close(FDb);
}

void ProgressStore::fail(const QString &what) const
{
    throw StoreError(what + QStringLiteral(" Postęp nauki nie został zapisany ani zmieniony; sprawdź "
                                           "miejsce na dysku i prawa zapisu, potem spróbuj jeszcze raz. (")
                     + QString::fromUtf8(FDb ? sqlite3_errmsg(FDb) : "out of memory")
                     + QStringLiteral(")"));
}

void ProgressStore::exec(const char *sql)
{
    if (sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Błąd pliku postępów „%1”.").arg(FPath));
}

bool ProgressStore::hasStudiedTable()
{
    sqlite3_stmt *st = prepare(kHasStudied);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
    return rc == SQLITE_ROW;
}

void ProgressStore::createSchema()
{
    exec("BEGIN IMMEDIATE;");
    bool fillStudied = false;
    try {
        fillStudied = !hasStudiedTable();
    } catch (...) {
        sqlite3_exec(FDb, "ROLLBACK;", nullptr, nullptr, nullptr);
        throw;
    }
    if (sqlite3_exec(FDb, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK
        || (fillStudied && sqlite3_exec(FDb, kFillStudied, nullptr, nullptr, nullptr) != SQLITE_OK)) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(FDb));
        sqlite3_exec(FDb, "ROLLBACK;", nullptr, nullptr, nullptr);
        throw StoreError(QStringLiteral("Plik „%1” nie jest plikiem postępów nauki (%2). "
                                        "Przenieś go w inne miejsce, a Orlik założy nowy.")
                             .arg(FPath, msg));
    }
    exec("COMMIT;");
}

sqlite3_stmt *ProgressStore::prepare(const char *sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v3(FDb, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Błąd pliku postępów „%1”.").arg(FPath));
    return st;
}

std::int64_t ProgressStore::lessonId(const LessonKey &key, bool create)
{
    if (!FSt->findLesson)
        FSt->findLesson = prepare(kFindLesson);
    {
        Reset r(FSt->findLesson);
        sqlite3_bind_blob(FSt->findLesson, 1, key.bytes.data(), int(key.bytes.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(FSt->findLesson);
        if (rc == SQLITE_ROW)
            return sqlite3_column_int64(FSt->findLesson, 0);
        if (rc != SQLITE_DONE)
            fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
    }
    if (!create || FReadOnly)
        return 0;
    if (!FSt->addLesson)
        FSt->addLesson = prepare(kAddLesson);
    Reset r(FSt->addLesson);
    sqlite3_bind_blob(FSt->addLesson, 1, key.bytes.data(), int(key.bytes.size()), SQLITE_STATIC);
    const std::string path = key.byPath ? key.bytes.substr(5) : std::string();
    sqlite3_bind_text(FSt->addLesson, 2, path.c_str(), int(path.size()), SQLITE_STATIC);
    if (sqlite3_step(FSt->addLesson) != SQLITE_DONE)
        fail(QStringLiteral("Nie można zapisać lekcji w pliku postępów „%1”.").arg(FPath));
    return sqlite3_last_insert_rowid(FDb);
}

std::vector<Card> ProgressStore::cards(std::int64_t lessonId)
{
    if (!FSt->cards)
        FSt->cards = prepare(kCards);
    Reset r(FSt->cards);
    sqlite3_bind_int64(FSt->cards, 1, lessonId);
    std::vector<Card> out;
    int rc;
    while ((rc = sqlite3_step(FSt->cards)) == SQLITE_ROW)
        out.push_back(cardOf(FSt->cards));
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
    return out;
}

void ProgressStore::queueInput(std::int64_t lessonId, int today, QueueInput &in)
{
    if (!FSt->dueRows) {
        FSt->dueRows = prepare(kDueRows);
        FSt->studied = prepare(FReadOnly && !hasStudiedTable() ? kStudiedFromCards : kStudied);
        FSt->begun = prepare(kBegun);
    }
    in.due.clear();
    in.studied.clear();
    in.newToday = 0;
    int rc;
    {
        sqlite3_stmt *st = FSt->dueRows;
        Reset r(st);
        sqlite3_bind_int64(st, 1, lessonId);
        sqlite3_bind_int(st, 2, today);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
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
    }
    sqlite3_stmt *st = FSt->begun;
    Reset r(st);
    sqlite3_bind_int64(st, 1, lessonId);
    sqlite3_bind_int(st, 2, today);
    if (sqlite3_step(st) != SQLITE_ROW)
        fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
    in.newToday = sqlite3_column_int(st, 0);
}

std::optional<Card> ProgressStore::card(std::int64_t lessonId, std::int64_t record)
{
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

Card ProgressStore::grade(std::int64_t lessonId, std::int64_t record, int grade,
                          std::int64_t timeUtcMs, int today, const MemoryModel &model,
                          double retention)
{
    if (FReadOnly)
        throw StoreError(QStringLiteral("Plik postępów otwarto tylko do odczytu."));
    if (!FSt->begin) {
        FSt->begin = prepare("BEGIN IMMEDIATE");
        FSt->commit = prepare("COMMIT");
        FSt->rollback = prepare("ROLLBACK");
        FSt->saveCard = prepare(kSaveCard);
        FSt->addReview = prepare(kAddReview);
    }
    auto run = [this](sqlite3_stmt *st) {
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    };
    if (!run(FSt->begin))
        fail(QStringLiteral("Nie można zapisać oceny w pliku postępów „%1”.").arg(FPath));
    try {
        Card before;
        before.record = record;
        if (const auto c = card(lessonId, record))
            before = *c;
        int elapsed = 0;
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
            sqlite3_bind_int(st, 9, int(before.state));
            if (sqlite3_step(st) != SQLITE_DONE)
                fail(QStringLiteral("Nie można zapisać oceny w pliku postępów „%1”.").arg(FPath));
        }
        {
            sqlite3_stmt *st = FSt->saveCard;
            Reset r(st);
            sqlite3_bind_int64(st, 1, lessonId);
            sqlite3_bind_int64(st, 2, record);
            sqlite3_bind_int(st, 3, int(after.state));
            sqlite3_bind_double(st, 4, after.stability);
            sqlite3_bind_double(st, 5, after.difficulty);
            sqlite3_bind_int(st, 6, after.due);
            sqlite3_bind_int(st, 7, after.lastDay);
            sqlite3_bind_int(st, 8, after.firstDay);
            sqlite3_bind_int(st, 9, after.reps);
            sqlite3_bind_int(st, 10, after.lapses);
            if (sqlite3_step(st) != SQLITE_DONE)
                fail(QStringLiteral("Nie można zapisać oceny w pliku postępów „%1”.").arg(FPath));
        }
        if (!run(FSt->commit))
            fail(QStringLiteral("Nie można zapisać oceny w pliku postępów „%1”.").arg(FPath));
        return after;
    } catch (...) {
        if (!sqlite3_get_autocommit(FDb))
            run(FSt->rollback);
        throw;
    }
}

std::vector<Review> ProgressStore::history(std::int64_t lessonId, std::int64_t record)
{
    if (!FSt->history)
        FSt->history = prepare(kHistory);
    sqlite3_stmt *st = FSt->history;
    Reset r(st);
    sqlite3_bind_int64(st, 1, lessonId);
    sqlite3_bind_int64(st, 2, record);
    std::vector<Review> out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Review v;
        v.record = sqlite3_column_int64(st, 0);
        v.timeMs = sqlite3_column_int64(st, 1);
        v.day = sqlite3_column_int(st, 2);
        v.grade = sqlite3_column_int(st, 3);
        v.elapsedDays = sqlite3_column_int(st, 4);
        v.stability = sqlite3_column_double(st, 5);
        v.difficulty = sqlite3_column_double(st, 6);
        const int before = sqlite3_column_int(st, 7);
        v.before = before == 1 ? CardState::Learning : before == 2 ? CardState::Review : CardState::New;
        out.push_back(v);
    }
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
    return out;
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
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out.push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1), sqlite3_column_int(st, 2)});
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Nie można odczytać pliku postępów „%1”.").arg(FPath));
    return out;
}

Options ProgressStore::options()
{
    Options o;
    sqlite3_stmt *st = prepare(kOptions);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        if (name == "kierunek") {
            const int v = sqlite3_column_int(st, 1);
            if (v >= 0 && v <= 2)
                o.direction = Direction(v);
        } else if (name == "nowe_dziennie") {
            const int v = sqlite3_column_int(st, 1);
            if (v >= 0 && v <= kMaxNewPerDay)
                o.newPerDay = v;
        } else if (name == "retencja") {
            const double v = sqlite3_column_double(st, 1);
            if (v >= kMinRetention - 1e-9 && v <= kMaxRetention + 1e-9)
                o.retention = v;
        } else if (name == "losowo") {
            o.shuffleNew = sqlite3_column_int(st, 1) != 0;
        }
    }
    sqlite3_finalize(st);
    return o;
}

void ProgressStore::saveOptions(const Options &o)
{
    if (FReadOnly)
        throw StoreError(QStringLiteral("Plik postępów otwarto tylko do odczytu."));
    sqlite3_stmt *st = prepare(kSaveOption);
    auto put = [&](const char *name, auto bind) {
        sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
        bind();
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(st);
            sqlite3_exec(FDb, "ROLLBACK;", nullptr, nullptr, nullptr);
            fail(QStringLiteral("Nie można zapisać ustawień nauki w pliku „%1”.").arg(FPath));
        }
    };
    exec("BEGIN IMMEDIATE;");
    put("kierunek", [&] { sqlite3_bind_int(st, 2, int(o.direction)); });
    put("nowe_dziennie", [&] { sqlite3_bind_int(st, 2, o.newPerDay); });
    put("retencja", [&] { sqlite3_bind_double(st, 2, o.retention); });
    put("losowo", [&] { sqlite3_bind_int(st, 2, o.shuffleNew ? 1 : 0); });
    sqlite3_finalize(st);
    exec("COMMIT;");
}

} // namespace study

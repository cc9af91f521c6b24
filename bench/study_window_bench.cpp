// The study windows as a learner meets them, on a lesson of 50,000 records with
// 320x240 pictures and a progress file where it has been studied (45,000 cards, a fifth
// of them due today, 50,000 reviews), each beside the raw SQLite work it cannot avoid:
//  - Ctrl+L until „Nauka” is painted, against the raw SELECT of the due rows in due
//    order and the first card's record read (goal: at most 1.5 times), on open files
//    and, as Ctrl+L meets it, with the progress file opened first;
//  - „Postępy” until painted, against the raw SELECTs of the lesson's cards and of the
//    reviews remembered by day (goal: at most 1.5 times);
//  - one grade, key „3” until the next card is painted, against one raw INSERT in a
//    transaction of its own on the same file at the store's sync setting, in a disk
//    folder and in /dev/shm, where the CPU path shows (goal: at most 2 times).
// The windows are real ones on the offscreen platform; "painted" is the first paint
// event of the window after the command (Qt paints the whole window in that pass).
// CPU time is the process's, as Qt scales pictures on threads of its own; a grade also
// tells the CPU of its key's handler and of the paint after it (key_cpu_us, paint_cpu_us).
// On a busy machine run it with --benchmark_repetitions=3: the ratios then use the medians.
// STUDY_BENCH_KEEP=<folder> keeps the lesson and the progress file there after the run.
#include "Clock.h"
#include "Dialogs.h"
#include "Jpeg.h"
#include "Nauka.h"
#include "ProgramFolder.h"
#include "Store.h"
#include "StudyCore.h"
#include "Timer.h"
#include "Viewer.h"
#include "ViewerCore.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <ctime>

namespace {

constexpr int kRecords = 50'000;
constexpr int kStudied = 45'000;
// The day every run takes as today (the store asks the wall clock).
const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

QTemporaryDir *g_disk = nullptr;   // the lesson and a progress file on the disk
QTemporaryDir *g_shm = nullptr;    // a progress file in memory (/dev/shm)
QString g_lesson, g_pristine;
std::int64_t g_lessonId = 0;
int g_today = 0;

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3 *db, const char *sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }

// Message boxes answered at once (the sitting's summary on closing).
class Answering : public platform::IDialogs {
public:
    platform::MsgResult message(QWidget *, platform::MsgKind, const QString &, const QString &,
                                platform::MsgButtons b) override
    {
        return b == platform::MsgButtons::Ok || b == platform::MsgButtons::OkCancel ? platform::MsgResult::Ok
                                                                                     : platform::MsgResult::Yes;
    }
    std::optional<QString> openFile(QWidget *, const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QString> saveFile(QWidget *, const QString &, const QString &, const QString &,
                                    const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QColor> chooseColor(QWidget *, const QColor &) override { return std::nullopt; }
    std::optional<QFont> chooseFont(QWidget *, const QFont &) override { return std::nullopt; }
};

// ---------------------------------------------------------------- the files

// Eight pictures that differ, so no two neighbouring records share one.
std::vector<std::string> pictures()
{
    std::vector<std::string> out;
    for (int k = 0; k < 8; ++k) {
        QImage img(320, 240, QImage::Format_RGB32);
        img.fill(QColor::fromHsv(k * 45, 90, 230));
        QPainter p(&img);
        p.setBrush(QColor::fromHsv((k * 45 + 180) % 360, 160, 160));
        p.drawEllipse(40 + k * 10, 30, 160, 120);
        p.drawText(QRect(0, 180, 320, 40), Qt::AlignCenter, QStringLiteral("Obraz %1").arg(k));
        p.end();
        const QByteArray b = platform::encodeJpeg(img, 80);
        out.emplace_back(b.constData(), std::size_t(b.size()));
    }
    return out;
}

void writeLesson(const QString &path)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(QFile::encodeName(path).constData(), &db), db, "open");
    exec(db, "CREATE TABLE mowa (ID INTEGER PRIMARY KEY,lp VARCHAR(5), werset1 TEXT, werset2 TEXT, "
             "muzyk1 VARCHAR(120), muzyk2 VARCHAR(120), znak1 VARCHAR(3), znak2 VARCHAR(3), "
             "Picture BLOB COLLATE NOCASE);"
             "CREATE TABLE autor(ID2 INTEGER PRIMARY KEY,kod1 TEXT, kod2 TEXT, lekcja VARCHAR(20));"
             "INSERT INTO autor VALUES(NULL,'123045067','K2','Lekcja próbna');BEGIN;");
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO mowa VALUES(NULL,?,?,?,'','','Nie','Nie',?)", -1, &st, nullptr), db,
          "prepare");
    const std::vector<std::string> pics = pictures();
    for (int i = 1; i <= kRecords; ++i) {
        char lp[16];
        std::snprintf(lp, sizeof lp, "%05d", i);
        const std::string w1 = "Fraza pierwsza numer " + std::to_string(i);
        const std::string w2 = "The second phrase number " + std::to_string(i);
        const std::string &pic = pics[std::size_t(i) % pics.size()];
        sqlite3_bind_text(st, 1, lp, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, w1.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, w2.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(st, 4, pic.data(), int(pic.size()), SQLITE_STATIC);
        check(sqlite3_step(st), db, "insert");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// The progress of a learner who has studied the lesson for two months: 45,000 cards,
// a fifth due today or earlier, 5,000 records reviewed twice (the second time in the
// last 30 days), prints of every studied record; the lesson known by its key with its
// list unchanged since the last sitting.
void writeProgress(const QString &path, const viewer::StudyLesson &lesson)
{
    {
        study::ProgressStore store(path);
        g_lessonId = store.openLesson(lesson.lookup, true).id;
        store.saveOptions(g_lessonId, study::Options{});
    }
    const std::vector<study::RecordPrint> prints = lesson.lookup.prints();
    sqlite3 *db = nullptr;
    check(sqlite3_open(QFile::encodeName(path).constData(), &db), db, "open");
    exec(db, "BEGIN");
    sqlite3_stmt *card = nullptr, *review = nullptr, *print = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO cards VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)", -1, &card, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO reviews(lesson, record, time_ms, day, grade, elapsed_days,"
                           " stability, difficulty, state_before) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &review, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO prints VALUES (?, ?, ?, ?)", -1, &print, nullptr);
    const int today = g_today;
    for (int r = 1; r <= kStudied; ++r) {
        const bool twice = r <= 5'000;
        const int first = today - 60 + r % 29;
        const int last = twice ? today - 1 - r % 29 : first;
        const int due = r % 5 == 0 ? today - r % 7 : today + 1 + r % 40;
        const int grade = r % 9 == 0 ? 1 : 3;
        sqlite3_bind_int64(card, 1, g_lessonId);
        sqlite3_bind_int64(card, 2, r);
        sqlite3_bind_int(card, 3, r % 50 == 0 ? 1 : 2);
        sqlite3_bind_double(card, 4, 2.0 + r % 30);
        sqlite3_bind_double(card, 5, 4.0 + (r % 40) / 10.0);
        sqlite3_bind_int(card, 6, due);
        sqlite3_bind_int(card, 7, last);
        sqlite3_bind_int(card, 8, first);
        sqlite3_bind_int(card, 9, twice ? 2 : 1);
        check(sqlite3_step(card), db, "card");
        sqlite3_reset(card);
        for (int i = 0; i < (twice ? 2 : 1); ++i) {
            const int day = i == 0 ? first : last;
            sqlite3_bind_int64(review, 1, g_lessonId);
            sqlite3_bind_int64(review, 2, r);
            sqlite3_bind_int64(review, 3, std::int64_t(day - 2440588) * 86'400'000 + 43'200'000);
            sqlite3_bind_int(review, 4, day);
            sqlite3_bind_int(review, 5, i == 0 ? 3 : grade);
            sqlite3_bind_int(review, 6, i == 0 ? 0 : last - first);
            sqlite3_bind_double(review, 7, 2.0 + r % 30);
            sqlite3_bind_double(review, 8, 4.0 + (r % 40) / 10.0);
            sqlite3_bind_int(review, 9, i == 0 ? 0 : 2);
            check(sqlite3_step(review), db, "review");
            sqlite3_reset(review);
        }
        const study::RecordPrint &p = prints[std::size_t(r - 1)];
        sqlite3_bind_int64(print, 1, g_lessonId);
        sqlite3_bind_int64(print, 2, p.record);
        sqlite3_bind_int64(print, 3, std::int64_t(p.phrase1));
        sqlite3_bind_int64(print, 4, std::int64_t(p.phrase2));
        check(sqlite3_step(print), db, "print");
        sqlite3_reset(print);
    }
    for (sqlite3_stmt *st : {card, review, print})
        sqlite3_finalize(st);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

QString dataHome(QTemporaryDir *dir) { return dir->filePath(QStringLiteral("dane")); }
QString progressFile(QTemporaryDir *dir) { return dataHome(dir) + QStringLiteral("/orlik/postepy.db"); }

// The progress file as the learner left it, in the folder the study will use.
void usePristineProgress(QTemporaryDir *dir)
{
    const QString file = progressFile(dir);
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!QFile::copy(g_pristine, file))
        throw std::runtime_error("cannot copy the progress file");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome(dir)));
}

// ---------------------------------------------------------------- the windows

// Whether a window of the given name was painted since armed.
class PaintWatch : public QObject {
public:
    void arm(const char *window)
    {
        FWindow = QLatin1String(window);
        FPainted = false;
    }
    bool painted() const { return FPainted; }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !FPainted && o->isWidgetType()
            && static_cast<QWidget *>(o)->window()->objectName() == FWindow)
            FPainted = true;
        return false;
    }

private:
    QString FWindow;
    bool FPainted = true;
};
PaintWatch *g_watch = nullptr;

// Runs the events until the armed window has painted; false when it never did.
bool untilPainted()
{
    for (int i = 0; i < 10'000 && !g_watch->painted(); ++i)
        QCoreApplication::processEvents();
    return g_watch->painted();
}

double processCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void press(QWidget *w, Qt::Key key, const QString &text = QString())
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &up);
}

QAction *action(const char *name) { return FMain->findChild<QAction *>(QLatin1String(name)); }

[[gnu::noinline]] TFNauka *openStudy()
{
    g_watch->arm("FNauka");
    action("mnuUcz")->trigger();
    return untilPainted() ? FMain->StudyWindow() : nullptr;
}

// Ends the sitting; the windows that stepped aside come back and are painted before
// anything is timed again (a learner reads the list before the next Ctrl+L).
void closeStudy()
{
    if (TFNauka *w = FMain->StudyWindow()) {
        g_watch->arm("FPliki");
        w->EndSession();
        settle();
        if (FPliki->isVisible())
            untilPainted();
    }
    settle();
}

// ---------------------------------------------------------------- (1) opening „Nauka”

void BM_OpenStudyWindow(benchmark::State &state)
{
    usePristineProgress(g_disk);
    closeStudy();
    std::size_t queue = 0;
    for (auto _ : state) {
        TFNauka *w = openStudy();
        if (!w) {
            state.SkipWithError("the study window was not painted");
            break;
        }
        queue = std::size_t(w->Session().dueLeft() + w->Session().newLeft());
        state.PauseTiming();
        closeStudy();
        state.ResumeTiming();
    }
    state.counters["queue"] = double(queue);
}

// range(0) 0: both files open already; 1: the progress file opened for the run, as
// Ctrl+L must (it is not open before), closed untimed as the window closes it.
void BM_RawOpenWork(benchmark::State &state)
{
    usePristineProgress(g_disk);
    const bool openEach = state.range(0) == 1;
    const QByteArray file = QFile::encodeName(progressFile(g_disk));
    sqlite3 *progress = nullptr, *lesson = nullptr;
    if (!openEach)
        sqlite3_open_v2(file.constData(), &progress, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_open_v2(QFile::encodeName(g_lesson).constData(), &lesson, SQLITE_OPEN_READONLY, nullptr);
    std::vector<std::pair<std::int64_t, int>> due;
    std::size_t bytes = 0;
    for (auto _ : state) {
        if (openEach)
            sqlite3_open_v2(file.constData(), &progress, SQLITE_OPEN_READWRITE, nullptr);
        due.clear();
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(progress, "SELECT record, due FROM cards WHERE lesson = ? AND due <= ? ORDER BY due", -1,
                           &st, nullptr);
        sqlite3_bind_int64(st, 1, g_lessonId);
        sqlite3_bind_int(st, 2, g_today);
        while (sqlite3_step(st) == SQLITE_ROW)
            due.emplace_back(sqlite3_column_int64(st, 0), sqlite3_column_int(st, 1));
        sqlite3_finalize(st);
        sqlite3_prepare_v2(lesson, "SELECT * FROM mowa WHERE ID = ?", -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, due.empty() ? 1 : due.front().first);
        if (sqlite3_step(st) == SQLITE_ROW) {
            std::string record;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const void *b = sqlite3_column_blob(st, c);
                record.append(static_cast<const char *>(b ? b : ""), std::size_t(sqlite3_column_bytes(st, c)));
            }
            bytes = record.size();
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(due.data());
        if (openEach) {
            state.PauseTiming();
            sqlite3_close(progress);
            state.ResumeTiming();
        }
    }
    if (!openEach)
        sqlite3_close(progress);
    sqlite3_close(lesson);
    state.counters["due_rows"] = double(due.size());
    state.counters["record_bytes"] = double(bytes);
}

// ---------------------------------------------------------------- (2) „Postępy”

void BM_OpenProgress(benchmark::State &state)
{
    usePristineProgress(g_disk);
    bool painted = true;
    platform::setModalHook([&](QDialog *d) {
        g_watch->arm("FPostepy");
        d->show();
        painted = painted && untilPainted();
        return int(QDialog::Rejected);
    });
    for (auto _ : state) {
        action("mnuPostepy")->trigger();
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
    platform::setModalHook({});
    if (!painted)
        state.SkipWithError("„Postępy” was not painted");
}

void BM_RawProgressReads(benchmark::State &state)
{
    usePristineProgress(g_disk);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(progressFile(g_disk)).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    struct Row {
        std::int64_t record;
        int state;
        double stability, difficulty;
        int due, last, first, reps, lapses;
    };
    std::vector<Row> cards;
    std::vector<std::array<int, 3>> days;
    for (auto _ : state) {
        cards.clear();
        days.clear();
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT record, state, stability, difficulty, due, last_day, first_day, reps, lapses"
                               " FROM cards WHERE lesson = ?", -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, g_lessonId);
        while (sqlite3_step(st) == SQLITE_ROW)
            cards.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int(st, 1), sqlite3_column_double(st, 2),
                             sqlite3_column_double(st, 3), sqlite3_column_int(st, 4), sqlite3_column_int(st, 5),
                             sqlite3_column_int(st, 6), sqlite3_column_int(st, 7), sqlite3_column_int(st, 8)});
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, "SELECT day, count(*), sum(grade >= 2) FROM reviews"
                               " WHERE lesson = ? AND day BETWEEN ? AND ? AND state_before <> 0 AND elapsed_days >= 1"
                               " GROUP BY day ORDER BY day", -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, g_lessonId);
        sqlite3_bind_int(st, 2, g_today - 29);
        sqlite3_bind_int(st, 3, g_today);
        while (sqlite3_step(st) == SQLITE_ROW)
            days.push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1), sqlite3_column_int(st, 2)});
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(cards.data());
        benchmark::DoNotOptimize(days.data());
    }
    sqlite3_close(db);
    state.counters["cards"] = double(cards.size());
    state.counters["days"] = double(days.size());
}

// ---------------------------------------------------------------- (3) one grade

QTemporaryDir *folderOf(const benchmark::State &state) { return state.range(0) == 0 ? g_disk : g_shm; }

// The timed part of a grade, a function of its own for profilers; t: process CPU times
// before the key, after its handler and after the paint.
[[gnu::noinline]] bool gradeUntilPainted(TFNauka *w, double *t)
{
    t[0] = processCpuUs();
    press(w, Qt::Key_3, QStringLiteral("3"));
    t[1] = processCpuUs();
    const bool painted = untilPainted();
    t[2] = processCpuUs();
    return painted;
}

void BM_Grade(benchmark::State &state)
{
    QTemporaryDir *dir = folderOf(state);
    usePristineProgress(dir);
    closeStudy();
    TFNauka *w = openStudy();
    std::int64_t sittings = 1, graded = 0;
    double keyUs = 0, paintUs = 0;   // CPU: the key's handler, then the paint
    for (auto _ : state) {
        state.PauseTiming();
        if (!w || w->Session().finished()) {
            // The day's cards are all graded: the learner's file as it was, a new sitting.
            closeStudy();
            usePristineProgress(dir);
            w = openStudy();
            ++sittings;
        }
        if (!w) {
            state.SkipWithError("the study window was not painted");
            break;
        }
        press(w, Qt::Key_Space, QStringLiteral(" "));
        g_watch->arm("FNauka");
        untilPainted();
        const std::int64_t before = w->Session().current().record;
        g_watch->arm("FNauka");
        state.ResumeTiming();
        double t[3];
        const bool painted = gradeUntilPainted(w, t);
        state.PauseTiming();
        keyUs += t[1] - t[0];
        paintUs += t[2] - t[1];
        if (!painted || (!w->Session().finished() && w->Session().current().record == before)) {
            state.SkipWithError("the grade did not show the next card");
            break;
        }
        ++graded;
        state.ResumeTiming();
    }
    closeStudy();
    state.counters["sittings"] = double(sittings);
    if (graded > 0) {
        state.counters["key_cpu_us"] = keyUs / double(graded);
        state.counters["paint_cpu_us"] = paintUs / double(graded);
    }
}

void BM_RawInsert(benchmark::State &state)
{
    QTemporaryDir *dir = folderOf(state);
    usePristineProgress(dir);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(progressFile(dir)).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    exec(db, "PRAGMA journal_mode = WAL");
    exec(db, "PRAGMA synchronous = FULL");
    sqlite3_stmt *st = nullptr, *begin = nullptr, *commit = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO reviews(lesson, record, time_ms, day, grade, elapsed_days,"
                           " stability, difficulty, state_before) VALUES (?, ?, 0, ?, 3, 0, 5.0, 5.0, 2)",
                       -1, &st, nullptr);
    sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
    sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
    std::int64_t record = 0;
    for (auto _ : state) {
        sqlite3_step(begin);
        sqlite3_reset(begin);
        sqlite3_bind_int64(st, 1, g_lessonId);
        sqlite3_bind_int64(st, 2, 1 + record++ % kRecords);
        sqlite3_bind_int(st, 3, g_today - 400);   // not today: the next sitting's cap stays
        check(sqlite3_step(st), db, "insert");
        sqlite3_reset(st);
        check(sqlite3_step(commit), db, "commit");
        sqlite3_reset(commit);
    }
    for (sqlite3_stmt *s : {st, begin, commit})
        sqlite3_finalize(s);
    sqlite3_close(db);
}

// CPU time is the process's: Qt scales pictures on threads of its own.
BENCHMARK(BM_OpenStudyWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(BM_RawOpenWork)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(BM_OpenProgress)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(BM_RawProgressReads)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(BM_Grade)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(BM_RawInsert)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->MeasureProcessCPUTime();


// The offscreen platform's notes on what it cannot do would drown the results.
void quietOffscreen(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (!text.startsWith(QLatin1String("This plugin does not support")))
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietOffscreen);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    // STUDY_BENCH_KEEP: the files stay there after the run (to look into them).
    const QString keep = qEnvironmentVariable("STUDY_BENCH_KEEP");
    QTemporaryDir disk(keep.isEmpty() ? QDir::tempPath() + QStringLiteral("/orlik-bench-XXXXXX")
                                      : keep + QStringLiteral("/orlik-bench-XXXXXX"));
    QTemporaryDir shm(QStringLiteral("/dev/shm/orlik-bench-XXXXXX"));
    disk.setAutoRemove(keep.isEmpty());
    if (!disk.isValid() || !shm.isValid()) {
        std::fprintf(stderr, "no temporary folders\n");
        return 1;
    }
    g_disk = &disk;
    g_shm = &shm;
    study::setWallClock([] { return kNow; });
    g_today = study::today();
    platform::setDialogs(std::make_shared<Answering>());
    platform::useManualClock();   // presentation timers never fire during a run
    PaintWatch watch;
    g_watch = &watch;
    app.installEventFilter(&watch);

    g_lesson = disk.filePath(QStringLiteral("lekcja.db"));
    writeLesson(g_lesson);
    platform::setProgramFolder(disk.path());
    createViewerWindows();
    FMain->show();
    FMain->Core().Buffer().lblBaza = g_lesson;
    FMain->Core().Buffer().lblDir = QFileInfo(g_lesson).absolutePath();
    FMain->Core().lblBazaClick();
    settle();
    if (FMain->Core().RowCount() != kRecords) {
        std::fprintf(stderr, "the lesson did not open\n");
        return 1;
    }
    g_pristine = disk.filePath(QStringLiteral("postepy-wzor.db"));
    writeProgress(g_pristine, viewer::readStudyLesson(FMain->Core()));

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    closeStudy();
    destroyViewerWindows();

    auto print = [&](const char *what, const std::string &a, const std::string &b, double goal) {
        const auto x = reporter.seconds.find(a), y = reporter.seconds.find(b);
        if (x == reporter.seconds.end() || y == reporter.seconds.end())
            return;
        std::printf("%s / raw: real %.2f, CPU %.2f (goal <= %g)\n", what, x->second.first / y->second.first,
                    x->second.second / y->second.second, goal);
    };
    print("open „Nauka” (Ctrl+L until painted)", "BM_OpenStudyWindow", "BM_RawOpenWork/0", 1.5);
    print("open „Nauka”, the raw side opening the progress file too", "BM_OpenStudyWindow", "BM_RawOpenWork/1", 1.5);
    print("„Postępy” until painted", "BM_OpenProgress", "BM_RawProgressReads", 1.5);
    print("grade „3” until the next card is painted (disk)", "BM_Grade/0", "BM_RawInsert/0", 2);
    print("grade „3” until the next card is painted (/dev/shm)", "BM_Grade/1", "BM_RawInsert/1", 2);
    return 0;
}

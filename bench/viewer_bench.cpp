// The viewer's heavy paths against the raw work they cannot avoid:
//  - the whole start of a new process until the list window shows a lesson of 5,000,
//    20,000 or 50,000 records with 40 KB pictures, over the same start with a lesson of
//    one record, against a small program that runs the list's SELECT through sqlite3
//    (also over its one-record run); each iteration starts both as new processes and
//    counts their CPU time (the machine is shared) and their wall time;
//  - opening and listing a lesson of 5,000 records with 40 KB pictures, against
//    reading the listed text columns straight from SQLite;
//  - showing one record (a 1920x1080 JPEG, two ~3 s MP3 recordings), against the
//    blob read, the JPEG decode and loading both sounds.
#include "RawLesson.h"
#include "Viewer.h"
#include "ViewerCore.h"

#include "Fajny.h"
#include "Jpeg.h"
#include "LessonFormat.h"
#include "SQLiteTable3.h"
#include "MediaPlayer.h"
#include "ProgramFolder.h"
#include "Timer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <SDL2/SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <turbojpeg.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QScreen>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Application.h"

// Builds throwaway lessons and program folders under one temporary directory, then times the
// viewer's own calls beside hand-written SQLite, libjpeg-turbo and SDL_mixer work on the same
// files. Fixtures are built lazily and cached in function statics, so the first benchmark that
// needs a lesson writes it and later ones reuse it. The start benchmark re-runs this same
// executable with --start, which main sends to startChild before any benchmark setup. That child
// builds the viewer windows and exits with status 0 from the first paint of the list grid.
// runProcess spawns each child and takes its CPU time from wait4's resource usage.
extern char **environ;

namespace {

// Points at main's QTemporaryDir. Every fixture path is built under it, so it must be set before
// any benchmark or fixture helper runs.
QTemporaryDir *g_dir = nullptr;

// Reads the second field of /proc/self/statm, the resident page count, and converts it to
// kilobytes. An unreadable file or a short parse gives 0.
long rssKb()
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    // The page size is divided first: 4096 bytes gives 4, so 1000 resident pages return 4000 KB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Counts SQLITE_DONE and SQLITE_ROW as success besides SQLITE_OK, so one helper can wrap open,
// exec, prepare and step alike. Any other code throws with the connection's last message.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// A lesson written with raw calls: records with the given picture bytes and sounds.
void writeLesson(const QString &path, int records, const std::string &picture,
                 const std::string &m1, const std::string &m2, bool alternate = false)
{
    // Removing the file first means the schema script runs against an empty database on every
    // call.
    QFile::remove(path);
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    // The COMMIT after the loop only succeeds if this script leaves a transaction open, so all
    // inserts land in one commit.
    check(sqlite3_exec(db,
                       rawlesson::kTablesIdentityBegin.c_str(),
                       nullptr, nullptr, nullptr),
          db, "schema");
    sqlite3_stmt *st = nullptr;
    // The first column gets NULL, then five bound texts, then two fixed literals, and the picture
    // blob goes last as parameter 6.
    check(sqlite3_prepare_v2(db, "INSERT INTO mowa VALUES(NULL,?,?,?,?,?,'Nie','Nie',?)", -1, &st, nullptr),
          db, "prepare");
    for (int i = 0; i < records; ++i) {
        char lp[16];
        // lp is zero-padded to five digits, so record 42 gets 00042 and text order matches numeric
        // order up to 99999 records.
        std::snprintf(lp, sizeof lp, "%05d", i + 1);
        const std::string w1 = "Fraza pierwsza numer " + std::to_string(i + 1);
        const std::string w2 = "The second phrase number " + std::to_string(i + 1);
        // With alternate, even and odd indexes get the prefixes 0 and 1. The first record names
        // 0a.mp3 and the second 1a.mp3.
        const std::string s1 = alternate ? std::to_string(i % 2) + m1 : m1;
        const std::string s2 = alternate ? std::to_string(i % 2) + m2 : m2;
        // SQLITE_TRANSIENT makes SQLite copy these strings, which are destroyed at the end of each
        // pass.
        sqlite3_bind_text(st, 1, lp, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, w1.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, w2.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, s1.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, s2.c_str(), -1, SQLITE_TRANSIENT);
        // SQLITE_STATIC is enough here because the caller's picture string outlives every step of
        // this statement.
        sqlite3_bind_blob(st, 6, picture.data(), int(picture.size()), SQLITE_STATIC);
        check(sqlite3_step(st), db, "insert");
        // Reset lets the one prepared statement be reused; each binding is overwritten on the next
        // pass.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// The fixed seed makes every run encode the same image, and the noise keeps the JPEG from
// shrinking to a trivial size.
std::string noiseJpeg(int w, int h, int quality)
{
    QImage img(w, h, QImage::Format_RGB888);
    QRandomGenerator rng(42);
    // Each byte is (x*7 + y*3)/5 plus the low five bits of a random draw, truncated to a uchar. At
    // x=10, y=5 the base is 17.
    for (int y = 0; y < h; ++y) {
        uchar *line = img.scanLine(y);
        for (int x = 0; x < w * 3; ++x)
            line[x] = uchar((x * 7 + y * 3) / 5 + (rng.generate() & 0x1F));
    }
    // The bytes are copied into std::string because writeLesson and the raw benchmark take the
    // picture in that form.
    const QByteArray b = platform::encodeJpeg(img, quality);
    return std::string(b.constData(), size_t(b.size()));
}

// Puts the lesson path and its folder into the core's buffer, so the later lblBazaClick acts on
// that lesson.
void setUpViewer(const QString &lesson)
{
    // Destroying first stops windows left by an earlier benchmark from carrying state into this
    // one.
    destroyViewerWindows();
    platform::setProgramFolder(g_dir->path());
    createViewerWindows();
    FMain->show();
    FMain->Core().Buffer().lblBaza = lesson;
    FMain->Core().Buffer().lblDir = QFileInfo(lesson).absolutePath();
}

// ---------------------------------------------------------------- (a) open and list

const int kRecords = 5000;

// Writes the 5,000-record lesson on the first call only. Each record carries 40 KB of one repeated
// byte and the same two sound names.
QString listLesson()
{
    static QString path;
    if (path.isEmpty()) {
        path = g_dir->filePath(QStringLiteral("lista.db"));
        writeLesson(path, kRecords, std::string(40 * 1024, '\x5A'), "a.mp3", "b.mp3");
    }
    return path;
}

void BM_ViewerOpenAndList(benchmark::State &state)
{
    const QString path = listLesson();
    setUpViewer(path);
    long before = rssKb(), growth = 0;
    for (auto _ : state) {
        // Each iteration reopens and relists the same lesson. The growth counter keeps the largest
        // resident size seen above the level measured before the loop.
        FMain->Core().lblBazaClick();
        growth = std::max(growth, rssKb() - before);
        // Reading the grid's row count after each open keeps the listing from being treated as
        // unused.
        benchmark::DoNotOptimize(FPliki->findChild<TFajny *>(QStringLiteral("G1"))->RowCount());
    }
    // The grid must end with one row more than the records, here 5001, or the run is marked as
    // failed.
    if (FPliki->findChild<TFajny *>(QStringLiteral("G1"))->RowCount() != kRecords + 1)
        state.SkipWithError("the list is not complete");
    state.counters["rss_growth_MB"] = double(growth) / 1024.0;
    // 5000 × 40 KB ≈ 195.3 MB of stored pictures, for comparison with rss_growth_MB.
    state.counters["pictures_MB"] = double(kRecords) * 40.0 / 1024.0;
    destroyViewerWindows();
}

void BM_RawListTextColumns(benchmark::State &state)
{
    const QString path = listLesson();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_stmt *st = nullptr;
        // The query joins mowa and autor with no condition, so it returns the records times
        // autor's row count.
        sqlite3_prepare_v2(db,
                           "SELECT ID, lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2, ID2, kod1, "
                           "kod2, lekcja FROM  mowa,autor ORDER BY lp",
                           -1, &st, nullptr);
        std::size_t bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Twelve matches the select list. A NULL column gives a null pointer and adds nothing
            // to the byte count.
            for (int c = 0; c < 12; ++c) {
                const unsigned char *t = sqlite3_column_text(st, c);
                if (t)
                    bytes += std::string(reinterpret_cast<const char *>(t)).size();
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        benchmark::DoNotOptimize(bytes);
    }
}

// The access layer's share of the open: the list query alone.
void BM_StoreListQuery(benchmark::State &state)
{
    // Runs lesson::kListQuery through the access layer each iteration and keeps only the row
    // count, against the same file the raw read uses.
    const QString path = listLesson();
    for (auto _ : state) {
        TSQLiteDatabase db(path.toStdString());
        auto t = db.GetTable(lesson::kListQuery);
        benchmark::DoNotOptimize(t->RowCount());
    }
}

// ---------------------------------------------------------------- (c) the whole start

std::string g_self;

// The program's start as its main() makes it, in this process, until the list window
// has painted its list; then the process ends at once.
int startChild(int argc, char **argv, const QString &folder)
{
    // It is set only when unset, so a value from the parent's environment wins.
    if (qEnvironmentVariableIsEmpty("SDL_NO_SIGNAL_HANDLERS"))
        qputenv("SDL_NO_SIGNAL_HANDLERS", "1");
    platform::TApplication app(argc, argv, QStringLiteral("Orlik"));
    // The folder is set before the windows are built, so they are made against the folder whose
    // Orlik.ini names the lesson.
    platform::setProgramFolder(folder);
    platform::initAudio();
    createViewerWindows();
    // Returning false lets the paint finish. The queued _Exit(0) then ends the child without
    // teardown, so its measured time stops at the list's paint.
    struct ListPainted : QObject {
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)   // ends right after this paint
                QMetaObject::invokeMethod(qApp, [] { std::_Exit(0); }, Qt::QueuedConnection);
            return false;
        }
    } painted;
    FPliki->findChild<TFajny *>(QStringLiteral("G1"))->viewport()->installEventFilter(&painted);
    FMain->setAttribute(Qt::WA_DeleteOnClose);
    // main has already chosen the offscreen platform, so the window gets a screen-sized area
    // before maximizing.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        FMain->setGeometry(screen->availableGeometry());
    FMain->showMaximized();
    // A normal return from exec means no paint arrived. Both 3 and 4 are nonzero, so runProcess in
    // the parent throws.
    return app.exec() == 0 ? 3 : 4;   // the list never showed
}

struct Run {
    // Milliseconds for one child: user plus system CPU time, and elapsed steady-clock time.
    double cpuMs = 0, wallMs = 0;
};

// Spawns argv[0] with this process's environment and blocks in wait4 for that one child.
Run runProcess(const std::vector<std::string> &argv)
{
    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Only descriptor 1 goes to /dev/null; stderr still reaches the terminal.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    // The clock starts before the spawn, so wall time includes process creation.
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ) != 0)
        throw std::runtime_error("spawn " + argv[0]);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    rusage u{};
    // wait4 fills u with the child's own resource usage, which lets CPU time be measured apart
    // from other load.
    wait4(pid, &status, 0, &u);
    const auto t1 = std::chrono::steady_clock::now();
    // A signal or a nonzero exit throws, naming the program and its first argument.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(argv[0] + " " + argv[1] + " failed");
    Run r;
    r.wallMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    // For example, 0.5 s user time plus 0.25 s system time gives 500 + 250 = 750 ms.
    r.cpuMs = (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    return r;
}

// A program folder whose settings name a lesson of n records with 40 KB pictures.
QString startFolder(int n)
{
    // Cached per n, so each size's lesson and ini are written once, although every size's run also
    // asks for n = 1.
    static std::map<int, QString> made;
    if (auto it = made.find(n); it != made.end())
        return it->second;
    const QString folder = g_dir->filePath(QStringLiteral("start%1").arg(n));
    QDir().mkpath(folder);
    const QString lesson = folder + QStringLiteral("/lekcja.db");
    writeLesson(lesson, n, std::string(40 * 1024, '\x5A'), "a.mp3", "b.mp3");
    // Orlik.ini gets one [Plik] section whose Nazwa key holds the lesson's path under the
    // temporary directory.
    QFile ini(folder + QStringLiteral("/Orlik.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Plik]\nNazwa=" + lesson.toUtf8() + "\n");
    ini.close();
    made[n] = folder;
    return folder;
}

// Each iteration: Orlik's start and the raw SELECT's program, on the lesson of range(0)
// records and on one of one record, each in a new process. x_raw is the start's time
// over its one-record start against the raw program's over its own one-record run;
// x_raw_whole puts the raw program's whole run below instead.
void BM_OrlikStartUntilListShows(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QString big = startFolder(n), one = startFolder(1);
    // The raw program receives the lesson file itself, while the start children receive the
    // folder.
    const std::string raw = RAW_LIST_READ_EXE;
    auto lessonOf = [](const QString &folder) { return (folder + QStringLiteral("/lekcja.db")).toStdString(); };
    std::vector<double> startN, start1, rawN, raw1, wallN, wall1, rawWallN, rawWall1;
    for (auto _ : state) {
        // Four children run in a fixed order each iteration. Manual time records the large start's
        // CPU time as the iteration time.
        const Run sN = runProcess({g_self, "--start", big.toStdString()});
        const Run s1 = runProcess({g_self, "--start", one.toStdString()});
        const Run rN = runProcess({raw, lessonOf(big)});
        const Run r1 = runProcess({raw, lessonOf(one)});
        startN.push_back(sN.cpuMs);
        start1.push_back(s1.cpuMs);
        rawN.push_back(rN.cpuMs);
        raw1.push_back(r1.cpuMs);
        wallN.push_back(sN.wallMs);
        wall1.push_back(s1.wallMs);
        rawWallN.push_back(rN.wallMs);
        rawWall1.push_back(r1.wallMs);
        state.SetIterationTime(sN.cpuMs / 1e3);
    }
    // For even sizes this takes the upper middle value. With the registered 7 iterations it is the
    // 4th sorted value.
    auto med = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    // Subtracting the one-record runs removes the fixed start costs. Start times of 900 and 300 ms
    // against raw times of 120 and 20 ms give x_raw = 600/100 = 6.
    const double extra = med(startN) - med(start1), rawExtra = med(rawN) - med(raw1);
    state.counters["start_ms"] = med(startN);
    state.counters["start_1_ms"] = med(start1);
    state.counters["raw_ms"] = med(rawN);
    state.counters["raw_1_ms"] = med(raw1);
    state.counters["x_raw"] = extra / rawExtra;
    // The same extra over the raw program's full run: 600/120 = 5.
    state.counters["x_raw_whole"] = extra / med(rawN);
    state.counters["wall_x_raw"] = (med(wallN) - med(wall1)) / (med(rawWallN) - med(rawWall1));
}

// ---------------------------------------------------------------- (b) show one record

struct ShowFixture {
    // Stays empty until showFixture has built everything, so it doubles as the built flag.
    QString lesson;
    std::string jpeg;
    // The 0-prefixed sound files that the first record names and the raw benchmark loads.
    QString mp3a, mp3b;
};

ShowFixture &showFixture()
{
    static ShowFixture f;
    if (!f.lesson.isEmpty())
        return f;
    // Built once: a 1920x1080 JPEG at quality 60, two 3 s 440 Hz mono tones at 22050 Hz, their
    // 1-prefixed copies, and the two-record lesson.
    f.jpeg = noiseJpeg(1920, 1080, 60);
    f.mp3a = g_dir->filePath(QStringLiteral("0a.mp3"));
    f.mp3b = g_dir->filePath(QStringLiteral("0b.mp3"));
    for (const QString &p : {f.mp3a, f.mp3b}) {
        const QString wav = p + QStringLiteral(".wav");
        // sox writes a WAV tone, lame turns it into the MP3, and the WAV is removed. Exit codes
        // are not read, so a missing tool shows only as a missing MP3, which BM_ViewerShowRecord
        // checks.
        QProcess::execute(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("22050"),
                                                   QStringLiteral("-c"), QStringLiteral("1"), wav,
                                                   QStringLiteral("synth"), QStringLiteral("3"),
                                                   QStringLiteral("sine"), QStringLiteral("440")});
        QProcess::execute(QStringLiteral("lame"), {QStringLiteral("--quiet"), wav, p});
        QFile::remove(wav);
    }
    // Records alternate between two copies of the sounds, so each shown record
    // really measures both (a name equal to the one shown before is not measured again).
    QFile::copy(f.mp3a, g_dir->filePath(QStringLiteral("1a.mp3")));
    QFile::copy(f.mp3b, g_dir->filePath(QStringLiteral("1b.mp3")));
    // The lesson path is set last, so a nonempty path means every step above has run.
    f.lesson = g_dir->filePath(QStringLiteral("pokaz.db"));
    writeLesson(f.lesson, 2, f.jpeg, "a.mp3", "b.mp3", true);
    return f;
}

void BM_ViewerShowRecord(benchmark::State &state)
{
    ShowFixture &f = showFixture();
    if (!QFile::exists(f.mp3a)) {
        state.SkipWithError("sox or lame missing");
        return;
    }
    // The lesson is opened before timing, so only showing a record is measured.
    setUpViewer(f.lesson);
    FMain->Core().lblBazaClick();
    int id = 0;
    for (auto _ : state) {
        // IDs alternate 1, 2, 1, … so consecutive shows differ in record and in sound file names.
        FMain->Core().Buffer().edID = QString::number(id % 2 + 1);
        ++id;
        FMain->mnuEdytujClick();
        benchmark::DoNotOptimize(FObraz->Picture().width());
    }
    // After the loop, lblCzas1 must read 3 and the picture window must hold a picture, or the run
    // is marked as failed.
    if (FMain->Core().Buffer().lblCzas1 != QStringLiteral("3") || !FObraz->HasPicture())
        state.SkipWithError("the record was not shown");
    state.counters["jpeg_KB"] = double(f.jpeg.size()) / 1024.0;
    destroyViewerWindows();
}

void BM_RawShowWork(benchmark::State &state)
{
    ShowFixture &f = showFixture();
    // Does by hand what showing a record needs: fetch the row, copy its blob, decode it to RGB,
    // and load both sounds and read their durations.
    platform::initAudio();
    tjhandle tj = tjInitDecompress();
    // The buffer fits exactly one 1920x1080 RGB image, the only size this fixture writes.
    std::vector<unsigned char> rgb(1920 * 1080 * 3);
    sqlite3 *db = nullptr;
    sqlite3_open(f.lesson.toUtf8().constData(), &db);
    int id = 0;
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        // Preparing inside the loop keeps the statement setup inside the raw cost.
        sqlite3_prepare_v2(db, "SELECT * FROM mowa WHERE ID=?", -1, &st, nullptr);
        sqlite3_bind_int(st, 1, id % 2 + 1);
        ++id;
        sqlite3_step(st);
        // Index 8 is the ninth column, the blob that writeLesson binds last.
        const void *blob = sqlite3_column_blob(st, 8);
        const int size = sqlite3_column_bytes(st, 8);
        // The copy is taken before finalize, after which the blob pointer is no longer valid.
        std::string copy(static_cast<const char *>(blob), size_t(size));
        sqlite3_finalize(st);
        int w = 0, h = 0, sub = 0, cs = 0;
        tjDecompressHeader3(tj, reinterpret_cast<const unsigned char *>(copy.data()), (unsigned long)copy.size(), &w, &h, &sub, &cs);
        // A pitch of 0 means tightly packed rows of w*3 bytes.
        tjDecompress2(tj, reinterpret_cast<const unsigned char *>(copy.data()), (unsigned long)copy.size(), rgb.data(), w, 0, h, TJPF_RGB, 0);
        // This always loads the 0-prefixed files; their 1-prefixed copies hold the same bytes.
        for (const QString &p : {f.mp3a, f.mp3b}) {
            Mix_Music *m = Mix_LoadMUS(p.toUtf8().constData());
            benchmark::DoNotOptimize(Mix_MusicDuration(m));
            Mix_FreeMusic(m);
        }
        benchmark::DoNotOptimize(rgb.data());
    }
    sqlite3_close(db);
    tjDestroy(tj);
}

} // namespace

// Seven spawns per size feed the medians. Manual time reports the CPU time set in the loop instead
// of this process's own time.
BENCHMARK(BM_OrlikStartUntilListShows)->Arg(5000)->Arg(20000)->Arg(50000)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewerOpenAndList)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawListTextColumns)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StoreListQuery)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ViewerShowRecord)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawShowWork)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    // Set before any application object, so the parent and the --start children all run without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    // This branch runs before any benchmark setup. argc = 1 hides the flag and the folder from the
    // child's application object.
    if (argc > 2 && std::strcmp(argv[1], "--start") == 0) {
        const QString folder = QString::fromLocal8Bit(argv[2]);
        argc = 1;
        return startChild(argc, argv, folder);
    }
    // The canonical path of this executable lets runProcess start it again as the child.
    g_self = std::filesystem::canonical("/proc/self/exe").string();
    QApplication app(argc, argv);
    // dir lives until main returns, so the fixture files last through every benchmark and are
    // removed at exit.
    QTemporaryDir dir;
    g_dir = &dir;
    platform::useManualClock();   // presentation timers never fire during a run
    platform::initAudio();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Windows left by the last benchmark are destroyed while app still exists.
    destroyViewerWindows();
    return 0;
}

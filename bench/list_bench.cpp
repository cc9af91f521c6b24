// Loading the record list of lessons of 500, 5,000 and 50,000 records with 40 KB JPEG
// pictures, each against the raw read of the listed columns in the same run:
//  - the first load in a fresh process: each iteration starts this program again as a
//    child that opens the lesson and loads it once, timed inside the child from opening
//    the connection to the last row (so the program's start-up is left out but every
//    allocation, page cache included, is new); the file itself is in the system's
//    cache for the raw read and the load alike;
//  - warm reloads in one connection, and reloads on a fresh connection each time (as a
//    program does that reopens the lesson for each load), for several page-cache sizes;
//  - filling the grid from a loaded list, and the bytes the list and the grid hold
//    against the listed text.
// Children report "nanoseconds heldBytes peakBytes textBytes" on their standard output.
#include "RawLesson.h"
#include "Fajny.h"
#include "Jpeg.h"
#include "LessonRead.h"
#include "ListSource.h"
#include "SQLiteTable3.h"
#include "TextCodec.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr const char *kRawQuery =
    "SELECT ID, lp, werset1, werset2, muzyk1, muzyk2, znak1, znak2, ID2, kod1, kod2, lekcja "
    "FROM  mowa,autor ORDER BY lp";

std::string g_self;

// ---------------------------------------------------------------- lessons

rawlesson::TempFiles made;

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// A JPEG of about 40 KB: noise compresses badly, so a small picture reaches the size.
std::string picture40k()
{
    std::mt19937 rng(7);
    for (int side = 96;; side += 8) {
        QImage img(side, side, QImage::Format_RGB32);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                img.setPixel(x, y, rng() & 0xFFFFFF);
        const QByteArray jpeg = platform::encodeJpeg(img, 85);
        if (jpeg.size() >= 40 * 1024)
            return jpeg.toStdString();
    }
}

// Windows-1250 phrases with Polish letters, about as long as a lesson's.
std::string phrase(std::mt19937 &rng, int words)
{
    static const char *const pool[] = {"\xBF\xF3\xB3w", "ala", "kot", "\xB3\xB9ka", "\xE6ma",
                                       "zebra", "\xF3semka", "pies", "dom", "\x9Cwiat",
                                       "jest", "ma", "Good", "morning", "house", "dog"};
    std::string s;
    for (int i = 0; i < words; ++i) {
        if (i)
            s += ' ';
        s += pool[rng() % 16];
    }
    return s;
}

const std::string &lessonOf(int n)
{
    static std::vector<std::pair<int, std::string>> done;
    for (const auto &d : done)
        if (d.first == n)
            return d.second;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("bench_list_" + std::to_string(n) + ".db")).string();
    std::filesystem::remove(path);
    made.paths.push_back(path);
    static const std::string jpeg = picture40k();
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.c_str(), &db), db, "open");
    check(sqlite3_exec(db,
                       rawlesson::kTablesIdentityBegin.c_str(),
                       nullptr, nullptr, nullptr),
          db, "schema");
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO mowa VALUES(NULL,?,?,?,?,?,?,?,?)", -1, &st, nullptr), db,
          "prepare");
    std::mt19937 rng{static_cast<unsigned>(n)};
    std::string picture = jpeg;
    for (int i = 0; i < n; ++i) {
        char lp[16];
        std::snprintf(lp, sizeof lp, "%05d", i + 1);
        const std::string w1 = phrase(rng, 5 + int(rng() % 4));
        const std::string w2 = phrase(rng, 5 + int(rng() % 4));
        const std::string m1 = "nagranie" + std::to_string(i + 1) + "a.mp3";
        const std::string m2 = "nagranie" + std::to_string(i + 1) + "b.mp3";
        std::memcpy(&picture[picture.size() - 8], &i, sizeof i);   // pictures differ
        const std::string texts[] = {lp, w1, w2, m1, m2, "Nie", i % 3 ? "Nie" : "Tak"};
        for (int k = 0; k < 7; ++k)
            sqlite3_bind_text(st, k + 1, texts[k].data(), int(texts[k].size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(st, 8, picture.data(), int(picture.size()), SQLITE_STATIC);
        check(sqlite3_step(st), db, "insert");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
    done.emplace_back(n, path);
    return done.back().second;
}

// ---------------------------------------------------------------- measuring

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// CPU time of this process: steadier than the clock on a machine shared with others.
long long cpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

std::size_t heapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

long long rssBytes()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

long long peakRssBytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss * 1024LL;
}

// The raw work: one step loop over the listed columns, every byte looked at.
std::size_t rawRead(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, kRawQuery, -1, &st, nullptr), db, "prepare");
    std::size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < 12; ++c) {
            const auto *t = sqlite3_column_text(st, c);
            const int n = sqlite3_column_bytes(st, c);
            bytes += std::size_t(n) + (t && n ? t[n - 1] : 0);
        }
    sqlite3_finalize(st);
    return bytes;
}

void setCache(sqlite3 *db, int kib)
{
    if (kib > 0)
        check(sqlite3_exec(db, ("PRAGMA cache_size = -" + std::to_string(kib) + ";").c_str(), nullptr,
                           nullptr, nullptr),
              db, "cache");
}

// The programs' list columns.
void setUpColumns(TFajny &g)
{
    g.resize(800, 600);
    g.setColCount(9);
    g.setRowCount(2);
    g.setFixedRows(1);
    g.setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
    for (int c = 0; c < 9; ++c)
        g.setCells(c, 0, QStringLiteral("H%1").arg(c));
    g.HideColumns(5, 8);
}

// ---------------------------------------------------------------- the child

// argv: --child raw|list|grid path cacheKiB (0: as the store sets it)
int childMain(int argc, char **argv)
{
    if (argc < 5)
        return 2;
    const std::string mode = argv[2], path = argv[3];
    const int cache = std::atoi(argv[4]);
    std::unique_ptr<QApplication> app;
    std::unique_ptr<TFajny> grid;
    if (mode == "grid") {
        static int qargc = 1;
        static char name[] = "bench_list";
        static char *qargv[] = {name, nullptr};
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = std::make_unique<QApplication>(qargc, qargv);
        grid = std::make_unique<TFajny>();
        setUpColumns(*grid);
    }
    QImage canvas(800, 600, QImage::Format_RGB32);
    if (grid) {
        // The empty list's first paint (fonts, glyphs) belongs to the program's start.
        QPainter p(&canvas);
        grid->render(&p);
    }
    const std::size_t heap0 = heapInUse();
    const long long rss0 = rssBytes();
    const long long t0 = nowNs(), c0 = cpuNs();
    std::size_t text = 0;
    if (mode == "rawstore") {   // the raw loop on a connection set up as the store does
        TSQLiteDatabase db(path);
        setCache(db.Handle(), cache);
        text = rawRead(db.Handle());
    } else if (mode == "raw") {
        sqlite3 *db = nullptr;
        check(sqlite3_open(path.c_str(), &db), db, "open");
        setCache(db, cache);
        text = rawRead(db);
        sqlite3_close(db);
    }
    std::shared_ptr<lesson::ListRows> rows;   // held until measured, as a program holds it
    if (mode != "raw" && mode != "rawstore") {
        {
            TSQLiteDatabase db(path);
            setCache(db.Handle(), cache);
            rows = std::make_shared<lesson::ListRows>(lesson::readList(db));
        }
        text = rows->textBytes();
        if (grid) {
            ShowListRows(*grid, rows);
            QPainter p(&canvas);
            grid->render(&p);   // the first screen of the list
        }
    }
    const long long t1 = nowNs(), c1 = cpuNs();
    std::printf("%lld %lld %zu %lld %zu\n", c1 - c0, t1 - t0, heapInUse() - heap0, peakRssBytes() - rss0,
                text);
    return 0;
}

struct ChildResult {
    double cpu = 0, wall = 0, held = 0, peak = 0, text = 0;
};

ChildResult runChild(const std::string &mode, const std::string &path, int cache)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    const std::string cacheArg = std::to_string(cache);
    std::vector<char *> args = {g_self.data(), const_cast<char *>("--child"), const_cast<char *>(mode.c_str()),
                                const_cast<char *>(path.c_str()), const_cast<char *>(cacheArg.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, g_self.c_str(), &fa, nullptr, args.data(), environ) != 0)
        throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, std::size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ChildResult r;
    if (std::sscanf(out.c_str(), "%lf %lf %lf %lf %lf", &r.cpu, &r.wall, &r.held, &r.peak, &r.text) != 5)
        throw std::runtime_error("child gave no result: " + out);
    return r;
}

// ---------------------------------------------------------------- first loads

// Each iteration: the raw read and then the mode's load, each in its own new process.
// The time is the children's CPU time (the machine is shared); wall times are counters.
void firstLoad(benchmark::State &state, const char *mode, int cache)
{
    const std::string &path = lessonOf(int(state.range(0)));
    double raw = 0, own = 0, rawWall = 0, ownWall = 0, held = 0, peak = 0, rawPeak = 0, text = 0;
    for (auto _ : state) {
        const ChildResult r = runChild("raw", path, 0);
        const ChildResult m = runChild(mode, path, cache);
        state.SetIterationTime(m.cpu / 1e9);
        raw += r.cpu;
        own += m.cpu;
        rawWall += r.wall;
        ownWall += m.wall;
        held += m.held;
        peak += m.peak;
        rawPeak += r.peak;
        text = m.text;
    }
    const double n = double(state.iterations());
    state.counters["raw_ms"] = raw / n / 1e6;
    state.counters["x_raw"] = own / raw;
    state.counters["wall_ms"] = ownWall / n / 1e6;
    state.counters["wall_x_raw"] = ownWall / rawWall;
    state.counters["held_B"] = held / n;
    state.counters["peak_B"] = peak / n;
    state.counters["raw_peak_B"] = rawPeak / n;
    state.counters["text_B"] = text;
    state.counters["held_x_text"] = held / n / text;
    // The peak's growth over the listed text; the goal is at most 2 plus a constant.
    state.counters["peak_x_text"] = peak / n / text;
}

void BM_FirstLoadList(benchmark::State &s) { firstLoad(s, "list", 0); }
void BM_FirstLoadGrid(benchmark::State &s) { firstLoad(s, "grid", 0); }
// The store's load with the page cache forced to range(1) KiB.
void BM_FirstLoadListCache(benchmark::State &s) { firstLoad(s, "list", int(s.range(1))); }
// The raw loop on a connection opened by the store (its settings, no list building).
void BM_FirstLoadRawStoreCache(benchmark::State &s) { firstLoad(s, "rawstore", int(s.range(1))); }

void firstLoadArgs(benchmark::internal::Benchmark *b)
{
    b->UseManualTime()->Unit(benchmark::kMillisecond);
    b->Args({500})->Args({5000})->Args({50000});
    b->Iterations(5);
}
void cacheArgs(benchmark::internal::Benchmark *b)
{
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    for (int n : {5000, 50000})
        for (int kib : {2000, 8192, 32768})
            b->Args({n, kib});
}
BENCHMARK(BM_FirstLoadList)->Apply(firstLoadArgs);
BENCHMARK(BM_FirstLoadGrid)->Apply(firstLoadArgs);
BENCHMARK(BM_FirstLoadListCache)->Apply(cacheArgs);
BENCHMARK(BM_FirstLoadRawStoreCache)->Apply(cacheArgs);

// ---------------------------------------------------------------- reloads

// Raw and store reloads in one connection, cache range(1) KiB (0: as the store sets it).
void BM_ReloadRaw(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(lessonOf(int(state.range(0))).c_str(), &db), db, "open");
    setCache(db, int(state.range(1)));
    rawRead(db);
    for (auto _ : state)
        benchmark::DoNotOptimize(rawRead(db));
    sqlite3_close(db);
}

void BM_ReloadList(benchmark::State &state)
{
    TSQLiteDatabase db(lessonOf(int(state.range(0))));
    setCache(db.Handle(), int(state.range(1)));
    lesson::readList(db);
    for (auto _ : state)
        benchmark::DoNotOptimize(lesson::readList(db));
}

// A new connection for every load, in a process that has loaded before.
void BM_ReloadListNewConnection(benchmark::State &state)
{
    const std::string &path = lessonOf(int(state.range(0)));
    for (auto _ : state) {
        TSQLiteDatabase db(path);
        setCache(db.Handle(), int(state.range(1)));
        benchmark::DoNotOptimize(lesson::readList(db));
    }
}

void reloadArgs(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond);
    for (int n : {500, 5000, 50000})
        for (int kib : {0, 2000, 8192, 32768})
            b->Args({n, kib});
}
BENCHMARK(BM_ReloadRaw)->Apply(reloadArgs);
BENCHMARK(BM_ReloadList)->Apply(reloadArgs);
BENCHMARK(BM_ReloadListNewConnection)->Apply(reloadArgs);

// ---------------------------------------------------------------- grid

std::shared_ptr<lesson::ListRows> listOf(int n)
{
    TSQLiteDatabase db(lessonOf(n));
    return std::make_shared<lesson::ListRows>(lesson::readList(db));
}

// Filling a new grid from a loaded list, and what the grid then holds beyond the list.
void BM_GridFill(benchmark::State &state)
{
    const auto rows = listOf(int(state.range(0)));
    std::size_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t before = heapInUse();
        {
            TFajny g;
            setUpColumns(g);
            state.ResumeTiming();
            ShowListRows(g, rows);
            state.PauseTiming();
            held = heapInUse() - before;
        }
        state.ResumeTiming();
    }
    state.counters["text_B"] = double(rows->textBytes());
    state.counters["grid_B"] = double(held);
    state.counters["grid_x_text"] = double(held) / double(rows->textBytes());
}

// The same rows written cell by cell into the grid's own storage (converted once per
// cell), and what that storage holds.
void BM_GridFillByCells(benchmark::State &state)
{
    const auto rows = listOf(int(state.range(0)));
    TFajny g;
    setUpColumns(g);
    std::size_t held = 0;
    for (auto _ : state) {
        g.ClearAllRows();
        g.setRowCount(2);
        const std::size_t before = heapInUse();
        g.setRowCount(rows->size() + 1);
        for (int r = 0; r < rows->size(); ++r) {
            g.setCells(0, r + 1, QString::number(r + 1));
            for (int c = 0; c < lesson::kListColumnCount; ++c) {
                const std::string_view v = rows->cell(r, lesson::ListColumn(c));
                g.setCells(c + 1, r + 1,
                           platform::fromAnsi(QByteArray::fromRawData(v.data(), qsizetype(v.size()))));
            }
        }
        held = heapInUse() - before;
    }
    state.counters["text_B"] = double(rows->textBytes());
    state.counters["grid_B"] = double(held);
    state.counters["grid_x_text"] = double(held) / double(rows->textBytes());
}

// Painting one screen and scrolling one page, at the top and near the end.
void BM_GridPaintScroll(benchmark::State &state)
{
    const auto rows = listOf(int(state.range(0)));
    TFajny g;
    setUpColumns(g);
    ShowListRows(g, rows);
    QImage canvas(800, 600, QImage::Format_RGB32);
    int top = 1;
    for (auto _ : state) {
        g.setTopRow(top);
        QPainter p(&canvas);
        g.render(&p);
        top = top + 20 < g.RowCount() - 40 ? top + 20 : 1;
    }
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->Arg(500)->Arg(5000)->Arg(50000);
}
BENCHMARK(BM_GridFill)->Apply(sizes);
BENCHMARK(BM_GridFillByCells)->Apply(sizes);
BENCHMARK(BM_GridPaintScroll)->Unit(benchmark::kMicrosecond)->Arg(500)->Arg(50000);

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return childMain(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--make") == 0) {   // a lesson kept for probing
        std::printf("%s\n", lessonOf(std::atoi(argv[2])).c_str());
        made.paths.clear();
        return 0;
    }
    g_self = std::filesystem::canonical("/proc/self/exe").string();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

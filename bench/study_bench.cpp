// The study mode against the raw SQLite work of the same job, on one progress file:
//  - the day's queue of a 50,000-record lesson with 50,000 reviews (cards read, deleted
//    records dropped, due ones ordered, new ones picked) against the raw SELECT of the
//    due rows in due order (goal: at most 1.5 times);
//  - one grade (review and card in one durable transaction) against one raw INSERT in a
//    transaction of its own on the same file, same journal and sync (goal: at most 2 times).
// Two lessons: one where a fifth of the records is due, one where every record is due.
// On a busy machine run it with --benchmark_repetitions=5: the ratios then use the medians.
#include "Queue.h"
#include "Session.h"
#include "Store.h"

#include <QTemporaryDir>
#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kRecords = 50'000;
constexpr int kToday = 2'461'000;

QTemporaryDir *g_dir = nullptr;
study::ProgressStore *g_store = nullptr;
sqlite3 *g_raw = nullptr;
std::int64_t g_lesson[2] = {};
std::vector<std::int64_t> g_order;

void rawExec(const char *sql)
{
    if (sqlite3_exec(g_raw, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(g_raw));
        std::exit(1);
    }
}

// 45,000 records studied, 5,000 of them twice (50,000 reviews), 5,000 never; dueShare
// of the studied ones due today or earlier.
void fill(std::int64_t lesson, int dueEvery)
{
    rawExec("BEGIN");
    sqlite3_stmt *card = nullptr, *review = nullptr;
    sqlite3_prepare_v2(g_raw, "INSERT INTO cards VALUES (?, ?, 2, 5.0, 5.0, ?, ?, ?, ?, 0)", -1, &card, nullptr);
    sqlite3_prepare_v2(g_raw, "INSERT INTO reviews(lesson, record, time_ms, day, grade, elapsed_days,"
                              " stability, difficulty, state_before) VALUES (?, ?, 0, ?, 3, 0, 5.0, 5.0, 0)",
                       -1, &review, nullptr);
    for (int r = 1; r <= 45'000; ++r) {
        const int reps = r <= 5'000 ? 2 : 1;
        const int due = r % dueEvery == 0 ? kToday - r % 7 : kToday + 1 + r % 40;
        sqlite3_bind_int64(card, 1, lesson);
        sqlite3_bind_int64(card, 2, r);
        sqlite3_bind_int(card, 3, due);
        sqlite3_bind_int(card, 4, kToday - 3);
        sqlite3_bind_int(card, 5, kToday - 10);
        sqlite3_bind_int(card, 6, reps);
        sqlite3_step(card);
        sqlite3_reset(card);
        for (int i = 0; i < reps; ++i) {
            sqlite3_bind_int64(review, 1, lesson);
            sqlite3_bind_int64(review, 2, r);
            sqlite3_bind_int(review, 3, kToday - 10 + i);
            sqlite3_step(review);
            sqlite3_reset(review);
        }
    }
    sqlite3_finalize(card);
    sqlite3_finalize(review);
    rawExec("COMMIT");
}

void BM_StudyQueue(benchmark::State &state)
{
    const std::int64_t lesson = g_lesson[state.range(0)];
    std::size_t size = 0;
    // As a sitting does: the lesson's index is built when the lesson is opened, the
    // buffers of the rows read are kept from one build to the next.
    const study::LessonIndex index(g_order);
    study::QueueInput in;
    for (auto _ : state) {
        g_store->queueInput(lesson, kToday, in);
        const auto queue = study::buildQueue(g_order, index, in, {20, false, 0});
        size = queue.size();
        benchmark::DoNotOptimize(queue.data());
    }
    state.counters["queue"] = double(size);
}

// What opening a sitting costs on the progress file: the lesson found by its key, its
// list unchanged since the last sitting (no record checked), the options and the queue.
void BM_OpenSitting(benchmark::State &state)
{
    const std::int64_t lesson = g_lesson[state.range(0)];
    study::LessonLookup lookup;
    lookup.keys = {lesson == g_lesson[0] ? "autor\x1f" "A" : "autor\x1f" "B"};
    lookup.digest = 42;
    std::size_t size = 0;
    for (auto _ : state) {
        const study::OpenedLesson opened = g_store->openLesson(lookup, false);
        study::Session s(*g_store, opened.id, g_order, g_store->options(opened.id), 0, kToday, 1);
        size = std::size_t(s.dueLeft() + s.newLeft());
        benchmark::DoNotOptimize(size);
    }
    state.counters["queue"] = double(size);
}

void BM_RawDueSelect(benchmark::State &state)
{
    const std::int64_t lesson = g_lesson[state.range(0)];
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(g_raw, "SELECT record, due FROM cards WHERE lesson = ? AND due <= ? ORDER BY due",
                       -1, &st, nullptr);
    std::size_t rows = 0;
    std::vector<std::pair<std::int64_t, int>> out;
    for (auto _ : state) {
        out.clear();
        sqlite3_bind_int64(st, 1, lesson);
        sqlite3_bind_int(st, 2, kToday);
        while (sqlite3_step(st) == SQLITE_ROW)
            out.emplace_back(sqlite3_column_int64(st, 0), sqlite3_column_int(st, 1));
        sqlite3_reset(st);
        rows = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    sqlite3_finalize(st);
    state.counters["rows"] = double(rows);
}

void BM_StudyGrade(benchmark::State &state)
{
    const study::MemoryModel model;
    std::int64_t record = 0;
    for (auto _ : state)
        g_store->grade(g_lesson[0], 1 + record++ % kRecords, study::kGood, 0, kToday, model, 0.9);
}

void BM_RawInsert(benchmark::State &state)
{
    sqlite3_stmt *st = nullptr, *begin = nullptr, *commit = nullptr;
    sqlite3_prepare_v2(g_raw, "INSERT INTO reviews(lesson, record, time_ms, day, grade, elapsed_days,"
                              " stability, difficulty, state_before) VALUES (?, ?, 0, ?, 3, 0, 5.0, 5.0, 2)",
                       -1, &st, nullptr);
    sqlite3_prepare_v2(g_raw, "BEGIN IMMEDIATE", -1, &begin, nullptr);
    sqlite3_prepare_v2(g_raw, "COMMIT", -1, &commit, nullptr);
    std::int64_t record = 0;
    for (auto _ : state) {
        sqlite3_step(begin);
        sqlite3_reset(begin);
        sqlite3_bind_int64(st, 1, g_lesson[1]);
        sqlite3_bind_int64(st, 2, 1 + record++ % kRecords);
        sqlite3_bind_int(st, 3, kToday);
        sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_step(commit);
        sqlite3_reset(commit);
    }
    sqlite3_finalize(st);
    sqlite3_finalize(begin);
    sqlite3_finalize(commit);
}

BENCHMARK(BM_StudyQueue)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenSitting)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RawDueSelect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_StudyGrade)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMicrosecond)->MinTime(1.0);


} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    g_dir = &dir;
    const QString file = dir.filePath(QStringLiteral("orlik/postepy.db"));
    study::ProgressStore store(file);
    g_store = &store;
    g_lesson[0] = store.lessonId({"autor\x1f" "A", false}, true);
    g_lesson[1] = store.lessonId({"autor\x1f" "B", false}, true);
    sqlite3_open_v2(QFile::encodeName(file).constData(), &g_raw, SQLITE_OPEN_READWRITE, nullptr);
    rawExec("PRAGMA journal_mode = WAL");
    rawExec("PRAGMA synchronous = FULL");
    fill(g_lesson[0], 5);   // a fifth due
    fill(g_lesson[1], 1);   // every studied record due
    for (int r = 1; r <= kRecords; ++r)
        g_order.push_back(r);
    // Both lessons checked once, as their first sitting does.
    for (const char *key : {"autor\x1f" "A", "autor\x1f" "B"}) {
        study::LessonLookup lookup;
        lookup.keys = {key};
        lookup.digest = 42;
        store.openLesson(lookup, true);
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Real time carries the disk's sync; CPU time the work alone (steadier on a busy machine).
    auto ratio = [&](const char *a, const char *b, bool cpu) {
        const auto x = reporter.seconds.find(a), y = reporter.seconds.find(b);
        if (x == reporter.seconds.end() || y == reporter.seconds.end())
            return 0.0;
        return cpu ? x->second.second / y->second.second : x->second.first / y->second.first;
    };
    for (const char *arg : {"0", "1"}) {
        const std::string q = std::string("BM_StudyQueue/") + arg, r = std::string("BM_RawDueSelect/") + arg;
        std::printf("queue / raw due SELECT (%s): real %.2f, CPU %.2f (goal <= 1.5)\n",
                    arg[0] == '0' ? "a fifth due" : "all due", ratio(q.c_str(), r.c_str(), false),
                    ratio(q.c_str(), r.c_str(), true));
        const std::string o = std::string("BM_OpenSitting/") + arg;
        std::printf("open a sitting / raw due SELECT (%s): real %.2f, CPU %.2f (goal <= 1.5)\n",
                    arg[0] == '0' ? "a fifth due" : "all due", ratio(o.c_str(), r.c_str(), false),
                    ratio(o.c_str(), r.c_str(), true));
    }
    std::printf("grade / raw INSERT: real %.2f, CPU %.2f (goal <= 2)\n", ratio("BM_StudyGrade", "BM_RawInsert", false),
                ratio("BM_StudyGrade", "BM_RawInsert", true));
    sqlite3_close(g_raw);
    return 0;
}

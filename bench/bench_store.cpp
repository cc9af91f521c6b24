// How listing a lesson scales with its pictures: the list query reads no picture,
// the select-everything query holds every picture in memory while its result lives.
#include "RawLesson.h"
#include "LessonFormat.h"
#include "PhraseCipher.h"
#include "SQLiteTable3.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// The lessons are made once per run and removed when the program ends.
rawlesson::TempFiles made;

// A lesson of n records, each with a picture of pictureBytes bytes.
std::string lessonWith(int n, int pictureBytes)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bench_store_" + std::to_string(n) + "_" +
                               std::to_string(pictureBytes) + ".db"))
                                 .string();
    for (const auto &p : made.paths)
        if (p == path)
            return path;
    std::filesystem::remove(path);
    made.paths.push_back(path);
    TSQLiteDatabase db(path);
    lesson::createNewLesson(db);
    const std::string picture(static_cast<size_t>(pictureBytes), '\x5A');
    for (int i = 0; i < n; ++i) {
        char lp[8];
        std::snprintf(lp, sizeof lp, "%03d", i);
        const auto id = lesson::addRecord(db, {lp, "Fraza pierwsza", "Fraza druga", "a.wav",
                                               "b.wav", "Nie", "Nie"});
        lesson::savePicture(db, id, picture);
    }
    return path;
}

void listLesson(benchmark::State &state, const char *sql)
{
    const std::string path = lessonWith(static_cast<int>(state.range(0)), 200 * 1024);
    TSQLiteDatabase db(path);
    for (auto _ : state) {
        auto t = db.GetTable(sql);
        const int col = t->FieldIndex("werset1");
        for (t->MoveFirst(); !t->EOF_(); t->Next())
            benchmark::DoNotOptimize(t->FieldAsString(static_cast<std::uint32_t>(col)));
    }
}

void BM_ListQuery(benchmark::State &state) { listLesson(state, lesson::kListQuery); }
void BM_ListQueryAll(benchmark::State &state) { listLesson(state, lesson::kListQueryAll); }
BENCHMARK(BM_ListQuery)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListQueryAll)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_PhraseEncodeDecode(benchmark::State &state)
{
    const std::string text(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(PhraseCipher("D", PhraseCipher("E", text, "tulipa"), "tulipa"));
}
BENCHMARK(BM_PhraseEncodeDecode)->Arg(200)->Arg(4000);

} // namespace

BENCHMARK_MAIN();

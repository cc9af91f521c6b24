// The learner's progress file on any bytes: opened read-only it reads or raises a
// StoreError with a message; opened for writing it grades, or raises one. Never a crash,
// never another exception.
#include "FuzzCommon.h"
#include "Store.h"

#include <sqlite3.h>

#include <QFile>

#include <cstdlib>

namespace {

std::string g_path;

const study::LessonKey kKey{"klucz lekcji", false};

std::string bytesOf(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// A progress file as the viewer leaves it: a lesson, grades, a record put aside, options.
std::string studiedFile()
{
    const std::string p = fuzz::tempPath("_seed_postepy.db");
    fuzz::removeDatabase(p);
    try {
        study::ProgressStore s(QString::fromStdString(p));
        const study::MemoryModel model;
        const std::int64_t lesson = s.lessonId(kKey, true);
        s.grade(lesson, 1, study::kGood, 1700000000000, 2460000, model, 0.9);
        s.grade(lesson, 2, study::kAgain, 1700000001000, 2460000, model, 0.9);
        s.grade(lesson, 1, study::kEasy, 1700300000000, 2460004, model, 0.9);
        s.hold(lesson, 3, study::kSuspended);
        study::Options o;
        o.direction = study::Direction::Listening;
        s.saveOptions(lesson, o);
    } catch (const study::StoreError &) {
    }
    std::string bytes = bytesOf(p);
    fuzz::removeDatabase(p);
    return bytes;
}

// Another program's database: left alone.
std::string foreignFile()
{
    const std::string p = fuzz::tempPath("_seed_obca.db");
    fuzz::removeDatabase(p);
    sqlite3 *db = nullptr;
    sqlite3_open(p.c_str(), &db);
    sqlite3_exec(db, "PRAGMA page_size=512; CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT);"
                     "INSERT INTO notes VALUES (1, 'x');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::string bytes = bytesOf(p);
    fuzz::removeDatabase(p);
    return bytes;
}

void expectMessage(const study::StoreError &e)
{
    if (e.message().isEmpty())
        std::abort();
}

void readAll(study::ProgressStore &s)
{
    const std::int64_t lesson = s.lessonId(kKey, false);
    (void)s.options();
    if (lesson == 0)
        return;
    for (const study::Card &c : s.cards(lesson))
        (void)s.card(lesson, c.record);
    (void)s.history(lesson);
    (void)s.held(lesson, 2460002);
    (void)s.options(lesson);
    (void)s.rememberedByDay(lesson, 2460000, 2460010);
}

} // namespace

void orlikFuzzInit(int *, char ***)
{
    g_path = fuzz::tempPath("_postepy.db");
}

std::vector<std::string> orlikFuzzSeeds()
{
    const std::string studied = studiedFile();
    return {studied, foreignFile(), studied.substr(0, 1024), std::string("SQLite format 3\0", 16), std::string()};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::removeDatabase(g_path);
    if (!fuzz::writeBytes(g_path, data, size))
        return 0;
    const QString path = QString::fromStdString(g_path);
    try {
        study::ProgressStore s(path, study::ProgressStore::Mode::ReadOnly);
        readAll(s);
    } catch (const study::StoreError &e) {
        expectMessage(e);
    }
    // Each write is synced to the disk; one input in four is enough for it.
    if (size > 0 && (data[size - 1] & 3) == 0) {
        try {
            study::ProgressStore s(path);
            const study::MemoryModel model;
            const std::int64_t lesson = s.lessonId(kKey, true);
            s.grade(lesson, 1, study::kGood, 1700000000000, 2460000, model, 0.9);
            readAll(s);
        } catch (const study::StoreError &e) {
            expectMessage(e);
        }
    }
    fuzz::removeDatabase(g_path);
    return 0;
}

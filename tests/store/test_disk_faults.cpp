// Writes that meet a full disk, and commands that meet the other program's lock.
#include "DiskFaults.h"
#include "LessonFixture.h"
#include "LessonFormat.h"
#include "SQLiteTable3.h"
#include "TempLesson.h"

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

using diskfaults::Fault;

namespace {

using DiskFull = TempLesson;
using OtherProgramsLock = TempLesson;

std::shared_ptr<TSQLiteDatabase> open(const std::string &path)
{
    return std::make_shared<TSQLiteDatabase>(path);
}


const lesson::RecordFields kFields{"002", "Fraza \xB9", "Phrase", "a.wav", "b.wav", "Nie", "Nie"};

struct Write {
    const char *name;
    std::function<void(TSQLiteDatabase &)> run;
};

const Write kWrites[] = {
    {"add", [](TSQLiteDatabase &db) { lesson::addRecord(db, kFields); }},
    {"save", [](TSQLiteDatabase &db) { lesson::saveRecord(db, 1, kFields); }},
    {"picture", [](TSQLiteDatabase &db) { lesson::savePicture(db, 1, std::string(30000, 'P')); }},
    {"identity", [](TSQLiteDatabase &db) { lesson::saveIdentity(db, 1, "1", "2", "3"); }},
    {"own transaction", [](TSQLiteDatabase &db) {
         db.BeginTransaction();
         db.ExecSQL("UPDATE mowa SET werset2 = 'inna' WHERE ID = 1");
         db.Commit();
     }},
};

} // namespace

// The disk fills up in the middle of a write: at a journal write (the statement), at a
// lesson write or a sync (COMMIT). SQLite has rolled the transaction back by then; the
// layer agrees, nothing is half-written, and the same command works once there is room.
TEST_F(DiskFull, AFailedWriteLeavesTheLessonAndTheLayerReady)
{
    for (const Fault fault : {Fault::JournalWrite, Fault::DatabaseWrite, Fault::Sync}) {
        for (const Write &w : kWrites) {
            SCOPED_TRACE(std::string(diskfaults::nameOf(fault)) + ", " + w.name);
            fixture::RawLesson l;
            l.records = {{.lp = "001", .werset1 = "a", .werset2 = "b", .picture = "obraz"}};
            fixture::writeLesson(path, l);
            const std::string before = fixture::snapshot(path);
            diskfaults::FaultyDisk disk;
            auto db = open(path);

            disk.fail(fault);
            EXPECT_THROW(w.run(*db), ESQLiteException);
            EXPECT_GT(disk.failures(), 0) << "the fault never came";
            EXPECT_EQ(db->InTransaction(), !sqlite3_get_autocommit(db->Handle()));
            if (db->InTransaction())   // only a lock keeps it open, and this is none
                ADD_FAILURE() << "a transaction outlived its failed write";

            disk.fail(Fault::None);
            EXPECT_EQ(fixture::snapshot(path), before) << "a failed write changed the lesson";
            EXPECT_NO_THROW(w.run(*db));
            EXPECT_NE(fixture::snapshot(path), before);
            EXPECT_NO_THROW(lesson::addRecord(*db, kFields));
            EXPECT_EQ(db->GetTableString("PRAGMA integrity_check"), "ok");
            db.reset();
        }
    }
}

// A lock the other program holds for a moment is waited for; every kind of command goes
// through once it is let go.
TEST_F(OtherProgramsLock, AShortLockIsWaitedFor)
{
    fixture::RawLesson l;
    l.records = {{.lp = "001", .werset1 = "a", .picture = "obraz"}};
    fixture::writeLesson(path, l);
    const std::vector<std::pair<const char *, std::function<void()>>> commands = {
        {"open", [&] { open(path); }},
        {"list", [&] { open(path)->GetTable(lesson::kListQuery); }},
        {"record", [&] { open(path)->GetTable(lesson::selectRecordSql(1)); }},
        {"add", [&] { lesson::addRecord(*open(path), kFields); }},
        {"picture", [&] { lesson::savePicture(*open(path), 1, "nowy obraz"); }},
        {"delete", [&] { lesson::deleteRecord(*open(path), 99); }},
    };
    for (const auto &[name, command] : commands) {
        SCOPED_TRACE(name);
        std::promise<void> locked;
        std::thread other([&] {
            fixture::RawLock lock(path);
            locked.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        });
        locked.get_future().wait();
        EXPECT_NO_THROW(command());
        other.join();
    }
    EXPECT_EQ(fixture::countRows(path, "mowa"), 2);
    EXPECT_EQ(fixture::readValue(path, "mowa", "picture", 1).bytes, "nowy obraz");
}

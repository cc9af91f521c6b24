// Power cuts in the middle of and just after every write the editor makes: what the disk
// holds afterwards is the lesson before the command or after it, never between, and a
// command that returned is never undone. And the words a user reads for the store's
// failures.
#include "DiskFaults.h"
#include "LessonFixture.h"
#include "LessonFormat.h"
#include "PowerCut.h"
#include "SQLiteTable3.h"
#include "StoreErrors.h"
#include "TempLesson.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <functional>

namespace {

using PowerCutTest = TempLesson;
using StoreWords = TempLesson;

const lesson::RecordFields kFields{"002", "Fraza \xB9", "Phrase", "a.wav", "b.wav", "Nie", "Nie"};

struct Command {
    const char *name;
    std::function<void(TSQLiteDatabase &)> run;
};

const Command kCommands[] = {
    {"add", [](TSQLiteDatabase &db) { lesson::addRecord(db, kFields, std::string(9000, 'J')); }},
    {"save", [](TSQLiteDatabase &db) { lesson::saveRecord(db, 1, kFields, std::string(9000, 'K')); }},
    {"delete", [](TSQLiteDatabase &db) { lesson::deleteRecord(db, 1); }},
    {"picture", [](TSQLiteDatabase &db) { lesson::savePicture(db, 1, std::string(30000, 'P')); }},
    {"identity", [](TSQLiteDatabase &db) { lesson::saveIdentity(db, 1, "1", "2", "3"); }},
};

void writeStartLesson(const std::string &path)
{
    fixture::RawLesson l;
    l.records = {{.lp = "001", .werset1 = "a", .werset2 = "b", .picture = std::string(5000, 'o')},
                 {.lp = "003", .werset1 = "c", .werset2 = "d", .picture = std::string(5000, 'p')}};
    fixture::writeLesson(path, l);
}

// What is left on the disk when the power goes at write point cut (-1: right after the
// command returned), opened as the next start of a program would open it.
struct AfterCut {
    std::string state;       // fixture::snapshot of the lesson
    std::string integrity;
    int points = 0;          // write points of the whole command
};

AfterCut runWithCut(const std::string &path, const std::string &imageDir, const Command &c, int cut)
{
    writeStartLesson(path);
    AfterCut r;
    {
        powercut::PowerCut pc;
        pc.cutAt(cut);
        {
            TSQLiteDatabase db(path);
            c.run(db);
            if (cut < 0)
                pc.cutNow();
        }
        r.points = int(pc.points().size());
        std::filesystem::remove_all(imageDir);
        std::filesystem::create_directories(imageDir);
        pc.writeImage(imageDir);
    }
    const std::string image = imageDir + "/" + std::filesystem::path(path).filename().string();
    {
        TSQLiteDatabase db(image);   // rolls a journal left behind back, as any start would
        r.integrity = db.GetTableString("PRAGMA integrity_check");
    }
    r.state = fixture::snapshot(image);
    return r;
}

} // namespace

// The commit that a command reported is on the disk: the power going right after it
// brings back no journal that would undo it. At every write point before that, the
// lesson comes back whole, as before or as after.
TEST_F(PowerCutTest, ACommandIsAllOrNothingAndLastsOnceItReturned)
{
    const std::string imageDir = file("obraz");
    for (const Command &c : kCommands) {
        SCOPED_TRACE(c.name);
        writeStartLesson(path);
        const std::string before = fixture::snapshot(path);
        {
            TSQLiteDatabase db(path);
            c.run(db);
        }
        const std::string after = fixture::snapshot(path);
        ASSERT_NE(before, after);

        const AfterCut returned = runWithCut(path, imageDir, c, -1);
        EXPECT_EQ(returned.integrity, "ok");
        EXPECT_TRUE(returned.state == after) << "a power cut after the command undid it";
        ASSERT_GT(returned.points, 0);

        for (int cut = 0; cut < returned.points; ++cut) {
            SCOPED_TRACE("cut at write point " + std::to_string(cut));
            const AfterCut r = runWithCut(path, imageDir, c, cut);
            EXPECT_EQ(r.integrity, "ok");
            EXPECT_TRUE(r.state == before || r.state == after) << "a lesson between the two";
        }
    }
}

// A lesson whose write was cut short by the power, on media that cannot be written (a
// copy on a CD or a read-only share), cannot be finished there: the user is told so and
// how to open it, in Polish, with the store's text below.
TEST_F(PowerCutTest, AnUnfinishedLessonOnReadOnlyMediaIsExplained)
{
    const std::string imageDir = file("cd");
    const Command &add = kCommands[0];
    // The cut just before the journal goes: the lesson changed, the journal still there.
    int lastDelete = -1;
    {
        writeStartLesson(path);
        powercut::PowerCut pc;
        {
            TSQLiteDatabase db(path);
            add.run(db);
        }
        for (int i = 0; i < int(pc.points().size()); ++i)
            if (pc.points()[std::size_t(i)] == powercut::Point::Delete)
                lastDelete = i;
    }
    ASSERT_GE(lastDelete, 0) << "the command left no journal to delete";
    writeStartLesson(path);
    {
        powercut::PowerCut pc;
        pc.cutAt(lastDelete);
        {
            TSQLiteDatabase db(path);
            add.run(db);
        }
        std::filesystem::remove_all(imageDir);
        std::filesystem::create_directories(imageDir);
        pc.writeImage(imageDir);
    }
    const std::string image = imageDir + "/lekcja.db";
    ASSERT_TRUE(std::filesystem::exists(image + "-journal"));

    diskfaults::FaultyDisk disk;
    disk.readOnly(true);
    std::string text, sentence;
    int code = 0;
    try {
        TSQLiteDatabase db(image);
        db.GetTable(lesson::kListQuery);
        ADD_FAILURE() << "the unfinished lesson opened on read-only media";
    } catch (const ESQLiteException &e) {
        code = e.Code();
        text = lesson::StoreErrorText(e);
        sentence = lesson::StoreErrorSentence(e);
        EXPECT_EQ(text, sentence + "\n\n" + e.what());
    }
    EXPECT_EQ(code, SQLITE_READONLY_ROLLBACK);
    EXPECT_EQ(sentence, lesson::StoreFailureSentence(lesson::StoreFailure::NotClosed));
    EXPECT_NE(sentence.find("nie została poprawnie zamknięta"), std::string::npos);
    disk.readOnly(false);
    // Opened once from a writable place it is whole again.
    EXPECT_EQ(TSQLiteDatabase(image).GetTableString("PRAGMA integrity_check"), "ok");
}

// Each failure a user can meet has its own Polish sentence first and the store's text
// below it, whatever call met it.
TEST_F(StoreWords, EachFailureAUserMeetsIsSaidInPolish)
{
    writeStartLesson(path);
    struct Case {
        const char *name;
        std::function<void()> run;
        lesson::StoreFailure expected;
    };
    diskfaults::FaultyDisk disk;
    const Case cases[] = {
        {"full disk", [&] {
             disk.fail(diskfaults::Fault::JournalWrite);
             TSQLiteDatabase db(path);
             lesson::addRecord(db, kFields);
         }, lesson::StoreFailure::DiskFull},
        {"read-only file", [&] {
             disk.readOnly(true);
             TSQLiteDatabase db(path);
             lesson::deleteRecord(db, 1);
         }, lesson::StoreFailure::ReadOnly},
        {"failing sync", [&] {
             disk.fail(diskfaults::Fault::Sync);
             TSQLiteDatabase db(path);
             lesson::saveRecord(db, 1, kFields);
         }, lesson::StoreFailure::DiskError},
        {"locked by another program", [&] {
             TSQLiteDatabase db(path);
             db.SetBusyTimeout(0);
             fixture::RawLock lock(path);
             lesson::addRecord(db, kFields);
         }, lesson::StoreFailure::Busy},
        {"read while locked", [&] {
             TSQLiteDatabase db(path);
             db.GetTable(lesson::kListQuery);   // the schema is read before the lock
             db.SetBusyTimeout(0);
             fixture::RawLock lock(path);
             db.GetTable(lesson::kListQuery);
         }, lesson::StoreFailure::Busy},
        {"not a database", [&] {
             std::ofstream(file("inny.db"), std::ios::binary) << std::string(8192, 'x');
             TSQLiteDatabase db(file("inny.db"));
             db.GetTable(lesson::kListQuery);
         }, lesson::StoreFailure::Damaged},
        {"no such folder", [&] { TSQLiteDatabase db(file("brak/lekcja.db")); },
         lesson::StoreFailure::CannotOpen},
        // A write the connection is not allowed (SQLITE_AUTH) reads like a read-only lesson.
        {"write refused by the connection", [&] {
             TSQLiteDatabase db(path);
             sqlite3_set_authorizer(
                 db.Handle(),
                 [](void *, int action, const char *, const char *, const char *, const char *) {
                     return action == SQLITE_INSERT ? SQLITE_DENY : SQLITE_OK;
                 },
                 nullptr);
             lesson::addRecord(db, kFields);
         }, lesson::StoreFailure::ReadOnly},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        try {
            c.run();
            ADD_FAILURE() << "no failure";
        } catch (const ESQLiteException &e) {
            EXPECT_EQ(lesson::ClassifyStoreFailure(e.Code()), c.expected) << e.Code() << " " << e.what();
            text = lesson::StoreErrorText(e);
            EXPECT_EQ(text, std::string(lesson::StoreFailureSentence(c.expected)) + "\n\n" + e.what());
        }
        disk.fail(diskfaults::Fault::None);
        disk.readOnly(false);
    }
    // The layer's own checks carry no code: a sentence all the same, the text below it.
    const ESQLiteException own("Table is at End of File");
    EXPECT_EQ(lesson::StoreErrorText(own),
              std::string(lesson::StoreFailureSentence(lesson::StoreFailure::Other)) +
                  "\n\nTable is at End of File");
    // Anything else keeps its own text, and has no store sentence.
    EXPECT_EQ(lesson::StoreErrorText(std::runtime_error("inny")), "inny");
    EXPECT_EQ(lesson::StoreErrorSentence(std::runtime_error("inny")), "");
}

// Every sentence is distinct, says what to do, and the unknown code falls to the general one.
TEST(StoreFailureWords, EveryKindHasItsOwnSentence)
{
    using lesson::StoreFailure;
    const StoreFailure all[] = {StoreFailure::Other,     StoreFailure::ReadOnly,
                                StoreFailure::ReadOnlyFolder, StoreFailure::NotClosed,
                                StoreFailure::DiskFull,  StoreFailure::Busy,
                                StoreFailure::Damaged,   StoreFailure::CannotOpen,
                                StoreFailure::DiskError, StoreFailure::NoMemory,
                                StoreFailure::TooBig};
    std::set<std::string> seen;
    for (StoreFailure f : all)
        EXPECT_TRUE(seen.insert(lesson::StoreFailureSentence(f)).second);
    const std::pair<int, StoreFailure> codes[] = {
        {SQLITE_READONLY, StoreFailure::ReadOnly},
        {SQLITE_READONLY_DBMOVED, StoreFailure::ReadOnly},
        {SQLITE_READONLY_DIRECTORY, StoreFailure::ReadOnlyFolder},
        {SQLITE_READONLY_ROLLBACK, StoreFailure::NotClosed},
        // No access and no authorization are, to the user, a lesson that cannot be written.
        {SQLITE_PERM, StoreFailure::ReadOnly},
        {SQLITE_AUTH, StoreFailure::ReadOnly},
        {SQLITE_AUTH_USER, StoreFailure::ReadOnly},
        {SQLITE_FULL, StoreFailure::DiskFull},
        {SQLITE_BUSY_SNAPSHOT, StoreFailure::Busy},
        {SQLITE_LOCKED, StoreFailure::Busy},
        {SQLITE_CORRUPT, StoreFailure::Damaged},
        {SQLITE_NOTADB, StoreFailure::Damaged},
        {SQLITE_CANTOPEN_ISDIR, StoreFailure::CannotOpen},
        {SQLITE_IOERR_WRITE, StoreFailure::DiskError},
        {SQLITE_IOERR_NOMEM, StoreFailure::NoMemory},
        {SQLITE_TOOBIG, StoreFailure::TooBig},
        {SQLITE_ERROR, StoreFailure::Other},
        {0, StoreFailure::Other},
    };
    for (const auto &[code, kind] : codes)
        EXPECT_EQ(lesson::ClassifyStoreFailure(code), kind) << code;
}

/*
 * Tests that feed the lesson store bad input and check the exact text of the exception it raises:
 * a file that is not a database, a lesson cut short or with a page overwritten, a lesson locked by
 * another connection, and wrong field names, field kinds and cursor positions. Each test runs in
 * TempLesson's fresh folder. Connections are opened through the store's database class, and
 * errorOf turns every failure into its message, so the expectations are string comparisons.
 */
#include "LessonFixture.h"
#include "ShortLockWait.h"
#include "LessonFormat.h"
#include "SQLiteTable3.h"
#include "TempLesson.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using BadInput = TempLesson;

// A file SQLite cannot read fails at the connection's first statement.
const std::string kOpenPragmaError =
    "Error executing SQL \"" + std::string(TSQLiteDatabase::kSynchronousPragma) + "\" : ";

ISQLiteDatabasePtr open(const std::string &path)
{
    return std::make_shared<TSQLiteDatabase>(path);
}

void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

bool startsWith(const std::string &s, const std::string &prefix)
{
    return s.rfind(prefix, 0) == 0;
}

} // namespace

// 400 copies of a 25-character sentence make 10,000 bytes of text, which SQLite refuses when the
// connection runs its first statement.
TEST_F(BadInput, FileThatIsNotADatabase)
{
    std::string junk;
    for (int i = 0; i < 400; ++i)
        junk += "To nie jest baza danych. ";
    writeFile(path, junk);
    const std::string err = errorOf([&] {
        auto db = open(path);
        db->GetTable(lesson::kSelectAll);
    });
    EXPECT_NE(err.find("file is not a database"), std::string::npos) << err;
    EXPECT_TRUE(startsWith(err, "Error executing SQL \"")) << err;
}

// A cut file fails when the connection starts; a spoiled data page when it is read.
TEST_F(BadInput, DamagedDatabase)
{
    // prefix is the start the error message must have; damage changes the lesson file in place.
    struct Case {
        const char *name;
        std::function<void(const std::string &)> damage;
        const char *prefix;
    } cases[] = {
        {"truncated", [](const std::string &p) { std::filesystem::resize_file(p, 3 * 4096); },
         kOpenPragmaError.c_str()},
        {"page overwritten",
         [](const std::string &p) {
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(4096);   // the second page: the root of mowa
             const std::string garbage(4096, '\xAB');
             f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
         },
         "Could not retrieve data \""},
    };
    // Each case writes the lesson again, so one case's damage never carries over into the next.
    for (const auto &c : cases) {
        fixture::RawLesson l;
        // Forty records, each with a 5000-byte picture and a 300-character verse, spread the table
        // over many pages, so both a cut after three 4096-byte pages and one overwritten page hit
        // real data.
        for (int i = 0; i < 40; ++i)
            l.records.push_back({.lp = std::to_string(i), .werset1 = std::string(300, 'x'),
                                 .picture = std::string(5000, static_cast<char>(i))});
        fixture::writeLesson(path, l);
        c.damage(path);
        const std::string err = errorOf([&] {
            auto db = open(path);
            auto t = db->GetTable(lesson::kListQuery);
            // Reading werset1 on every row makes the cursor visit every page, so damage anywhere
            // in the table shows up.
            for (t->MoveFirst(); !t->EOF_(); t->Next())
                t->FieldByName("werset1");
        });
        EXPECT_TRUE(startsWith(err, c.prefix)) << c.name << ": " << err;
        EXPECT_NE(err.find("database disk image is malformed"), std::string::npos) << err;
    }
}

// Another program holds the file longer than the wait: every call fails with its message.
TEST_F(BadInput, LessonLockedByAnotherConnection)
{
    lesson::createNewLesson(*open(path));
    auto db = open(path);
    // The second connection starts with the store's default wait.
    EXPECT_EQ(db->GetTableValue("PRAGMA busy_timeout"), TSQLiteDatabase::kBusyTimeoutMs);
    {
        fixture::RawLock lock(path);
        // The programs' full wait, once; the calls after it wait briefly.
        EXPECT_EQ(errorOf([&] { db->GetTable(lesson::kSelectAll); }),
                  "Could not prepare SQL statement \"SELECT * FROM mowa\" : SQLite is Busy");
        // The shorter wait keeps the following failures quick.
        db->SetBusyTimeout(50);
        const fixture::ShortLockWait shortWait;
        EXPECT_EQ(errorOf([&] { lesson::deleteRecord(*db, 1); }),
                  "Error executing SQL statement \"DELETE FROM mowa WHERE ID=1\" : database is locked");
        EXPECT_EQ(errorOf([&] { lesson::savePicture(*db, 1, "\xFF\xD8"); }),
                  "Error executing SQL statement \"UPDATE mowa SET picture = ? WHERE ID =1\" : "
                  "database is locked");
        EXPECT_TRUE(startsWith(errorOf([&] { lesson::addRecord(*db, {"1", "a", "b", "", "", "", ""}); }),
                               "Error executing SQL statement \"INSERT INTO mowa"));
        // None of the failed writes leaves a transaction open on the connection.
        EXPECT_FALSE(db->InTransaction());

        // Opening while the lock is held fails too, with the layer's message.
        EXPECT_TRUE(startsWith(errorOf([&] { open(path)->GetTable(lesson::kSelectAll); }),
                               "Error executing SQL statement \"" +
                                   std::string(TSQLiteDatabase::kSynchronousPragma) + "\" : "));
    }
    // The lock is gone: the same connection works on.
    EXPECT_EQ(lesson::addRecord(*db, {"1", "a", "b", "", "", "", ""}), 2);
    // Two rows: the one the new lesson held and the one just added, so none of the failed calls
    // left a row behind.
    EXPECT_EQ(db->GetTable(lesson::kSelectAll)->Count(), 2);
}

TEST_F(BadInput, WrongNamesKindsAndCursorRaiseTheLayersMessages)
{
    fixture::RawLesson l;
    // A single record, so one Next() puts the cursor past the end.
    l.records = {{.lp = "001", .werset1 = "a"}};
    fixture::writeLesson(path, l);
    auto t = open(path)->GetTable(lesson::kSelectAll);
    EXPECT_EQ(errorOf([&] { t->FieldByName("obrazek"); }), "Field not found in dataset: obrazek");
    // werset1 holds text, so reading it as an integer is refused; lp is likewise not a blob.
    EXPECT_EQ(errorOf([&] { t->FieldAsInteger(t->FieldIndex("werset1")); }),
              "Not an integer or numeric field");
    EXPECT_EQ(errorOf([&] { t->FieldAsBlob(t->FieldIndex("lp")); }), "Not a Blob field");
    t->Next();
    EXPECT_EQ(errorOf([&] { t->FieldByName("lp"); }), "Table is at End of File");
}

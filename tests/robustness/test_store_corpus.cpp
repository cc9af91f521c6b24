// Every damaged lesson either reads or raises the access layer's exception; reading
// never changes a lesson (except the repair of a missing mowa), and a failed lesson
// never spoils the next one.
#include "Corpus.h"
#include "LessonFormat.h"
#include "LessonReader.h"
#include "MemoryStream.h"
#include "SQLiteTable3.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

class StoreCorpus : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        cases = new std::vector<corpus::LessonCase>(
            corpus::writeLessonCorpus(dir->filePath("lekcje").toStdString(), /*big=*/true));
    }
    static void TearDownTestSuite()
    {
        delete cases;
        delete dir;
    }
    // A fresh copy of a case's file, so that each test starts from the damaged bytes.
    std::string copyOf(const corpus::LessonCase &c, const std::string &tag)
    {
        const std::string p = dir->filePath(QString::fromStdString(tag + "_" + c.name + ".db")).toStdString();
        std::error_code ec;
        fs::remove_all(p, ec);
        if (fs::is_directory(c.path))
            fs::create_directories(p);
        else if (fs::exists(c.path))
            fs::copy_file(c.path, p);
        else
            return c.path;
        return p;
    }
    static QTemporaryDir *dir;
    static std::vector<corpus::LessonCase> *cases;
};
QTemporaryDir *StoreCorpus::dir = nullptr;
std::vector<corpus::LessonCase> *StoreCorpus::cases = nullptr;

TEST_F(StoreCorpus, EveryLessonReadsOrRaisesAndStaysUnchanged)
{
    ASSERT_TRUE(dir->isValid());
    const std::string good = dir->filePath("dobra.db").toStdString();
    corpus::writeGoodLesson(good, 3);
    int raised = 0, listed = 0, pictureErrors = 0;
    for (const auto &c : *cases) {
        SCOPED_TRACE(c.name);
        const std::string path = copyOf(c, "read");
        const QByteArray before = corpus::hashOf(path);
        const robust::ReadReport r = robust::readLesson(path);
        if (!r.error.empty())
            ++raised;
        if (r.listed > 0)
            ++listed;
        pictureErrors += r.pictureErrors;
        if (c.listable) {
            EXPECT_EQ(r.error, "");
            EXPECT_GT(r.listed, 0);
        }
        // Reading changes nothing; only a lesson without mowa gets the table.
        if (!r.repaired && c.name.rfind("missing", 0) != 0)
            EXPECT_EQ(corpus::hashOf(path), before) << "a read changed the lesson";
        // The next lesson opens as if nothing had happened.
        const robust::ReadReport next = robust::readLesson(good);
        EXPECT_EQ(next.error, "");
        EXPECT_EQ(next.listed, 3);
        EXPECT_EQ(next.picturesShown, 3);
    }
    std::cout << "[ corpus   ] " << cases->size() << " lessons, " << raised << " raised, " << listed
              << " listed, " << pictureErrors << " pictures refused\n";
    EXPECT_GT(raised, 40);
}

TEST_F(StoreCorpus, CaseExpectations)
{
    auto find = [&](const std::string &name) -> const corpus::LessonCase & {
        for (const auto &c : *cases)
            if (c.name == name)
                return c;
        throw std::runtime_error("no case " + name);
    };
    struct Row {
        const char *name;
        bool raises;
        int listed;
    } rows[] = {
        {"good", false, 12},
        {"empty", false, 0},           // SQLite takes an empty file as an empty database: repaired
        {"directory", true, 0},
        {"missing_folder", true, 0},
        {"text_file", true, 0},
        {"random_bytes", true, 0},
        {"jpeg_file", true, 0},
        {"no_tables", true, 0},        // another program's tables only: refused, not repaired
        {"autor_only", false, 0},      // a lesson that lost mowa: repaired
        {"no_autor_table", true, 0},   // the list query fails: the programs show their warning
        {"no_autor_row", false, 0},    // no rows to list
        {"two_autor_rows", false, 4},  // each record listed twice
        {"null_everywhere", false, 2},
        {"wrong_column_names", true, 0},
        {"mowa_is_view", true, 0},     // the repair cannot create the table
        {"autor_endless_view", true, 0},   // refused, not run forever
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const robust::ReadReport r = robust::readLesson(copyOf(find(row.name), "expect"));
        EXPECT_EQ(!r.error.empty(), row.raises) << r.error;
        EXPECT_EQ(r.listed, row.listed);
    }
    const robust::ReadReport pics = robust::readLesson(copyOf(find("bad_pictures"), "expect"));
    EXPECT_EQ(pics.error, "");
    EXPECT_GT(pics.pictureErrors, 10);
    const robust::ReadReport huge = robust::readLesson(copyOf(find("huge_picture_50mb"), "expect"));
    EXPECT_EQ(huge.picturesShown, 1);
    const robust::ReadReport ids = robust::readLesson(copyOf(find("id_extremes"), "expect"));
    EXPECT_EQ(ids.recordsRead, 5);
}

// The editor's writes on a damaged lesson fail with the layer's exception, and never
// leave a transaction open behind them (the next add would report one already open).
TEST_F(StoreCorpus, WritesFailCleanly)
{
    lesson::RecordFields f{"001", "Fraza", "Phrase", "a.wav", "b.wav", "x", "y"};
    int failed = 0;
    for (const auto &c : *cases) {
        if (c.name.find("huge") != std::string::npos)
            continue;
        SCOPED_TRACE(c.name);
        const std::string path = copyOf(c, "write");
        std::shared_ptr<TSQLiteDatabase> db;
        try {
            db = std::make_shared<TSQLiteDatabase>(path);
        } catch (const ESQLiteException &) {
            ++failed;
            continue;
        }
        auto attempt = [&](auto &&op) {
            try {
                op();
            } catch (const ESQLiteException &) {
                ++failed;
            } catch (const lesson::ENotALesson &) {
                ++failed;   // another program's database is refused
            }
            EXPECT_FALSE(db->InTransaction());
        };
        std::int64_t id = 0;
        attempt([&] { lesson::repairIfNeeded(*db); });
        attempt([&] { id = lesson::addRecord(*db, f); });
        attempt([&] { lesson::savePicture(*db, id, corpus::goodJpeg(8, 8).toStdString()); });
        attempt([&] { lesson::saveRecord(*db, id, f); });
        attempt([&] { lesson::saveIdentity(*db, 1, "1", "2", "lekcja"); });
        attempt([&] { lesson::deleteRecord(*db, id); });
        attempt([&] { lesson::compact(*db); });
        // The connection goes on working: a plain read either works or raises.
        attempt([&] { (void)db->GetTable("SELECT 1"); });
    }
    std::cout << "[ corpus   ] " << failed << " refused writes\n";
    EXPECT_GT(failed, 40);
}

// A trigger planted in a lesson is not run: the writes go through and the
// connection stays clean.
TEST_F(StoreCorpus, PlantedTriggerDoesNotRun)
{
    for (const auto &c : *cases) {
        if (c.name != "trigger_refuses_writes")
            continue;
        TSQLiteDatabase db(copyOf(c, "trigger"));
        lesson::RecordFields f{"002", "a", "b", "", "", "", ""};
        EXPECT_NO_THROW(lesson::addRecord(db, f));
        EXPECT_NO_THROW(lesson::saveRecord(db, 1, f));
        EXPECT_FALSE(db.InTransaction());
        EXPECT_NO_THROW(lesson::saveIdentity(db, 1, "1", "2", "x"));
        return;
    }
    FAIL() << "case missing";
}

} // namespace

// A disk that is really full: the settings file and a lesson on a 64 KiB tmpfs that a
// filler file takes up to a chosen number of free bytes. Where this machine refuses the
// mount, the same faults are made through a file-size limit (test_platform_profilefile)
// and a VFS that fails like a full disk (store_tests).
#include "Corpus.h"
#include "LessonFixture.h"
#include "LessonFormat.h"
#include "ProfileFile.h"
#include "SQLiteTable3.h"
#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class FullDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        disk = std::make_unique<robust::SmallDisk>(64 * 1024);
        if (!disk->mounted())
            GTEST_SKIP() << "no tmpfs can be mounted here (" << disk->why() << ")";
        folder = QString::fromStdString(disk->folder());
    }

    QStringList files() const
    {
        QStringList l = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        l.removeAll(QStringLiteral("FILLER"));
        return l;
    }

    std::unique_ptr<robust::SmallDisk> disk;
    QString folder;
};

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return e.what();
    }
    return std::string();
}


} // namespace

// Saving the settings on a disk with no room, with room for part of the file, and where
// the final rename is refused: the old file stays whole and the write is reported; once
// there is room, the whole new content is there.
TEST_F(FullDisk, SettingsAreReplacedWholeOrKept)
{
    const QString path = folder + QStringLiteral("/Orlik.ini");
    const QString value(2000, u'x');
    {
        platform::TIniFile ini(path);
        ini.WriteString("Plik", "Nazwa", "/lekcje/stara.db");
        for (const char *key : {"A", "B", "C"})
            ini.WriteString("Okno", key, value);
    }
    const QByteArray before = contentOf(path);
    ASSERT_GT(before.size(), 4096);
    const std::string expected = ("Unable to write to " + path).toStdString();

    const struct {
        const char *name;
        std::int64_t leave;   // free bytes left on the disk; < 0: the rename is refused
    } cases[] = {{"no room", 0}, {"room for part", 4096}, {"rename refused", -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = path.toStdString();
        const std::string copy = disk->folder() + "/kopia";
        if (c.leave >= 0) {
            disk->fill(c.leave);
        } else {
            ASSERT_TRUE(QFile::copy(path, QString::fromStdString(copy)));
            ASSERT_TRUE(disk->bindOver(copy, target));
        }
        platform::TIniFile ini(path);
        EXPECT_EQ(errorOf([&] { ini.WriteString("Plik", "Nazwa", "/lekcje/nowa.db"); }), expected);
        EXPECT_EQ(contentOf(path), before);
        if (c.leave >= 0) {
            EXPECT_EQ(files(), QStringList{QStringLiteral("Orlik.ini")});
            disk->unfill();
        } else {
            EXPECT_EQ(files(), (QStringList{QStringLiteral("Orlik.ini"), QStringLiteral("kopia")}));
            disk->unbind(target);
            QFile::remove(QString::fromStdString(copy));
        }
    }

    // Room again: the next save writes everything.
    platform::TIniFile ini(path);
    ini.WriteString("Plik", "Nazwa", "/lekcje/nowa.db");
    platform::TIniFile back(path);
    EXPECT_EQ(back.ReadString("Plik", "Nazwa", ""), QStringLiteral("/lekcje/nowa.db"));
    EXPECT_EQ(back.ReadString("Okno", "C", ""), value);
}

// Each write of the editor on a disk with less and less room: a write that fails leaves
// the lesson as it was and no transaction behind, and works as soon as there is room.
TEST_F(FullDisk, LessonWritesAreWholeOrNoneAndWorkOnceThereIsRoom)
{
    const std::string path = disk->folder() + "/lekcja.db";
    const lesson::RecordFields f{"002", "Fraza \xB9\xE6", "Phrase", "a.wav", "b.wav", "Nie", "Nie"};
    const std::string picture = corpus::goodJpeg(8, 8).toStdString() + std::string(30000, 'P');
    const struct {
        const char *name;
        std::function<void(TSQLiteDatabase &)> run;
    } writes[] = {
        {"add", [&](TSQLiteDatabase &db) { lesson::addRecord(db, f); }},
        {"picture", [&](TSQLiteDatabase &db) { lesson::savePicture(db, 1, picture); }},
        {"save", [&](TSQLiteDatabase &db) { lesson::saveRecord(db, 1, f); }},
    };
    int failed = 0;
    for (const std::int64_t leave : {0, 4096, 8192, 16384, 24576}) {
        for (const auto &w : writes) {
            SCOPED_TRACE(std::string(w.name) + ", " + std::to_string(leave) + " bytes free");
            fixture::RawLesson l;
            l.records = {{.lp = "001", .werset1 = "a", .werset2 = "b", .picture = "obraz"}};
            fixture::writeLesson(path, l);
            const std::string before = fixture::snapshot(path);
            disk->fill(leave);
            TSQLiteDatabase db(path);
            const std::string error = errorOf([&] { w.run(db); });
            EXPECT_FALSE(db.InTransaction());
            if (!error.empty()) {
                ++failed;
                EXPECT_NE(error.find("database or disk is full"), std::string::npos) << error;
                EXPECT_EQ(fixture::snapshot(path), before);
                disk->unfill();
                EXPECT_EQ(errorOf([&] { w.run(db); }), "");
                EXPECT_NE(fixture::snapshot(path), before);
            }
            disk->unfill();
            EXPECT_EQ(errorOf([&] { lesson::addRecord(db, f); }), "");
            EXPECT_EQ(db.GetTableString("PRAGMA integrity_check"), "ok");
        }
    }
    EXPECT_GE(failed, 5);   // every write meets the full disk at least once
}

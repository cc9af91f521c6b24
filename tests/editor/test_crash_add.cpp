// A lesson survives the editor being killed in the middle of adding records:
// it still opens, every record whose add completed is there, and no record is
// there without its picture (the killed add leaves all of its record or nothing).
#include "LessonFixture.h"
#include "LessonFormat.h"
#include "PlaceholderJpeg.h"
#include "SQLiteTable3.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

TEST(EditorCrash, KilledWhileAddingKeepsEveryCompletedRecord)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = (dir.path() + QStringLiteral("/crash.db")).toStdString();
    {
        TSQLiteDatabase db(path);
        lesson::createNewLesson(db);
    }
    const int pictureSize = 20000;

    QProcess child;
    child.start(QStringLiteral(ADD_LOOP_EXE),
                {QString::fromStdString(path), QString::number(pictureSize)});
    ASSERT_TRUE(child.waitForStarted());

    // Wait for a number of completed adds, not for a time; then kill without warning.
    std::set<long long> completed;
    QByteArray pending;
    while (completed.size() < 60) {
        if (!child.waitForReadyRead(60000))
            break;
        pending += child.readAllStandardOutput();
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            completed.insert(pending.left(nl).toLongLong());
            pending.remove(0, nl + 1);
        }
    }
    child.kill();   // SIGKILL
    child.waitForFinished();
    ASSERT_GE(completed.size(), 60u) << child.readAllStandardError().toStdString();

    // The file still opens and is consistent.
    const auto check = fixture::query(path, "PRAGMA integrity_check");
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check[0][0].bytes, "ok");
    std::set<long long> present;
    for (const auto &row : fixture::query(path, "SELECT ID, length(picture) FROM mowa")) {
        const long long id = std::stoll(row[0].bytes);
        present.insert(id);
        if (id > 1)   // the seed record has no picture
            EXPECT_EQ(row[1].bytes, std::to_string(pictureSize)) << "record " << id;
    }
    for (long long id : completed)
        EXPECT_TRUE(present.count(id)) << "record " << id << " was added but is gone";
    // The lesson keeps working for the editor afterwards.
    TSQLiteDatabase db(path);
    EXPECT_EQ(db.GetTable(lesson::kSelectAll)->Count(), int(present.size()));
    lesson::RecordFields f;
    f.lp = "999";
    EXPECT_GT(lesson::addRecord(db, f, platform::PlaceholderJpeg().toStdString()), 0);
}

// `lekcja postep`: the learner's progress in a lesson, as the program prints it, read
// from the progress file under $XDG_DATA_HOME that Orlik writes.
#include "ToolFixture.h"

#include "LessonRead.h"
#include "Store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

class PostepTest : public ToolTest {
protected:
    QString lesson;
    void SetUp() override
    {
        ToolTest::SetUp();
        lesson = path(QStringLiteral("lekcje/slowka.db"));
        fixture::RawLesson l;
        l.identities = {fixture::RawIdentity{std::nullopt, "123", "K2", "Slowka"}};
        for (const char *lp : {"002", "001", "003"})
            l.records.push_back(fixture::RawRecord{std::nullopt, lp, "a", "b"});
        fixture::writeLesson(lesson.toStdString(), l);
    }
    QString progressFile() const { return path(QStringLiteral("dane/orlik/postepy.db")); }
    std::int64_t gradeSome()
    {
        study::ProgressStore store(progressFile());
        const auto id = store.lessonId(
            study::lessonKey(lesson::IdentityRow{"1", "123", "K2", "Slowka"}, lesson), true);
        const study::MemoryModel m;
        const std::int64_t t = QDateTime(QDate(2026, 5, 4), QTime(8, 30), Qt::UTC).toMSecsSinceEpoch();
        const int day = int(QDate(2026, 5, 4).toJulianDay());
        store.grade(id, 2, study::kGood, t, day, m, 0.9);
        store.grade(id, 3, study::kAgain, t + 60'000, day, m, 0.9);
        store.grade(id, 7, study::kEasy, t + 120'000, day, m, 0.9);   // a record since deleted
        return id;
    }
    QString run(const QStringList &args, int *status = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("dane")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(LEKCJA_EXE), QStringList{QStringLiteral("postep")} + args);
        EXPECT_TRUE(p.waitForFinished(60'000));
        if (status)
            *status = p.exitCode();
        return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    }
};

TEST_F(PostepTest, JsonListsEveryRecordInLessonOrderWithItsState)
{
    gradeSome();
    int status = -1;
    const QString out = run({lesson, QStringLiteral("--json"), QStringLiteral("--historia")}, &status);
    EXPECT_EQ(status, 0) << out.toStdString();
    const QJsonArray records = QJsonDocument::fromJson(out.toUtf8()).object()[QStringLiteral("records")].toArray();
    ASSERT_EQ(records.size(), 4) << out.toStdString();
    const QJsonObject good = records[0].toObject();   // lp 001 is the second row of the table
    EXPECT_EQ(good[QStringLiteral("lp")].toString(), QStringLiteral("001"));
    EXPECT_EQ(good[QStringLiteral("id")].toInt(), 2);
    EXPECT_EQ(good[QStringLiteral("state")].toString(), QStringLiteral("review"));
    EXPECT_NEAR(good[QStringLiteral("stability")].toDouble(), 2.3065, 1e-9);
    EXPECT_NEAR(good[QStringLiteral("difficulty")].toDouble(), 2.118104, 5e-7);
    EXPECT_EQ(good[QStringLiteral("due")].toString(), QStringLiteral("2026-05-06"));
    EXPECT_EQ(good[QStringLiteral("reviews")].toInt(), 1);
    const QJsonObject fresh = records[1].toObject();
    EXPECT_EQ(fresh[QStringLiteral("id")].toInt(), 1);
    EXPECT_EQ(fresh[QStringLiteral("state")].toString(), QStringLiteral("new"));
    EXPECT_TRUE(fresh[QStringLiteral("due")].isNull());
    const QJsonArray h = good[QStringLiteral("history")].toArray();
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h[0].toObject()[QStringLiteral("time")].toString(), QStringLiteral("2026-05-04T08:30:00Z"));
    EXPECT_EQ(h[0].toObject()[QStringLiteral("grade")].toInt(), 3);
    EXPECT_EQ(records[2].toObject()[QStringLiteral("state")].toString(), QStringLiteral("learning"));
    EXPECT_TRUE(records[3].toObject()[QStringLiteral("deleted")].toBool()) << "history outlives the record";
}

TEST_F(PostepTest, TextWithHistoryAndAFreshLearner)
{
    int status = -1;
    QString out = run({lesson}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.count(QStringLiteral("\tnowy\t")), 3) << out.toStdString();
    EXPECT_FALSE(QFile::exists(progressFile())) << "reading makes no progress file";

    gradeSome();
    out = run({lesson, QStringLiteral("--historia")}, &status);
    EXPECT_TRUE(out.contains(QStringLiteral("2026-05-04T08:31:00Z\tocena 1 (Nie pamiętam)"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("\tw nauce\t")));
    EXPECT_TRUE(out.contains(QStringLiteral("(usunięty)")));

    out = run({path(QStringLiteral("brak.db"))}, &status);
    EXPECT_EQ(status, 2);
    out = run({lesson, QStringLiteral("--zle")}, &status);
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(out.contains(QStringLiteral("nieznana opcja")));
}

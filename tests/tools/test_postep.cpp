// `lekcja postep`: the learner's progress in a lesson, as the program prints it, read
// from the progress file under $XDG_DATA_HOME that Orlik writes.
#include "ToolFixture.h"

#include "Clock.h"
#include "LessonIdentity.h"
#include "LessonRead.h"
#include "PhraseCipher.h"
#include "PhraseView.h"
#include "SQLiteTable3.h"
#include "Store.h"
#include "StudyProgress.h"
#include "TextCodec.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

// Writes the lesson rows in the order 002, 001, 003. The tests expect IDs 1, 2, 3 in that order,
// so lp 001 gets ID 2 and the reports, which go by lp, list ID 2 first.
class PostepTest : public ToolTest {
protected:
    QString lesson;
    void SetUp() override
    {
        ToolTest::SetUp();
        lesson = path(QStringLiteral("lekcje/slowka.db"));
        fixture::RawLesson l;
        // gradeSome builds its lesson key from these same kod1, kod2 and lekcja values, so the
        // tool has to find the progress under that key.
        l.identities = {fixture::RawIdentity{std::nullopt, "123", "K2", "Slowka"}};
        for (const char *lp : {"002", "001", "003"})
            l.records.push_back(fixture::RawRecord{std::nullopt, lp, "a", "b"});
        fixture::writeLesson(lesson.toStdString(), l);
    }
    // Sits under "dane", which run passes to the tool as XDG_DATA_HOME. The tool reads it there.
    QString progressFile() const { return path(QStringLiteral("dane/orlik/postepy.db")); }
    // Writes progress straight through ProgressStore, with no study program involved. It creates
    // the lesson entry (true) and grades records 2, 3 and 7 a minute apart with retention 0.9. The
    // lesson has no record 7, so the reports must list it as deleted. Returns the store's lesson
    // ID.
    std::int64_t gradeSome()
    {
        study::ProgressStore store(progressFile());
        const auto id = store.lessonId(
            study::lessonKey(lesson::IdentityRow{"1", "123", "K2", "Slowka"}, lesson), true);
        const study::MemoryModel m;
        // A fixed moment keeps stability, difficulty and due date exact. A Good grade at 08:30 on
        // 4 May gives a due date of 2026-05-06 in the JSON test.
        const std::int64_t t = QDateTime(QDate(2026, 5, 4), QTime(8, 30), Qt::UTC).toMSecsSinceEpoch();
        // The day is passed as a Julian day number, the same form julian() makes for the raw
        // tables further down.
        const int day = int(QDate(2026, 5, 4).toJulianDay());
        store.grade(id, 2, study::kGood, t, day, m, 0.9);
        store.grade(id, 3, study::kAgain, t + 60'000, day, m, 0.9);
        store.grade(id, 7, study::kEasy, t + 120'000, day, m, 0.9);   // a record since deleted
        return id;
    }
    // Starts the built tool as "postep" plus args, pointing XDG_DATA_HOME at the test's "dane" so
    // it reads the file progressFile names. Returns stdout followed by stderr. The exit code goes
    // to status only when a pointer is given.
    QString run(const QStringList &args, int *status = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("dane")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(LEKCJA_EXE), QStringList{QStringLiteral("postep")} + args);
        // A timeout is recorded as a failure, but the output is still read, so the later checks
        // report what came back.
        EXPECT_TRUE(p.waitForFinished(60'000));
        if (status)
            *status = p.exitCode();
        return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    }
    // What the program wrote on stdout, exactly; it must succeed and say nothing else.
    QByteArray runBytes(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("dane")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(LEKCJA_EXE), QStringList{QStringLiteral("postep")} + args);
        EXPECT_TRUE(p.waitForFinished(60'000));
        // Exit code 0 and an empty stderr are required, so the byte comparisons in
        // ReportsStayByteForByteAsTheyWere see stdout alone.
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(p.readAllStandardError(), QByteArray());
        return p.readAllStandardOutput();
    }
};

// With --json --historia the report holds four records: the three of the lesson, ordered by lp,
// then record 7. Record 7 no longer exists in the lesson but still has history.
TEST_F(PostepTest, JsonListsEveryRecordInLessonOrderWithItsState)
{
    gradeSome();
    int status = -1;
    const QString out = run({lesson, QStringLiteral("--json"), QStringLiteral("--historia")}, &status);
    EXPECT_EQ(status, 0) << out.toStdString();
    const QJsonArray records = QJsonDocument::fromJson(out.toUtf8()).object()[QStringLiteral("records")].toArray();
    ASSERT_EQ(records.size(), 4) << out.toStdString();
    // Records come in lp order, not ID order, so index 0 is ID 2.
    const QJsonObject good = records[0].toObject();   // lp 001 is the second row of the table
    EXPECT_EQ(good[QStringLiteral("lp")].toString(), QStringLiteral("001"));
    EXPECT_EQ(good[QStringLiteral("id")].toInt(), 2);
    EXPECT_EQ(good[QStringLiteral("state")].toString(), QStringLiteral("review"));
    EXPECT_NEAR(good[QStringLiteral("stability")].toDouble(), 2.3065, 1e-9);
    EXPECT_NEAR(good[QStringLiteral("difficulty")].toDouble(), 2.118104, 5e-7);
    // The due date is two days after the Good grade of 2026-05-04.
    EXPECT_EQ(good[QStringLiteral("due")].toString(), QStringLiteral("2026-05-06"));
    EXPECT_EQ(good[QStringLiteral("reviews")].toInt(), 1);
    const QJsonObject fresh = records[1].toObject();
    EXPECT_EQ(fresh[QStringLiteral("id")].toInt(), 1);
    EXPECT_EQ(fresh[QStringLiteral("state")].toString(), QStringLiteral("new"));
    // A record never graded has state "new" and a null due date.
    EXPECT_TRUE(fresh[QStringLiteral("due")].isNull());
    const QJsonArray h = good[QStringLiteral("history")].toArray();
    ASSERT_EQ(h.size(), 1);
    // The review time is written in UTC with a trailing Z. kGood is written as grade 3, the same
    // number the text report shows as "ocena 3 (Dobrze)".
    EXPECT_EQ(h[0].toObject()[QStringLiteral("time")].toString(), QStringLiteral("2026-05-04T08:30:00Z"));
    EXPECT_EQ(h[0].toObject()[QStringLiteral("grade")].toInt(), 3);
    // Record 3 was graded Again, so it is "learning".
    EXPECT_EQ(records[2].toObject()[QStringLiteral("state")].toString(), QStringLiteral("learning"));
    EXPECT_TRUE(records[3].toObject()[QStringLiteral("deleted")].toBool()) << "history outlives the record";
}

// Before any grading, each of the three rows shows "nowy" and reading creates no progress file.
// After gradeSome the text shows the history, the learning state and the deleted record. A missing
// lesson and an unknown option each end with status 2.
TEST_F(PostepTest, TextWithHistoryAndAFreshLearner)
{
    int status = -1;
    QString out = run({lesson}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.count(QStringLiteral("\tnowy\t")), 3) << out.toStdString();
    EXPECT_FALSE(QFile::exists(progressFile())) << "reading makes no progress file";

    gradeSome();
    out = run({lesson, QStringLiteral("--historia")}, &status);
    // 08:31 is t + 60'000 ms, the kAgain grade of record 3, written as grade 1.
    EXPECT_TRUE(out.contains(QStringLiteral("2026-05-04T08:31:00Z\tocena 1 (Nie pamiętam)"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("\tw nauce\t")));
    EXPECT_TRUE(out.contains(QStringLiteral("(usunięty)")));

    out = run({path(QStringLiteral("brak.db"))}, &status);
    EXPECT_EQ(status, 2);
    out = run({lesson, QStringLiteral("--zle")}, &status);
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(out.contains(QStringLiteral("nieznana opcja")));
}

namespace {

// A record as the teacher wrote it: werset1 stored encoded with the default key (the
// learner sees it decoded), werset2 plain.
struct Word {
    // The record's ID in the lesson table. Learn and the report checks refer to records by it.
    std::int64_t id;
    const char *lp, *phrase1, *phrase2;
};

struct Grade {
    std::int64_t record;
    int grade;
    QDateTime at;
    // These phrases go into the grade's RecordPrint. They can differ from what the lesson stores,
    // as in the key test.
    const char *phrase1, *phrase2;   // as the learner saw them
};

// Makes a UTC moment on the given day of May 2026, the 4th by default.
QDateTime utc(int hour, int minute = 0, int day = 4)
{
    return QDateTime(QDate(2026, 5, day), QTime(hour, minute), Qt::UTC);
}

// Three records whose IDs and lp run in the same order.
const std::vector<Word> kWords = {{1, "001", "kot", "cat"}, {2, "002", "pies", "dog"}, {3, "003", "dom", "house"}};

} // namespace

// Tests how the tool matches stored progress to a lesson after the lesson is rewritten, moved,
// re-keyed or edited. Progress is always made through the same lookup the study program builds on
// opening a lesson.
class PostepMatchTest : public PostepTest {
protected:
    // Each MakeIdentityRow call draws fresh random letters, so a second call with the same author
    // code gives a different kod1.
    identity::IdentityRow who = identity::MakeIdentityRow("Nauczyciel7", "Zwierzeta");

    // otherKey: both phrases encoded with it instead.
    void writeWords(const QString &file, const identity::IdentityRow &row, const std::vector<Word> &words,
                    const char *otherKey = nullptr) const
    {
        // By default phrase1 is stored encoded with the default key and phrase2 plain. With
        // otherKey both are encoded with that key. The directory is created first, so copies can
        // go to new folders.
        fixture::RawLesson l;
        l.identities = {fixture::RawIdentity{std::nullopt, row.kod1, row.kod2, row.lekcja}};
        for (const Word &w : words)
            l.records.push_back(otherKey ? fixture::RawRecord{w.id, w.lp, PhraseCipher("E", w.phrase1, otherKey),
                                                              PhraseCipher("E", w.phrase2, otherKey)}
                                         : fixture::RawRecord{w.id, w.lp, PhraseCipher("E", w.phrase1, DefaultLessonKey()),
                                                              w.phrase2});
        QDir().mkpath(QFileInfo(file).absolutePath());
        fixture::writeLesson(file.toStdString(), l);
    }
    // The lookup Orlik makes on opening the lesson for study.
    static study::LessonLookup orlikLookup(const QString &file)
    {
        // Reads the list, takes its identity row and the absolute path, and decodes each stored
        // phrase with the default key and then from ANSI. Phrases encoded with another key
        // therefore come out other than the learner saw them.
        TSQLiteDatabase db(file.toStdString());
        auto rows = std::make_shared<const lesson::ListRows>(lesson::readList(db));
        return study::lessonLookup(rows, rows->identity(), QFileInfo(file).absoluteFilePath(),
                                   [](std::string_view stored) {
                                       return platform::fromAnsi(ShownPhrase(std::string(stored), DefaultLessonKey()));
                                   });
    }
    // Grades as Orlik does: the lesson opened by its lookup, each grade with the print of
    // the record as the learner saw it.
    std::int64_t learn(const QString &file, const std::vector<Grade> &grades, bool suspendFirst = false) const
    {
        // Opens or creates the lesson through orlikLookup and applies the grades in the order
        // given, each with the print of the phrases as seen. With suspendFirst, the first graded
        // record is suspended afterwards. An ID of 0 means opening failed.
        study::ProgressStore store(progressFile());
        const std::int64_t id = store.openLesson(orlikLookup(file), true).id;
        EXPECT_NE(id, 0);
        const study::MemoryModel m;
        for (const Grade &g : grades)
            store.grade(id, g.record, g.grade, g.at.toMSecsSinceEpoch(), study::localDay(g.at), m, 0.9,
                        study::RecordPrint{g.record, study::phrasePrint(QString::fromUtf8(g.phrase1)),
                                           study::phrasePrint(QString::fromUtf8(g.phrase2))});
        if (suspendFirst && !grades.empty())
            store.hold(id, grades.front().record, study::kSuspended);
        return id;
    }
    std::vector<Grade> someGrades() const
    {
        // Record 2 Good at 08:00 and record 3 Again at 08:01, with record 1 untouched. The
        // expected states are therefore review, learning and new.
        return {{2, study::kGood, utc(8), "pies", "dog"}, {3, study::kAgain, utc(8, 1), "dom", "house"}};
    }
    // Compares IDs as 64-bit integers. A missing record gives an empty object, so a state check on
    // it fails on an empty string.
    static QJsonObject recordOf(const QString &json, std::int64_t id)
    {
        for (const QJsonValue &v : QJsonDocument::fromJson(json.toUtf8()).object()[QStringLiteral("records")].toArray())
            if (v.toObject()[QStringLiteral("id")].toInteger() == id)
                return v.toObject();
        return {};
    }
    // The text report's „stan” of one record.
    static QString stateOf(const QString &text, std::int64_t id)
    {
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            const QStringList cells = line.split(QLatin1Char('\t'));
            if (cells.size() > 2 && cells[0] == QString::number(id))
                return cells[2];
        }
        return QStringLiteral("(brak rekordu %1)").arg(id);
    }
    // The text report's review lines of one record.
    static QStringList historyOf(const QString &text, std::int64_t id)
    {
        QStringList out;
        bool in = false;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            if (!line.startsWith(QLatin1Char('\t')))
                in = line.section(QLatin1Char('\t'), 0, 0) == QString::number(id);
            else if (in)
                out << line.trimmed();
        }
        return out;
    }
};

TEST_F(PostepMatchTest, ProgressFollowsTheLessonWhenTheTeacherResavesRenamesCopiesOrMovesIt)
{
    const identity::IdentityRow again = identity::MakeIdentityRow("Nauczyciel7", "Zwierzeta");
    // Guards the first two cases: the re-saved row must really carry new letters, or they would
    // test nothing.
    ASSERT_NE(again.kod1, who.kod1) << "new random letters, the same author code";
    const identity::IdentityRow renamed = identity::MakeIdentityRow("Nauczyciel7", "Zwierzeta domowe");
    struct Case {
        const char *what;
        const identity::IdentityRow &row;
        const char *to;   // nullptr: written over in place
        bool keepOld;
    } cases[] = {
        {"re-saved in place (new letters)", again, nullptr, false},
        {"re-saved and moved", again, "inne/zwierzeta.db", false},
        {"copied elsewhere", who, "kopia/zwierzeta.db", true},
        {"re-saved, copied and renamed (found by its records)", renamed, "kopia/domowe.db", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no progress file, so no earlier case's grades can leak into it.
        QFile::remove(progressFile());
        const QString old = path(QStringLiteral("lekcje/zwierzeta.db"));
        writeWords(old, who, kWords);
        learn(old, someGrades());
        // With no target the lesson is overwritten in place, and old and now are the same file.
        const QString now = c.to ? path(QString::fromLatin1(c.to)) : old;
        writeWords(now, c.row, kWords);
        // "Re-saved and moved" deletes the original, so only the moved file can carry the
        // progress.
        if (c.to && !c.keepOld)
            QFile::remove(old);
        int status = -1;
        const QString out = run({now, QStringLiteral("--json")}, &status);
        EXPECT_EQ(status, 0) << out.toStdString();
        EXPECT_EQ(recordOf(out, 1)[QStringLiteral("state")].toString(), QStringLiteral("new"));
        EXPECT_EQ(recordOf(out, 2)[QStringLiteral("state")].toString(), QStringLiteral("review")) << out.toStdString();
        EXPECT_EQ(recordOf(out, 3)[QStringLiteral("state")].toString(), QStringLiteral("learning"));
        // For copies the original file must still show the same progress.
        if (c.keepOld)
            EXPECT_EQ(recordOf(run({old, QStringLiteral("--json")}), 2)[QStringLiteral("state")].toString(),
                      QStringLiteral("review"));
    }
}

// Progress filed under the single key from lessonKey, not through openLesson, must still be found.
// This holds after the file is rewritten with new random letters, and also for a copy at another
// path.
TEST_F(PostepMatchTest, ProgressMadeUnderTheOldKeyIsFoundAfterTheIdentityRowGetsNewLetters)
{
    const QString file = path(QStringLiteral("lekcje/zwierzeta.db"));
    writeWords(file, who, kWords);
    {
        // Graded the old way: the lesson known by the one key lessonKey gives.
        study::ProgressStore store(progressFile());
        const std::int64_t id = store.lessonId(
            study::lessonKey(lesson::IdentityRow{"1", who.kod1, who.kod2, who.lekcja}, file), true);
        // The day comes from localDay of the grade moment, as in learn.
        store.grade(id, 2, study::kGood, utc(8).toMSecsSinceEpoch(), study::localDay(utc(8)), study::MemoryModel{}, 0.9);
    }
    writeWords(file, identity::MakeIdentityRow("Nauczyciel7", "Zwierzeta"), kWords);
    // A copy elsewhere: not even the path is the same.
    const QString copy = path(QStringLiteral("kopia/zwierzeta.db"));
    writeWords(copy, identity::MakeIdentityRow("Nauczyciel7", "Zwierzeta"), kWords);
    for (const QString &f : {file, copy}) {
        const QString out = run({f});
        EXPECT_EQ(stateOf(out, 2), QStringLiteral("powtarzany")) << out.toStdString();
        EXPECT_EQ(stateOf(out, 1), QStringLiteral("nowy"));
    }
}

// Record 2 is graded at 10:00, then at 09:00 and 09:30. The history must list its reviews in the
// order they were applied (10:00, 09:00, 09:30), not sorted by time, in both the text and the
// JSON.
TEST_F(PostepMatchTest, HistoryInTheOrderTheGradesWereAppliedEvenWhenTheClockWentBack)
{
    const QString file = path(QStringLiteral("lekcje/zwierzeta.db"));
    writeWords(file, who, kWords);
    learn(file, {{2, study::kGood, utc(10), "pies", "dog"},
                 {3, study::kGood, utc(10, 5), "dom", "house"},
                 {2, study::kAgain, utc(9), "pies", "dog"},   // the clock was set back an hour
                 {2, study::kEasy, utc(9, 30), "pies", "dog"}});
    const QString text = run({file, QStringLiteral("--historia")});
    EXPECT_EQ(historyOf(text, 2), (QStringList{QStringLiteral("2026-05-04T10:00:00Z\tocena 3 (Dobrze)"),
                                               QStringLiteral("2026-05-04T09:00:00Z\tocena 1 (Nie pamiętam)"),
                                               QStringLiteral("2026-05-04T09:30:00Z\tocena 4 (Łatwe)")}))
        << text.toStdString();
    EXPECT_EQ(historyOf(text, 3), QStringList{QStringLiteral("2026-05-04T10:05:00Z\tocena 3 (Dobrze)")});
    const QJsonArray h = recordOf(run({file, QStringLiteral("--json"), QStringLiteral("--historia")}), 2)
                             [QStringLiteral("history")].toArray();
    QStringList times;
    for (const QJsonValue &v : h)
        times << v.toObject()[QStringLiteral("time")].toString();
    EXPECT_EQ(times, (QStringList{QStringLiteral("2026-05-04T10:00:00Z"), QStringLiteral("2026-05-04T09:00:00Z"),
                                  QStringLiteral("2026-05-04T09:30:00Z")}));
}

// A hold is shown only when its day is after today or the record is suspended. Record 1 is held to
// today + 5. Record 3 is held to today and record 4 to yesterday, and both read as not held.
// Record 5 never had a hold.
TEST_F(PostepMatchTest, HeldAndSuspendedRecordsInTextAndJson)
{
    const QString file = path(QStringLiteral("lekcje/zwierzeta.db"));
    std::vector<Word> words = kWords;
    words.insert(words.end(), {{4, "004", "ryba", "fish"}, {5, "005", "kura", "hen"}});
    writeWords(file, who, words);
    const std::int64_t id = learn(file, someGrades());
    // today is taken when the test runs, and the tool compares holds against its own today.
    const int today = study::today();
    const QString inFive = QDate::fromJulianDay(today + 5).toString(Qt::ISODate);
    struct Case {
        std::int64_t record;
        std::optional<int> until;   // none: not held
        QString text;
        QJsonValue json;            // undefined: no "held"
    } cases[] = {
        {1, today + 5, QStringLiteral("nowy, odłożony do ") + inFive, QJsonObject{{QStringLiteral("until"), inFive}}},
        {2, study::kSuspended, QStringLiteral("powtarzany, zawieszony"), QStringLiteral("suspended")},
        {3, today, QStringLiteral("w nauce"), QJsonValue(QJsonValue::Undefined)},   // back today
        {4, today - 1, QStringLiteral("nowy"), QJsonValue(QJsonValue::Undefined)},
        {5, std::nullopt, QStringLiteral("nowy"), QJsonValue(QJsonValue::Undefined)},
    };
    {
        // The holds are written through a fresh store that closes at the end of this block, before
        // the tool reads the file.
        study::ProgressStore store(progressFile());
        for (const Case &c : cases)
            if (c.until)
                store.hold(id, c.record, *c.until);
    }
    const QString text = run({file});
    const QString json = run({file, QStringLiteral("--json")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(stateOf(text, c.record), c.text) << text.toStdString();
        // QJsonObject::value returns Undefined for a missing key, which matches the cases that
        // expect no "held" member.
        EXPECT_EQ(recordOf(json, c.record).value(QStringLiteral("held")), c.json) << json.toStdString();
    }
}

// All four report forms must leave no -wal or -shm file and must change neither the progress
// file's hash nor any file in the test directory. This must hold even when the lesson's record 2
// now names other phrases, a mismatch the tool must not write back.
TEST_F(PostepMatchTest, ReadingCreatesNoJournalFilesAndChangesNoByte)
{
    const QString file = path(QStringLiteral("lekcje/zwierzeta.db"));
    writeWords(file, who, kWords);
    // suspendFirst gives the held table a row too, so reading it is covered.
    learn(file, someGrades(), true);
    const QString wal = progressFile() + QStringLiteral("-wal"), shm = progressFile() + QStringLiteral("-shm");
    // Hashes the whole progress file. An unreadable file gives an empty array, which differs from
    // any real hash.
    auto sha = [this] {
        QFile f(progressFile());
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    };
    struct Case {
        const char *what;
        std::vector<Word> lesson;   // as the tool finds it
    } cases[] = {
        {"lesson as graded", kWords},
        {"a record's ID given to other phrases", {{1, "001", "kot", "cat"}, {2, "002", "ryba", "fish"}, {3, "003", "dom", "house"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeWords(file, who, c.lesson);
        // If a journal were already there, the checks after each run could not tell whether the
        // tool made it.
        ASSERT_FALSE(QFile::exists(wal) || QFile::exists(shm)) << "the store's close leaves no journal";
        const QByteArray before = sha();
        // Snapshots the whole test directory, lesson and progress both, to compare after all four
        // runs.
        const auto files = snapshot(dir.path());
        for (const QStringList &args : {QStringList{}, QStringList{QStringLiteral("--json")},
                                        QStringList{QStringLiteral("--historia")},
                                        QStringList{QStringLiteral("--json"), QStringLiteral("--historia")}}) {
            int status = -1;
            const QString out = run(QStringList{file} + args, &status);
            EXPECT_EQ(status, 0) << out.toStdString();
            EXPECT_FALSE(QFile::exists(wal)) << args.join(u' ').toStdString();
            EXPECT_FALSE(QFile::exists(shm)) << args.join(u' ').toStdString();
            EXPECT_EQ(sha(), before) << args.join(u' ').toStdString();
        }
        EXPECT_EQ(snapshot(dir.path()), files) << "neither the lesson nor the progress changed";
    }
}

// Record 1 changed one phrase, so it stays the same record. Record 2 changed both, so it counts as
// a new record and loses its reviews, history and suspension. Record 3 differs only in spaces, so
// it is unchanged.
TEST_F(PostepMatchTest, ARecordWhoseIdNamesOtherPhrasesIsNew)
{
    const QString file = path(QStringLiteral("lekcje/zwierzeta.db"));
    writeWords(file, who, kWords);
    learn(file, {{2, study::kGood, utc(8), "pies", "dog"},
                 {3, study::kGood, utc(8, 1), "dom", "house"},
                 {1, study::kGood, utc(8, 2), "kot", "cat"}},
          false);
    {
        study::ProgressStore store(progressFile());
        // Opens the existing lesson without creating it (false) and suspends record 2. The test
        // expects that hold to disappear once record 2 names other phrases.
        store.hold(store.openLesson(orlikLookup(file), false).id, 2, study::kSuspended);
    }
    writeWords(file, who, {{1, "001", "kot", "kitten"},       // one phrase edited: the same record
                           {2, "002", "ryba", "fish"},        // both changed: another record
                           {3, "003", " dom  ", "house"}});   // only spaces: unchanged
    struct Case {
        std::int64_t record;
        QString text;
        const char *state;
        int reviews;
    } cases[] = {
        {1, QStringLiteral("powtarzany"), "review", 1},
        {2, QStringLiteral("nowy"), "new", 0},
        {3, QStringLiteral("powtarzany"), "review", 1},
    };
    const QString text = run({file, QStringLiteral("--historia")});
    const QString json = run({file, QStringLiteral("--json"), QStringLiteral("--historia")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(stateOf(text, c.record), c.text) << text.toStdString();
        EXPECT_EQ(historyOf(text, c.record).size(), c.reviews);
        const QJsonObject o = recordOf(json, c.record);
        EXPECT_EQ(o[QStringLiteral("state")].toString(), QString::fromLatin1(c.state));
        EXPECT_EQ(o[QStringLiteral("reviews")].toInt(), c.reviews);
        EXPECT_EQ(o[QStringLiteral("history")].toArray().size(), c.reviews);
        EXPECT_FALSE(o.contains(QStringLiteral("held"))) << "a renewed record is not held either";
    }
}

// The lesson is encoded with "tajne" but orlikLookup decodes with the default key, so only the
// prints from learn carry the learner's view. The tool must decode with --klucz to match them.
// Without the option, record 2 reads as new.
TEST_F(PostepMatchTest, PhrasesEncodedWithAnotherKeyAreReadWithTheLearnersPassword)
{
    const QString file = path(QStringLiteral("lekcje/zwierzeta.db"));
    writeWords(file, who, kWords, "tajne");
    learn(file, someGrades());   // Orlik with the password "tajne" saw the phrases decoded
    std::vector<Word> more = kWords;
    more.push_back({4, "004", "ryba", "fish"});
    writeWords(file, who, more, "tajne");   // the teacher added a record: each one is checked again
    int status = -1;
    // The key is accepted both as a separate argument and as --klucz=value.
    QString out = run({file, QStringLiteral("--klucz"), QStringLiteral("tajne")}, &status);
    EXPECT_EQ(status, 0) << out.toStdString();
    EXPECT_EQ(stateOf(out, 2), QStringLiteral("powtarzany")) << out.toStdString();
    EXPECT_EQ(stateOf(out, 3), QStringLiteral("w nauce"));
    EXPECT_EQ(stateOf(run({file, QStringLiteral("--klucz=tajne")}), 2), QStringLiteral("powtarzany"));
    EXPECT_EQ(stateOf(run({file}), 2), QStringLiteral("nowy")) << "the default key reads other phrases";
    // An empty value and a missing value both end with status 2, and the message names the option.
    for (const QStringList &bad : {QStringList{QStringLiteral("--klucz=")}, QStringList{QStringLiteral("--klucz")}}) {
        out = run(QStringList{file} + bad, &status);
        EXPECT_EQ(status, 2) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("--klucz"))) << out.toStdString();
    }
}

namespace {

// A record ID past what a double holds exactly: the JSON has always written it as a
// double would be ("9e+16").
constexpr std::int64_t kHugeId = 90000000000000000;

// A report with --historia as it reads without: no review lines in the text, no
// "history" member in the JSON.
QByteArray withoutReviews(const QByteArray &report)
{
    // Drops text review lines, which start with two tabs, and each JSON "history" array from its
    // opening line through the closing "            ],". That closing sits at member indentation,
    // so the inner "                }" lines do not end the skip. Split leaves an empty last piece
    // after the final newline, which adds one "\n" too many. chop(1) removes it, so "a\nb\n" comes
    // back unchanged.
    QByteArray out;
    bool inHistory = false;
    for (const QByteArray &line : report.split('\n')) {
        if (line.startsWith("\t\t"))
            continue;
        if (line.trimmed() == "\"history\": [")
            inHistory = true;
        else if (!inHistory)
            out += line + '\n';
        else if (line == "            ],")
            inHistory = false;
    }
    out.chop(1);
    return out;
}

// A Julian day number, the form the progress tables use for due and hold days.
int julian(int y, int m, int d)
{
    return int(QDate(y, m, d).toJulianDay());
}

// Milliseconds since the epoch for a UTC moment, as the reviews table stores time_ms.
std::int64_t msUtc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

// Every byte of the four reports of one small lesson: lp that JSON escapes, that Windows-1250
// decodes, that holds a placeholder of its own; an ID past what a double holds exactly and
// a negative one; numbers on either side of the plain and exponent forms; days no date
// names; held, suspended and deleted records; reviews of records the lesson no longer has.
// With one identity row the records and the list are read in one pass; with two (the list
// shows each record twice) by the queries themselves: the reports are the same.
TEST_F(PostepMatchTest, ReportsStayByteForByteAsTheyWere)
{
    const QString file = path(QStringLiteral("lekcje/zwierzeta.db"));
    // The reports with --historia, byte for byte; without it the same less the reviews.
    const QByteArray json = QByteArray(
        "{\n"
        "    \"lesson\": \"@LESSON@\",\n"
        "    \"progressFile\": \"@PROGRESS@\",\n"
        "    \"records\": [\n"
        "        {\n"
        "            \"difficulty\": null,\n"
        "            \"due\": null,\n"
        "            \"held\": {\n"
        "                \"until\": \"2099-01-01\"\n"
        "            },\n"
        "            \"history\": [\n"
        "            ],\n"
        "            \"id\": 3,\n"
        "            \"lapses\": 0,\n"
        "            \"lp\": \"\",\n"
        "            \"reviews\": 0,\n"
        "            \"stability\": null,\n"
        "            \"state\": \"new\"\n"
        "        },\n"
        "        {\n"
        "            \"difficulty\": 9.1e+15,\n"
        "            \"due\": \"2026-06-01\",\n"
        "            \"history\": [\n"
        "                {\n"
        "                    \"grade\": 4,\n"
        "                    \"time\": \"1970-01-01T00:00:00Z\"\n"
        "                }\n"
        "            ],\n"
        "            \"id\": -5,\n"
        "            \"lapses\": 0,\n"
        "            \"lp\": \"%3\",\n"
        "            \"reviews\": 2,\n"
        "            \"stability\": 0.03125,\n"
        "            \"state\": \"review\"\n"
        "        },\n"
        "        {\n"
        "            \"difficulty\": 2.118103970459015,\n"
        "            \"due\": \"2026-05-06\",\n"
        "            \"held\": \"suspended\",\n"
        "            \"history\": [\n"
        "                {\n"
        "                    \"grade\": 3,\n"
        "                    \"time\": \"2026-05-04T10:00:00Z\"\n"
        "                },\n"
        "                {\n"
        "                    \"grade\": 1,\n"
        "                    \"time\": \"2026-05-04T09:00:00Z\"\n"
        "                }\n"
        "            ],\n"
        "            \"id\": 2,\n"
        "            \"lapses\": 1,\n"
        "            \"lp\": \"001\",\n"
        "            \"reviews\": 3,\n"
        "            \"stability\": 2.3065,\n"
        "            \"state\": \"review\"\n"
        "        },\n"
        "        {\n"
        "            \"difficulty\": 1234567,\n"
        "            \"due\": \"\",\n"
        "            \"history\": [\n"
        "                {\n"
        "                    \"grade\": 2,\n"
        "                    \"time\": \"\"\n"
        "                }\n"
        "            ],\n"
        "            \"id\": 1,\n"
        "            \"lapses\": 0,\n"
        "            \"lp\": \"002\",\n"
        "            \"reviews\": 1,\n"
        "            \"stability\": 1e-05,\n"
        "            \"state\": \"learning\"\n"
        "        },\n"
        "        {\n"
        "            \"difficulty\": null,\n"
        "            \"due\": null,\n"
        "            \"history\": [\n"
        "            ],\n"
        "            \"id\": 6,\n"
        "            \"lapses\": 0,\n"
        "            \"lp\": \"004\",\n"
        "            \"reviews\": 0,\n"
        "            \"stability\": null,\n"
        "            \"state\": \"new\"\n"
        "        },\n"
        "        {\n"
        "            \"difficulty\": 5,\n"
        "            \"due\": \"2099-12-31\",\n"
        "            \"history\": [\n"
        "            ],\n"
        "            \"id\": 9e+16,\n"
        "            \"lapses\": 0,\n"
        "            \"lp\": \"zż\\\"\\\\\\t\\u0001\302\201\177\",\n"
        "            \"reviews\": 1,\n"
        "            \"stability\": 0,\n"
        "            \"state\": \"review\"\n"
        "        },\n"
        "        {\n"
        "            \"deleted\": true,\n"
        "            \"difficulty\": 7.25,\n"
        "            \"due\": \"2026-05-05\",\n"
        "            \"held\": \"suspended\",\n"
        "            \"history\": [\n"
        "                {\n"
        "                    \"grade\": 1,\n"
        "                    \"time\": \"2026-05-04T09:00:00Z\"\n"
        "                }\n"
        "            ],\n"
        "            \"id\": 77,\n"
        "            \"lapses\": 1,\n"
        "            \"lp\": \"\",\n"
        "            \"reviews\": 1,\n"
        "            \"stability\": 0.5,\n"
        "            \"state\": \"learning\"\n"
        "        }\n"
        "    ]\n"
        "}\n").replace("@LESSON@", file.toUtf8()).replace("@PROGRESS@", progressFile().toUtf8());
    // Numbers are written with four decimals, so 1e-05 shows as 0.0000 and 0.03125 as 0.0313.
    // Missing values are "-", and a due day written empty in the JSON is an empty cell here.
    const QByteArray text =
        "ID\tlp\tstan\tstabilność\ttrudność\ttermin\tpowtórki\tpomyłki\n"
        "3\t\tnowy, odłożony do 2099-01-01\t-\t-\t-\t0\t0\n"
        "-5\t2\tpowtarzany\t0.0313\t9100000000000000.0000\t2026-06-01\t0\t%8\n"
        "\t\t1970-01-01T00:00:00Z\tocena 4 (Łatwe)\n"
        "2\t001\tpowtarzany, zawieszony\t2.3065\t2.1181\t2026-05-06\t3\t1\n"
        "\t\t2026-05-04T10:00:00Z\tocena 3 (Dobrze)\n"
        "\t\t2026-05-04T09:00:00Z\tocena 1 (Nie pamiętam)\n"
        "1\t002\tw nauce\t0.0000\t1234567.0000\t\t1\t0\n"
        "\t\t\tocena 2 (Trudne)\n"
        "6\t004\tnowy\t-\t-\t-\t0\t0\n"
        "90000000000000000\tzż\"\\\t\001\302\201\177\tpowtarzany\t0.0000\t5.0000\t2099-12-31\t1\t0\n"
        "77\t(usunięty)\tw nauce, zawieszony\t0.5000\t7.2500\t2026-05-05\t1\t1\n"
        "\t\t2026-05-04T09:00:00Z\tocena 1 (Nie pamiętam)\n";
    // The same bytes are expected whether the lesson has one identity row or two. Each pass starts
    // from no progress file and rewrites the lesson.
    for (const int identities : {1, 2}) {
        SCOPED_TRACE(identities);
        QFile::remove(progressFile());
        fixture::RawLesson l;
        l.identities.assign(std::size_t(identities), fixture::RawIdentity{std::nullopt, who.kod1, who.kod2, who.lekcja});
        auto word = [](std::int64_t id, std::optional<std::string> lp, const char *p1, const char *p2) {
            return fixture::RawRecord{id, std::move(lp), PhraseCipher("E", p1, DefaultLessonKey()), p2};
        };
        l.records = {word(1, "002", "kot", "cat"),
                     word(2, "001", "pies", "dog"),
                     word(3, std::nullopt, "dom", "house"),
                     word(-5, "%3", "ryba", "fish"),
                     word(kHugeId, "z\xBF\"\\\t\x01\x81\x7f", "kura", "hen"),
                     word(6, "004", "ko\xF1", "horse")};
        fixture::writeLesson(file.toStdString(), l);
        std::int64_t id = 0;
        {
            study::ProgressStore store(progressFile());
            // The lesson ID comes from opening the lesson as the study program does. The rows
            // below are then inserted raw under that ID.
            id = store.openLesson(orlikLookup(file), true).id;
            ASSERT_NE(id, 0);
        }
        const std::string L = std::to_string(id);
        // Values for the cards columns in table order: lesson, record, state, stability,
        // difficulty, due, two zeros, reps, lapses. Stability and difficulty go in as SQL text, so
        // literals like "-0.0" or "9.1e15" reach the file exactly. State 1 reads as learning and 2
        // as review.
        auto card = [&](std::int64_t record, int state, const char *stability, const char *difficulty, int due,
                        int reps, int lapses) {
            return "INSERT INTO cards VALUES (" + L + ", " + std::to_string(record) + ", " + std::to_string(state) +
                   ", " + stability + ", " + difficulty + ", " + std::to_string(due) + ", 0, 0, " +
                   std::to_string(reps) + ", " + std::to_string(lapses) + ");";
        };
        // Only record, time_ms and grade vary. The other columns are fixed, since the report shows
        // only time and grade.
        auto review = [&](std::int64_t record, std::int64_t ms, int grade) {
            return "INSERT INTO reviews(lesson, record, time_ms, day, grade, elapsed_days, stability, difficulty,"
                   " state_before) VALUES (" + L + ", " + std::to_string(record) + ", " + std::to_string(ms) +
                   ", 0, " + std::to_string(grade) + ", 0, 1.0, 5.0, 0);";
        };
        // Values for the held table in order: lesson, record, until day.
        auto held = [&](std::int64_t record, int until) {
            return "INSERT INTO held VALUES (" + L + ", " + std::to_string(record) + ", " + std::to_string(until) +
                   ");";
        };
        // Record 2's 10:00:00.123 is written as 10:00:00Z, without the milliseconds. Record 1's
        // hold until 2000-01-01 is past, so it shows none. Record 555 has a hold and a review but
        // no card, and the expected reports leave it out. Record 3 has a hold but no card, and
        // shows it with nulls.
        fixture::rawExec(
            progressFile().toStdString(),
            "BEGIN;" + card(2, 2, "2.3065", "2.118103970459015", julian(2026, 5, 6), 3, 1) +
                card(1, 1, "1e-05", "1234567.0", 0, 1, 0) +
                card(-5, 2, "0.03125", "9.1e15", julian(2026, 6, 1), 2, 0) +
                card(kHugeId, 2, "-0.0", "5.0", julian(2099, 12, 31), 1, 0) +
                card(77, 1, "0.5", "7.25", julian(2026, 5, 5), 1, 1) +
                held(2, study::kSuspended) + held(3, julian(2099, 1, 1)) + held(1, julian(2000, 1, 1)) +
                held(77, study::kSuspended) + held(555, study::kSuspended) +
                review(2, msUtc(2026, 5, 4, 10, 0, 0, 123), 3) + review(77, msUtc(2026, 5, 4, 9, 0, 0), 1) +
                review(2, msUtc(2026, 5, 4, 9, 0, 0), 1) + review(555, msUtc(2026, 5, 4, 9, 0, 0), 4) +
                review(1, -62135596800001, 2) + review(-5, 0, 4) + "COMMIT;");
        // The runs without --historia are checked against the same expected bytes passed through
        // withoutReviews.
        EXPECT_EQ(runBytes({file, QStringLiteral("--json"), QStringLiteral("--historia")}), json);
        EXPECT_EQ(runBytes({file, QStringLiteral("--historia")}), text);
        EXPECT_EQ(runBytes({file, QStringLiteral("--json")}), withoutReviews(json));
        EXPECT_EQ(runBytes({file}), withoutReviews(text));
    }
    // Shows that withoutReviews removed something, so the two comparisons without --historia are
    // not trivially equal.
    ASSERT_NE(withoutReviews(json), json);
    ASSERT_NE(withoutReviews(text), text);

    // A lesson with no record and no progress file yet.
    QFile::remove(progressFile());
    // An empty lesson with no progress file gives an empty "records" array, written across two
    // lines, and a text report of the header alone.
    fixture::writeLesson(file.toStdString(), fixture::RawLesson{});
    EXPECT_EQ(runBytes({file, QStringLiteral("--json")}),
              "{\n"
              "    \"lesson\": \"" + file.toUtf8() + "\",\n"
              "    \"progressFile\": \"" + progressFile().toUtf8() + "\",\n"
              "    \"records\": [\n"
              "    ]\n"
              "}\n");
    EXPECT_EQ(runBytes({file, QStringLiteral("--historia")}),
              "ID\tlp\tstan\tstabilność\ttrudność\ttermin\tpowtórki\tpomyłki\n");
}

// The report's numbers against Qt's own writing of them, over every kind of double.
TEST(PostepNumbers, WrittenAsQtWritesThem)
{
    // jsonNumber must equal Qt's compact JSON for a one-element array with its brackets stripped,
    // and fixed4 must equal QString::number with 'f' and 4. The fixed seed makes the random values
    // the same on every run.
    std::mt19937_64 rng(3);
    std::vector<double> values = {0.0, -0.0, 1.0, 0.1, 1e-4, 1e-5, 1e6, 1e16, 9e15, 9.1e15, -9.1e15, 0x1p53,
                                  0x1p53 + 2, 123456789012345678.0, 5e-324, 1.7976931348623157e308,
                                  0.03125, -0.03125, 99999.96875, -1e-300, 2.40625, 0.00005, 1e60, 1e300,
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    for (int i = 0; i < 10'000; ++i) {
        // Random bit patterns reach every kind of double: subnormals, infinities and NaNs.
        const std::uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        values.push_back(d);
        values.push_back(std::ldexp(double(rng() >> 11), int(rng() % 100) - 80));       // ties at 1/32 among them
        // rng() % 2'000'000 − 1'000'000 over 1e4 gives values from -100.0000 to 99.9999 in steps
        // of 0.0001.
        values.push_back(double(std::int64_t(rng() % 2'000'000) - 1'000'000) / 1e4);   // like stabilities
    }
    for (const double d : values) {
        SCOPED_TRACE(d);
        // Compact output of [d] is "[" + number + "]". mid(1, size − 2) keeps the number alone.
        const QByteArray q = QJsonDocument(QJsonArray{d}).toJson(QJsonDocument::Compact);
        ASSERT_EQ(lekcja::jsonNumber(d), q.mid(1, q.size() - 2).toStdString());
        ASSERT_EQ(lekcja::fixed4(d), QString::number(d, 'f', 4).toStdString());
    }
}

TEST(PostepNumbers, DaysTimesAndTextsWrittenAsQtWritesThem)
{
    // The days of the years QDate writes (each day near both ends and of 1900 to 2100,
    // every 97th else) and past them on both sides.
    const auto near = [](std::int64_t day, std::int64_t from, std::int64_t to) { return day >= from && day <= to; };
    // Checks every day within 800 of either bound and every day in the middle range. Elsewhere
    // only days divisible by 97 are checked.
    for (std::int64_t day = 1'721'426 - 800; day <= 5'373'484 + 800; ++day)
        if (day % 97 == 0 || near(day, 1'721'426 - 800, 1'721'426 + 800) || near(day, 5'373'484 - 800, 5'373'484 + 800) ||
            near(day, 2'415'021, 2'488'070))
            ASSERT_EQ(lekcja::isoDay(day), QDate::fromJulianDay(day).toString(Qt::ISODate).toStdString()) << day;
    // The int32 extremes, -1 and 0 must come out as QDate writes them, empty or not.
    for (const std::int64_t day : {std::int64_t(INT32_MIN), std::int64_t(-1), std::int64_t(0), std::int64_t(INT32_MAX)})
        ASSERT_EQ(lekcja::isoDay(day), QDate::fromJulianDay(day).toString(Qt::ISODate).toStdString()) << day;
    std::mt19937_64 rng(9);
    // Fixed edge moments, including the int64 extremes. Each loop step adds one moment spread over
    // the whole int64 range and one in [-3e14, 3e14) ms.
    std::vector<std::int64_t> moments = {0, 123, -1, -86'400'001, 253'402'300'799'999, 253'402'300'800'000,
                                         -62'135'596'800'000, -62'135'596'800'001,
                                         std::numeric_limits<std::int64_t>::max(),
                                         std::numeric_limits<std::int64_t>::min()};
    for (int i = 0; i < 5'000; ++i) {
        moments.push_back(std::int64_t(rng()));
        moments.push_back(std::int64_t(rng() % 600'000'000'000'000ULL) - 300'000'000'000'000LL);
    }
    for (const std::int64_t ms : moments)
        ASSERT_EQ(lekcja::isoTime(ms), QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate).toStdString())
            << ms;
    // Every UTF-16 unit from 1 to 0x2FF: control characters, ASCII and the Latin ranges.
    QString all;
    for (char16_t u = 1; u < 0x300; ++u)
        all += QChar(u);
    // The empty string; a path with a quote, a backslash, a tab and DEL; a character outside the
    // BMP; a lone high surrogate; and a lone low surrogate. Each must be escaped exactly as
    // QJsonDocument escapes it.
    for (const QString &text : {QString(), all, QStringLiteral("/tmp/ścieżka \"x\"\\y\t\x7f"),
                                QString::fromUcs4(U"\U0001F600 emoji"), QString(QChar(0xD800)) + QStringLiteral("a"),
                                QStringLiteral("b") + QChar(0xDC00)}) {
        const QByteArray q = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        ASSERT_EQ(lekcja::jsonText(text), q.mid(1, q.size() - 2).toStdString()) << text.toStdString();
    }
}

namespace {

// The study order and the lookup from one pass over the records, against the order query
// and the lookup from the list.
void expectSameAsTheQueries(const std::string &file)
{
    // The single-pass read must give the same IDs and lp in the same order as readRecordOrder, and
    // the same IDs without the list. When it carries the list, the lookup built from it must equal
    // the one from readList in keys, digest and each print.
    TSQLiteDatabase db(file);
    const lesson::StudyRecords records = lesson::readStudyRecords(db, true);
    const std::vector<lesson::RecordKey> order = lesson::readRecordOrder(db);
    ASSERT_EQ(std::size_t(records.size()), order.size());
    for (int i = 0; i < records.size(); ++i) {
        ASSERT_EQ(records.id(i), order[std::size_t(i)].ID) << i;
        ASSERT_EQ(records.lp(i), order[std::size_t(i)].lp) << i;
    }
    const lesson::StudyRecords bare = lesson::readStudyRecords(db, false);
    ASSERT_EQ(bare.size(), records.size());
    for (int i = 0; i < records.size(); ++i)
        ASSERT_EQ(bare.id(i), records.id(i)) << i;
    if (!records.hasList())
        return;
    // Both lookups get the same ANSI-only decoder and path, so any difference can only come from
    // how the rows were read.
    const auto decode = [](std::string_view stored) { return platform::fromAnsi(std::string(stored)); };
    auto rows = std::make_shared<const lesson::ListRows>(lesson::readList(db));
    const study::LessonLookup fromList = study::lessonLookup(rows, rows->identity(), QStringLiteral("/l.db"), decode);
    const study::LessonLookup fromRecords = study::lessonLookup(records, QStringLiteral("/l.db"), decode);
    EXPECT_EQ(fromRecords.keys, fromList.keys);
    EXPECT_EQ(fromRecords.digest, fromList.digest);
    const auto a = fromRecords.prints(), b = fromList.prints();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].record, b[i].record);
        EXPECT_EQ(a[i].phrase1, b[i].phrase1);
        EXPECT_EQ(a[i].phrase2, b[i].phrase2);
    }
}

} // namespace

// The single-pass read is checked against the separate queries for each kind of lesson. hasList
// must be true for the one-identity cases and false for two identity rows or a blob lp.
TEST_F(PostepTest, RecordsReadInOnePassAreInTheOrderAndListOfTheQueries)
{
    const std::string file = bytesPath(QStringLiteral("lekcje/kolejnosc.db"));
    // The generator is shared by reference with the first case, and the fixed seed keeps its
    // deletions the same on every run.
    std::mt19937_64 rng(5);
    struct Case {
        const char *what;
        std::function<void(fixture::RawLesson &)> make;
        bool oneRead;          // whether the list comes with the records
        const char *then = "";  // SQL run on the written lesson
    } cases[] = {
        {"numbered as an import numbers them, some deleted",
         [&](fixture::RawLesson &l) {
             // About one record in seven is left out. lp is zero-padded below 1000: 7 becomes
             // "007" but 1000 stays "1000", which sorts before "999" as text.
             for (int i = 1; i <= 3000; ++i)
                 if (rng() % 7 != 0)
                     l.records.push_back({i, i < 1000 ? QString::asprintf("%03d", i).toStdString() : std::to_string(i),
                                          "zdanie " + std::to_string(i), "sentence " + std::to_string(i)});
         },
         true},
        {"kept in lp order", [&](fixture::RawLesson &l) {
             for (int i = 1; i <= 50; ++i)
                 l.records.push_back({i, QString::asprintf("%03d", i).toStdString(), "a", "b"});
         },
         true},
        {"NULL and equal lp, NULL and zero bytes in phrases, negative and far IDs",
         [&](fixture::RawLesson &l) {
             // NULL lp and equal lp "b", embedded zero bytes made with explicit lengths, NULL
             // phrases, non-ASCII bytes, and negative, zero and very large IDs.
             l.records = {{-7, "b", std::string("x\0y", 3), std::nullopt},
                          {-3, std::nullopt, "p", "q"},
                          {0, "a", std::nullopt, std::string("\0z", 2)},
                          {5, "b", "\xB9\xE6", "c"},
                          {1'000'000'000'000LL, "", "d", "e"},
                          {1'000'000'000'001LL, std::nullopt, "f", "g"},
                          {1'000'000'000'002LL, "b\xFF", "h", "i"},
                          {1'000'000'000'003LL, "ab", "j", "k"}};
         },
         true},
        {"two identity rows (the list shows each record twice)",
         [&](fixture::RawLesson &l) {
             // A second copy of the identity row makes the list show each record twice.
             l.identities.push_back(l.identities.front());
             l.records = {{1, "2", "a", "b"}, {2, "1", "c", "d"}};
         },
         false},
        {"an lp stored as a blob", [&](fixture::RawLesson &l) { l.records = {{1, "2", "a", "b"}, {2, "1", "c", "d"}}; },
         false, "UPDATE mowa SET lp = x'30' WHERE ID = 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fixture::RawLesson l;
        c.make(l);
        fixture::writeLesson(file, l);
        fixture::rawExec(file, c.then);
        {
            TSQLiteDatabase db(file);
            // Scoped so this handle closes before expectSameAsTheQueries opens the file again.
            EXPECT_EQ(lesson::readStudyRecords(db, true).hasList(), c.oneRead);
        }
        expectSameAsTheQueries(file);
    }
}

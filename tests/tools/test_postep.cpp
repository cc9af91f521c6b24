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
#include "TextCodec.h"

#include <QCryptographicHash>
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

namespace {

// A record as the teacher wrote it: werset1 stored encoded with the default key (the
// learner sees it decoded), werset2 plain.
struct Word {
    std::int64_t id;
    const char *lp, *phrase1, *phrase2;
};

struct Grade {
    std::int64_t record;
    int grade;
    QDateTime at;
    const char *phrase1, *phrase2;   // as the learner saw them
};

QDateTime utc(int hour, int minute = 0, int day = 4)
{
    return QDateTime(QDate(2026, 5, day), QTime(hour, minute), Qt::UTC);
}

const std::vector<Word> kWords = {{1, "001", "kot", "cat"}, {2, "002", "pies", "dog"}, {3, "003", "dom", "house"}};

} // namespace

class PostepMatchTest : public PostepTest {
protected:
    identity::IdentityRow who = identity::MakeIdentityRow("Nauczyciel7", "Zwierzeta");

    // otherKey: both phrases encoded with it instead.
    void writeWords(const QString &file, const identity::IdentityRow &row, const std::vector<Word> &words,
                    const char *otherKey = nullptr) const
    {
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
        return {{2, study::kGood, utc(8), "pies", "dog"}, {3, study::kAgain, utc(8, 1), "dom", "house"}};
    }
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
        QFile::remove(progressFile());
        const QString old = path(QStringLiteral("lekcje/zwierzeta.db"));
        writeWords(old, who, kWords);
        learn(old, someGrades());
        const QString now = c.to ? path(QString::fromLatin1(c.to)) : old;
        writeWords(now, c.row, kWords);
        if (c.to && !c.keepOld)
            QFile::remove(old);
        int status = -1;
        const QString out = run({now, QStringLiteral("--json")}, &status);
        EXPECT_EQ(status, 0) << out.toStdString();
        EXPECT_EQ(recordOf(out, 1)[QStringLiteral("state")].toString(), QStringLiteral("new"));
        EXPECT_EQ(recordOf(out, 2)[QStringLiteral("state")].toString(), QStringLiteral("review")) << out.toStdString();
        EXPECT_EQ(recordOf(out, 3)[QStringLiteral("state")].toString(), QStringLiteral("learning"));
        if (c.keepOld)
            EXPECT_EQ(recordOf(run({old, QStringLiteral("--json")}), 2)[QStringLiteral("state")].toString(),
                      QStringLiteral("review"));
    }
}

TEST_F(PostepMatchTest, ProgressMadeUnderTheOldKeyIsFoundAfterTheIdentityRowGetsNewLetters)
{
    const QString file = path(QStringLiteral("lekcje/zwierzeta.db"));
    writeWords(file, who, kWords);
    {
        // Graded the old way: the lesson known by the one key lessonKey gives.
        study::ProgressStore store(progressFile());
        const std::int64_t id = store.lessonId(
            study::lessonKey(lesson::IdentityRow{"1", who.kod1, who.kod2, who.lekcja}, file), true);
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

TEST_F(PostepMatchTest, HeldAndSuspendedRecordsInTextAndJson)
{
    const QString file = path(QStringLiteral("lekcje/zwierzeta.db"));
    std::vector<Word> words = kWords;
    words.insert(words.end(), {{4, "004", "ryba", "fish"}, {5, "005", "kura", "hen"}});
    writeWords(file, who, words);
    const std::int64_t id = learn(file, someGrades());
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
        EXPECT_EQ(recordOf(json, c.record).value(QStringLiteral("held")), c.json) << json.toStdString();
    }
}

TEST_F(PostepMatchTest, ReadingCreatesNoJournalFilesAndChangesNoByte)
{
    const QString file = path(QStringLiteral("lekcje/zwierzeta.db"));
    writeWords(file, who, kWords);
    learn(file, someGrades(), true);
    const QString wal = progressFile() + QStringLiteral("-wal"), shm = progressFile() + QStringLiteral("-shm");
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
        ASSERT_FALSE(QFile::exists(wal) || QFile::exists(shm)) << "the store's close leaves no journal";
        const QByteArray before = sha();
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

TEST_F(PostepMatchTest, PhrasesEncodedWithAnotherKeyAreReadWithTheLearnersPassword)
{
    const QString file = path(QStringLiteral("lekcje/zwierzeta.db"));
    writeWords(file, who, kWords, "tajne");
    learn(file, someGrades());   // Orlik with the password "tajne" saw the phrases decoded
    std::vector<Word> more = kWords;
    more.push_back({4, "004", "ryba", "fish"});
    writeWords(file, who, more, "tajne");   // the teacher added a record: each one is checked again
    int status = -1;
    QString out = run({file, QStringLiteral("--klucz"), QStringLiteral("tajne")}, &status);
    EXPECT_EQ(status, 0) << out.toStdString();
    EXPECT_EQ(stateOf(out, 2), QStringLiteral("powtarzany")) << out.toStdString();
    EXPECT_EQ(stateOf(out, 3), QStringLiteral("w nauce"));
    EXPECT_EQ(stateOf(run({file, QStringLiteral("--klucz=tajne")}), 2), QStringLiteral("powtarzany"));
    EXPECT_EQ(stateOf(run({file}), 2), QStringLiteral("nowy")) << "the default key reads other phrases";
    for (const QStringList &bad : {QStringList{QStringLiteral("--klucz=")}, QStringList{QStringLiteral("--klucz")}}) {
        out = run(QStringList{file} + bad, &status);
        EXPECT_EQ(status, 2) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("--klucz"))) << out.toStdString();
    }
}

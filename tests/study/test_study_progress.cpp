// The day's queue, a sitting's relearning, and the learner's progress file: what is
// kept, how lessons are told apart, and that a grade survives the process being killed.
#include "Clock.h"
#include "LessonRead.h"
#include "Queue.h"
#include "Session.h"
#include "Store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

using namespace study;

namespace {

// Exercises the daily queue builder, Session's relearning within a sitting, and ProgressStore's
// SQLite file. card() makes a Review card with fixed stability 3, difficulty 5 and lastDay equal
// to firstDay, so the tests vary only the record, due day, first day and state. records() reduces
// a queue to its IDs for comparison. The StudyStore fixture gives each test a fresh temporary
// directory. Several tests end a store's scope and reopen the same file to see what was kept; the
// last two reach the file from outside, through a killed child process and through raw SQL.
Card card(std::int64_t record, int due, int firstDay = 1, CardState state = CardState::Review)
{
    Card c;
    c.record = record;
    c.due = due;
    c.firstDay = firstDay;
    c.lastDay = firstDay;
    c.reps = 1;
    c.state = state;
    c.stability = 3;
    c.difficulty = 5;
    return c;
}

std::vector<std::int64_t> records(const std::vector<QueueEntry> &q)
{
    std::vector<std::int64_t> out;
    for (const QueueEntry &e : q)
        out.push_back(e.record);
    return out;
}

using Ids = std::vector<std::int64_t>;

} // namespace

TEST(StudyQueue, DueFirstMostOverdueFirstThenNewInLessonOrder)
{
    // Lesson order is not ID order; record 9 was deleted from the lesson.
    const Ids order = {5, 3, 1, 4, 2, 6, 7, 8};
    const std::vector<Card> cards = {card(1, 100), card(2, 90), card(3, 100), card(4, 101),
                                     card(9, 80)};
    // Today is day 100, and the brace list is QueueOptions {new per day, shuffle, seed}. New
    // records are lesson entries without a card, taken in lesson order up to the limit: 5, 6, 7.
    const auto q = buildQueue(order, cards, 100, {3, false, 0});
    EXPECT_EQ(records(q), (Ids{2, 3, 1, 5, 6, 7}))
        << "2 is the most overdue; 3 before 1 by lesson order; 4 not yet due; 9 deleted";
    EXPECT_FALSE(q[2].isNew);
    EXPECT_TRUE(q[3].isNew);
}

TEST(StudyQueue, DailyNewLimitCountsRecordsBegunToday)
{
    const Ids order = {1, 2, 3, 4, 5, 6};
    // The limit is reduced by cards whose firstDay is today. 3 - 2 leaves one new record, a first
    // day of 99 costs nothing, and 1 - 2 gives none rather than a negative count. Records 1 and 2
    // are not due until day 101, so they appear in neither part of the queue.
    const struct { std::vector<Card> cards; int limit; Ids expected; } cases[] = {
        {{}, 2, {1, 2}},
        {{}, 0, {}},
        {{card(1, 101, 100), card(2, 101, 100)}, 3, {3}},     // two begun today
        {{card(1, 101, 99), card(2, 101, 99)}, 3, {3, 4, 5}},  // begun yesterday
        {{card(1, 101, 100), card(2, 101, 100)}, 1, {}},      // limit already reached
        {{}, 50, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(records(buildQueue(order, c.cards, 100, {c.limit, false, 0})), c.expected)
            << "limit " << c.limit;
}

TEST(StudyQueue, ShuffleTouchesOnlyNewRecords)
{
    Ids order;
    for (int i = 1; i <= 200; ++i)
        order.push_back(i);
    const std::vector<Card> cards = {card(150, 99), card(20, 100)};
    const auto a = records(buildQueue(order, cards, 100, {10, true, 42}));
    const auto b = records(buildQueue(order, cards, 100, {10, true, 42}));
    const auto c = records(buildQueue(order, cards, 100, {10, true, 43}));
    ASSERT_EQ(a.size(), 12u);
    EXPECT_EQ(a, b) << "the same seed gives the same order";
    EXPECT_NE(a, c);
    EXPECT_EQ(a[0], 150);
    EXPECT_EQ(a[1], 20);
    // Shuffling moves the new records away from lesson order, and the carded records 150 and 20 do
    // not appear among them.
    EXPECT_NE(Ids(a.begin() + 2, a.end()), (Ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    for (std::size_t i = 2; i < a.size(); ++i)
        EXPECT_TRUE(a[i] != 150 && a[i] != 20);
}

class StudyStore : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("orlik/postepy.db")); }
    static LessonKey key(const std::string &name)
    {
        // Only the last identity field varies and the path is fixed, so two names give two
        // lessons, and reopening with one name finds the same lesson.
        return lessonKey(lesson::IdentityRow{"1", "KOD", "K2", name}, QStringLiteral("/x.db"));
    }
};

TEST_F(StudyStore, SameDaySittingBringsForgottenRecordsBack)
{
    ProgressStore store(file());
    const std::int64_t lesson = store.lessonId(key("a"), true);
    Options o;
    o.newPerDay = 5;
    Session s(store, lesson, {1, 2, 3, 4, 5}, o, 0, 1000, 0);
    Ids seen;
    const auto step = [&](int grade) {
        seen.push_back(s.current().record);
        s.grade(grade, 0, 1000);
    };
    step(kAgain);          // 1 comes back after three cards
    step(kGood);           // 2
    step(kGood);           // 3
    step(kGood);           // 4
    step(kGood);           // 1 again
    step(kAgain);          // 5, last: comes back at once
    step(kAgain);          // 5 again
    step(kEasy);           // 5 once more
    EXPECT_TRUE(s.finished());
    EXPECT_EQ(seen, (Ids{1, 2, 3, 4, 1, 5, 5, 5}));
    const Summary sum = s.summary(90'000);
    EXPECT_EQ(sum.reviewed, 8);
    EXPECT_EQ(sum.newRecords, 5);
    EXPECT_EQ(sum.remembered, 5);
    // Remembered counts grades other than Again: 2, 3, 4, the second 1 and the Easy 5 make 5 of 8,
    // and 62.5 per cent reads as 63.
    EXPECT_EQ(sum.rememberedPercent(), 63);
    EXPECT_EQ(sum.ms, 90'000);
    EXPECT_EQ(store.history(lesson).size(), 8u) << "every grade is kept";
}

TEST_F(StudyStore, GradeKeepsTheReviewAndTheCard)
{
    // A time in milliseconds; the third grade comes three days of milliseconds later, on day 1003.
    const std::int64_t t0 = 1'800'000'000'000;
    {
        ProgressStore store(file());
        const std::int64_t lesson = store.lessonId(key("a"), true);
        const MemoryModel m;
        // These are the same grades and days as the model's worked sequence, so the stored
        // stability and difficulty match its numbers.
        store.grade(lesson, 7, kGood, t0, 1000, m, 0.9);
        store.grade(lesson, 7, kAgain, t0 + 1000, 1000, m, 0.9);
        store.grade(lesson, 7, kGood, t0 + 3 * 86'400'000, 1003, m, 0.9);
    }
    // Reopened read-only; passing false to lessonId looks the lesson up without creating it, and
    // the test treats 0 as no lesson.
    ProgressStore store(file(), ProgressStore::Mode::ReadOnly);
    const std::int64_t lesson = store.lessonId(key("a"), false);
    ASSERT_NE(lesson, 0);
    const auto h = store.history(lesson, 7);
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[1].grade, kAgain);
    EXPECT_EQ(h[1].timeMs, t0 + 1000);
    EXPECT_EQ(h[2].elapsedDays, 3);
    EXPECT_NEAR(h[1].stability, 0.775084, 5e-7);
    EXPECT_NEAR(h[2].stability, 4.308887, 5e-7);
    EXPECT_NEAR(h[2].difficulty, 7.382337, 5e-7);
    const auto c = store.card(lesson, 7);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->reps, 3);
    // intervalDays(0.9, 4.308887) is 4, counted from the day of the last grade.
    EXPECT_EQ(c->due, 1003 + 4);
    EXPECT_EQ(c->state, CardState::Review);
}

TEST_F(StudyStore, LessonsAreToldApartByIdentityElseByPath)
{
    ProgressStore store(file());
    const auto la = store.lessonId(key("lekcja A"), true);
    const auto lb = store.lessonId(key("lekcja B"), true);
    EXPECT_NE(la, lb);
    const MemoryModel m;
    store.grade(la, 1, kEasy, 0, 1000, m, 0.9);
    EXPECT_TRUE(store.card(la, 1));
    EXPECT_FALSE(store.card(lb, 1)) << "the same record ID in another lesson is another record";

    // The same identity row wherever the file lies: a copy keeps the progress.
    const lesson::IdentityRow id{"1", "KOD", "K2", "lekcja A"};
    EXPECT_EQ(lessonKey(id, "/a/x.db").bytes, lessonKey(id, "/b/y.db").bytes);
    // A fresh lesson's placeholder row, and no row at all, fall back to the path.
    const lesson::IdentityRow seed{"1", "9F0AC61B3D", "A05F19C8", "lekcja nr.001"};
    EXPECT_NE(lessonKey(seed, "/a/x.db").bytes, lessonKey(seed, "/b/x.db").bytes);
    // With no identity row, the key is marked byPath and differs by the path alone.
    EXPECT_TRUE(lessonKey(std::nullopt, "/a/x.db").byPath);
    EXPECT_NE(lessonKey(std::nullopt, "/a/x.db").bytes, lessonKey(std::nullopt, "/a/y.db").bytes);
}

TEST_F(StudyStore, OptionsAreRememberedAndBadValuesIgnored)
{
    {
        ProgressStore store(file());
        EXPECT_EQ(store.options().newPerDay, 20);
        EXPECT_DOUBLE_EQ(store.options().retention, 0.90);
        // The fields are direction, new records per day, retention, and whether to shuffle new
        // records.
        store.saveOptions({Direction::Listening, 7, 0.85, true});
    }
    {
        ProgressStore store(file());
        const Options o = store.options();
        EXPECT_EQ(o.direction, Direction::Listening);
        EXPECT_EQ(o.newPerDay, 7);
        EXPECT_DOUBLE_EQ(o.retention, 0.85);
        EXPECT_TRUE(o.shuffleNew);
        // An unknown direction, a negative daily limit and a retention of 0.99 each read back as
        // their defaults, while 0.85 above was kept.
        store.saveOptions({Direction(7), -3, 0.99, false});
    }
    ProgressStore store(file());
    const Options o = store.options();
    EXPECT_EQ(o.direction, Direction::Forward);
    EXPECT_EQ(o.newPerDay, 20);
    EXPECT_DOUBLE_EQ(o.retention, 0.90);
}

TEST_F(StudyStore, FileAndFolderFollowXdgDataHome)
{
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    // An absolute XDG_DATA_HOME is used as the data folder; a relative one is ignored like an
    // unset one, which falls back to the home folder's .local/share.
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    EXPECT_EQ(defaultStorePath(), dir.filePath(QStringLiteral("orlik/postepy.db")));
    qputenv("XDG_DATA_HOME", "relative/path");
    EXPECT_EQ(defaultStorePath(), QDir::homePath() + QStringLiteral("/.local/share/orlik/postepy.db"));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(defaultStorePath(), QDir::homePath() + QStringLiteral("/.local/share/orlik/postepy.db"));
    // Restores the variable only if it was set before; otherwise it stays unset.
    if (!old.isNull())
        qputenv("XDG_DATA_HOME", old);
    // Read-only mode does not create a missing file: it throws and leaves no file behind.
    EXPECT_THROW(ProgressStore(dir.filePath(QStringLiteral("none.db")), ProgressStore::Mode::ReadOnly),
                 StoreError);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.db"))));
}

TEST_F(StudyStore, AFileOfAnotherKindIsRefusedUntouched)
{
    QDir().mkpath(dir.filePath(QStringLiteral("orlik")));
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("to nie jest baza danych, tylko tekst, który ktoś tu zapisał");
    f.close();
    // The store must reject the text file with a StoreError and leave its bytes as they were.
    try {
        ProgressStore store(file());
        FAIL() << "opened";
    } catch (const StoreError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nie można"))
                    || e.message().startsWith(QStringLiteral("Plik")))
            << e.message().toStdString();
    }
    QFile again(file());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_TRUE(again.readAll().startsWith("to nie jest"));
}

// The child grades one record, says so, and waits to be killed: the grade it reported
// must be in the file.
TEST_F(StudyStore, GradeSurvivesSigkillRightAfterIt)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const QByteArray path = file().toUtf8();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        execl(STUDY_GRADE_CHILD, STUDY_GRADE_CHILD, path.constData(), "42", "3", nullptr);
        // Reached only if exec fails, so the child never goes on into the parent's test code.
        _exit(127);
    }
    // With its own write end closed, the parent's read sees end of file if the child dies before
    // writing, instead of blocking.
    close(fds[1]);
    // Zeroed and longer than three bytes, so the three bytes read form a terminated string for
    // ASSERT_STREQ.
    char buf[8] = {};
    const ssize_t n = read(fds[0], buf, 3);
    // The child is killed before any assertion, so it cannot outlive a failing test; the store is
    // opened only after waitpid has reaped it.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    ASSERT_EQ(n, 3);
    ASSERT_STREQ(buf, "ok\n");
    ASSERT_TRUE(WIFSIGNALED(status));
    ProgressStore store(file());
    // The child must have registered its lesson under this same identity key, which is found here
    // without creating one.
    const auto lesson = store.lessonId(key("dziecko"), false);
    ASSERT_NE(lesson, 0);
    const auto c = store.card(lesson, 42);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->reps, 1);
    ASSERT_EQ(store.history(lesson, 42).size(), 1u);
    EXPECT_EQ(store.history(lesson, 42)[0].grade, kGood);
}

namespace {

void rawExec(const QString &file, const char *sql)
{
    // Writes straight through SQLite, bypassing ProgressStore, to produce files the store did not
    // write itself.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
    // The error text is allocated by SQLite and freed here; freeing a null pointer is harmless.
    sqlite3_free(error);
    sqlite3_close(db);
}

} // namespace

// The queue read from the file (due rows, the set of studied records, the count begun
// today) must be the queue of the cards themselves, whoever wrote them: cards written
// by plain SQL, IDs on both sides of a 64-record word and below zero, a card deleted,
// a file from before the set was kept, and the same file opened read-only.
TEST_F(StudyStore, QueueFromTheFileIsTheQueueOfItsCards)
{
    constexpr int kToday = 500;
    // record, due, first day; record 9999 is no longer in the lesson.
    const struct { std::int64_t record; int due; int firstDay; } stored[] = {
        {0, 499, 400}, {63, 500, 400}, {64, 501, 500}, {65, 490, 300}, {127, 510, 500},
        {128, 500, 450}, {-1, 495, 410}, {-64, 600, 500}, {-65, 500, 420},
        {std::int64_t(1) << 40, 480, 100}, {9999, 400, 100}, {200, 502, 499},
    };
    // IDs without a stored card, such as 9, 3 and 300 to 339, are new candidates. Stored 9999 is
    // absent from the order, so it is left out of the queue.
    Ids order = {9, 128, -65, 3, std::int64_t(1) << 40, 64, 0, -64, 127, 1, 63, -1, 65, 200, 2, 66, -2};
    for (std::int64_t r = 300; r < 340; ++r)
        order.push_back(r);
    std::string inserts = "BEGIN;";
    // The values are positional, so this depends on the cards table's column order; lesson 2 gets
    // each due day plus one.
    for (const auto &c : stored)
        for (int lesson : {1, 2})   // the second lesson shares the IDs and is due a day later
            inserts += "INSERT INTO cards VALUES (" + std::to_string(lesson) + ", " + std::to_string(c.record)
                       + ", 2, 3.0, 5.0, " + std::to_string(c.due + lesson - 1) + ", "
                       + std::to_string(c.firstDay) + ", " + std::to_string(c.firstDay) + ", 1, 0);";
    inserts += "COMMIT;";
    {
        ProgressStore store(file());
        // Lesson IDs 1 and 2 come from the order of creation on a fresh file, and the raw inserts
        // rely on that.
        ASSERT_EQ(store.lessonId(key("a"), true), 1);
        ASSERT_EQ(store.lessonId(key("b"), true), 2);
    }
    rawExec(file(), inserts.c_str());

    const LessonIndex index(order);
    // Daily limits of 0, 3 and 4 sit below, at and just above the three records begun today, and
    // one option shuffles.
    const QueueOptions options[] = {{0, false, 0}, {3, false, 0}, {4, false, 0}, {50, false, 0}, {50, true, 7}};
    const auto expectSameQueues = [&](ProgressStore &store, const char *when) {
        for (std::int64_t lesson : {1, 2}) {
            QueueInput in;
            store.queueInput(lesson, kToday, in);
            // The overload fed from the file, through LessonIndex and QueueInput, must match the
            // one built from the full card list.
            for (const QueueOptions &o : options)
                EXPECT_EQ(records(buildQueue(order, index, in, o)),
                          records(buildQueue(order, store.cards(lesson), kToday, o)))
                    << when << ", lesson " << lesson << ", " << o.newPerDay << " new a day"
                    << (o.shuffleNew ? ", shuffled" : "");
        }
    };
    {
        ProgressStore store(file());
        expectSameQueues(store, "cards written by SQL");
        QueueInput in;
        store.queueInput(1, kToday, in);
        EXPECT_EQ(in.newToday, 3) << "64, 127 and -64 were begun today";
        // Due cards come by day and then lesson order: 1<<40 at 480, 65 at 490, -1 at 495, 0 at
        // 499, then 128, -65 and 63 tied at 500 in lesson order. 4 - 3 leaves one new record, 9,
        // the first entry without a card.
        EXPECT_EQ(records(buildQueue(order, index, in, {4, false, 0})),
                  (Ids{std::int64_t(1) << 40, 65, -1, 0, 128, -65, 63, 9})) << "due in due order, then one new";
    }
    // Deleting the cards makes 0 and -65 new candidates again, so the studied set must follow
    // deletions.
    rawExec(file(), "DELETE FROM cards WHERE lesson = 1 AND record IN (0, -65)");
    {
        ProgressStore store(file());
        expectSameQueues(store, "two cards deleted");
    }
    // A file from before the set of studied records was kept.
    rawExec(file(), "DROP TABLE studied; DROP TRIGGER cards_studied; DROP TRIGGER cards_unstudied;"
                    " DROP TRIGGER cards_moved;");
    {
        ProgressStore store(file(), ProgressStore::Mode::ReadOnly);
        expectSameQueues(store, "an older file read-only");
    }
    {
        ProgressStore store(file());
        expectSameQueues(store, "an older file opened for study");
        // Record 2 is new and 63 was due; after both are graded, the queue from the file must
        // reflect each change.
        store.grade(1, 2, kGood, 0, kToday, MemoryModel(), 0.9);
        store.grade(1, 63, kGood, 0, kToday, MemoryModel(), 0.9);
        expectSameQueues(store, "after two grades");
    }
}

// What a learner's progress survives: the teacher re-saving, renaming, moving or copying
// a lesson, a record deleted and its ID used again; and what the learner can do to it:
// undo a grade, put records aside, cap the day's reviews, keep options per lesson. Also
// how the progress file behaves when it is damaged, another program's, busy or read-only.
#include "Clock.h"
#include "LessonIdentity.h"
#include "LessonRead.h"
#include "Session.h"
#include "Store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace study;

namespace {

// A day number and a millisecond timestamp; the tests add 86,400,000 to kT0 for each day they add
// to kToday.
constexpr int kToday = 2461000;
constexpr std::int64_t kT0 = 1'800'000'000'000;

// One lesson record: its ID and its two phrases.
struct Rec {
    std::int64_t id;
    QString w1, w2;
};

// A lesson as the progress file meets it: identity, file, records.
struct Lesson {
    std::optional<lesson::IdentityRow> identity;
    QString path;
    std::vector<Rec> records;

    // Record IDs in list order, which is the order a Session is given.
    std::vector<std::int64_t> order() const
    {
        std::vector<std::int64_t> o;
        for (const Rec &r : records)
            o.push_back(r.id);
        return o;
    }
    // One print per record, made from each of its two phrases with phrasePrint.
    std::vector<RecordPrint> prints() const
    {
        std::vector<RecordPrint> p;
        for (const Rec &r : records)
            p.push_back({r.id, phrasePrint(r.w1), phrasePrint(r.w2)});
        return p;
    }
    // Builds what openLesson matches on: the keys from identity and path, a digest over every
    // record's ID and both phrases (so any edit changes it), and the prints. The lambda holds the
    // prints by copy, so they outlive this Lesson.
    LessonLookup lookup() const
    {
        LessonLookup l;
        l.keys = lessonKeys(identity, path);
        Digest d;
        for (const Rec &r : records) {
            d.add(r.id);
            d.add(r.w1.toStdString());
            d.add(r.w2.toStdString());
        }
        l.digest = d.value();
        const std::vector<RecordPrint> p = prints();
        l.prints = [p] { return p; };
        return l;
    }
    // The print of one record, or nullopt for an ID the lesson lacks.
    std::optional<RecordPrint> print(std::int64_t id) const
    {
        for (const Rec &r : records)
            if (r.id == id)
                return RecordPrint{r.id, phrasePrint(r.w1), phrasePrint(r.w2)};
        return std::nullopt;
    }
};

// Only kod1, kod2 and lekcja of the made row are kept; id2 is always "1", so lessons made here
// differ only in those three.
lesson::IdentityRow identityOf(const std::string &code, const std::string &name, const std::string &letters)
{
    const identity::IdentityRow row =
        identity::MakeIdentityRow(code, name, letters, std::string());   // empty: the build's key
    return lesson::IdentityRow{"1", row.kod1, row.kod2, row.lekcja};
}

Lesson animals()
{
    Lesson l;
    // Twenty-two 'A's; the cases below swap in other 22-letter strings for a re-save of the author
    // data.
    l.identity = identityOf("nauczyciel", "Zwierzęta", std::string(22, 'A'));
    l.path = QStringLiteral("/szkola/zwierzeta.db");
    l.records = {{1, "Kot", "Cat"}, {2, "Pies", "Dog"}, {3, "Ryba", "Fish"}, {4, "Koń", "Horse"}};
    return l;
}

} // namespace

// Each test gets a new temporary folder, and the progress file lies in its orlik subfolder.
class LessonProgress : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("orlik/postepy.db")); }
    const MemoryModel model;

    // Grades every record of the lesson Good once and returns the lesson's number.
    std::int64_t study(ProgressStore &store, const Lesson &l)
    {
        // The grades go one millisecond apart from kT0, all on kToday, at retention 0.9, each with
        // the record's print.
        const std::int64_t id = store.openLesson(l.lookup(), true).id;
        std::int64_t t = kT0;
        for (const Rec &r : l.records)
            store.grade(id, r.id, kGood, t++, kToday, model, 0.9, l.print(r.id));
        return id;
    }
};

// same says whether openLesson, after the change, finds the lesson studied before; every change
// except switching to another lesson must keep it.
TEST_F(LessonProgress, ProgressSurvivesWhatATeacherDoesToALesson)
{
    const struct {
        const char *what;
        std::function<void(Lesson &)> change;
        bool same;
    } cases[] = {
        {"nothing", [](Lesson &) {}, true},
        {"author data re-saved: new random letters",
         [](Lesson &l) { l.identity = identityOf("nauczyciel", "Zwierzęta", std::string(22, 'q')); }, true},
        {"lesson renamed", [](Lesson &l) { l.identity = identityOf("nauczyciel", "Zwierzęta domowe", std::string(22, 'A')); },
         true},
        {"file moved", [](Lesson &l) { l.path = QStringLiteral("/dom/lekcje/zwierzeta.db"); }, true},
        {"copy saved elsewhere with new letters",
         [](Lesson &l) {
             l.path = QStringLiteral("/kopia/z.db");
             l.identity = identityOf("nauczyciel", "Zwierzęta", std::string(22, 'x'));
         },
         true},
        {"imported without an identity row, moved",
         [](Lesson &l) {
             l.identity.reset();
             l.path = QStringLiteral("/import/z.db");
         },
         true},
        {"a phrase of every record edited", [](Lesson &l) { for (Rec &r : l.records) r.w2 += QStringLiteral("!"); }, true},
        {"another lesson of the same author",
         [](Lesson &l) {
             l.identity = identityOf("nauczyciel", "Kolory", std::string(22, 'A'));
             l.path = QStringLiteral("/szkola/kolory.db");
             l.records = {{1, "Czerwony", "Red"}, {2, "Zielony", "Green"}};
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The file and its -wal and -shm companions are removed, so each case starts with no
        // progress and no leftover journal.
        QFile::remove(file());
        QFile::remove(file() + "-wal");
        QFile::remove(file() + "-shm");
        std::int64_t before = 0;
        Lesson l = animals();
        {
            ProgressStore store(file());
            before = study(store, l);
        }
        c.change(l);
        ProgressStore store(file());
        const OpenedLesson opened = store.openLesson(l.lookup(), true);
        // The numbers are compared because, with create true, a lesson that is not recognised gets
        // a new number.
        EXPECT_EQ(opened.id == before, c.same);
        if (c.same) {
            // renewed lists records whose progress starts over; here none must, and every record
            // keeps its card.
            EXPECT_TRUE(opened.renewed.empty());
            EXPECT_EQ(store.cards(opened.id).size(), l.records.size());
            // Found once, the lesson is then known by its new keys at once.
            EXPECT_EQ(store.openLesson(l.lookup(), false).id, before);
        } else {
            // Another lesson gets a new number with none of the first lesson's cards.
            EXPECT_TRUE(store.cards(opened.id).empty());
        }
    }
}

TEST_F(LessonProgress, ARecordWhoseIdNamesAnotherRecordStartsNewAnEditedOneKeepsItsHistory)
{
    Lesson l = animals();
    std::int64_t id = 0;
    {
        ProgressStore store(file());
        id = study(store, l);
    }
    // Record 4 deleted and a new record added under its ID; record 2 edited in phrase 1,
    // record 3 in lp and picture only (the list's phrases unchanged).
    l.records[3] = {4, QStringLiteral("Krowa"), QStringLiteral("Cow")};
    l.records[1].w1 = QStringLiteral("Piesek");
    {
        ProgressStore store(file());
        // Record 4 now has two new phrases and record 2 has one. Only 4 is expected in renewed,
        // losing its card and history, while 2 keeps its card and its one grade.
        const OpenedLesson opened = store.openLesson(l.lookup(), true);
        ASSERT_EQ(opened.id, id);
        EXPECT_EQ(opened.renewed, std::vector<std::int64_t>{4});
        EXPECT_FALSE(store.card(id, 4));
        EXPECT_TRUE(store.history(id, 4).empty());
        ASSERT_TRUE(store.card(id, 2));
        EXPECT_EQ(store.history(id, 2).size(), 1u);
        // In a sitting five days on, record 4 has no card and is the only record met as new.
        Session s(store, id, l.order(), Options{}, kT0, kToday + 5, 1);
        std::vector<std::int64_t> newOnes;
        for (int i = 0; !s.finished() && i < 10; ++i) {
            if (s.current().isNew)
                newOnes.push_back(s.current().record);
            // Each time is kT0 plus five days in milliseconds plus i, so each grade is later than
            // the last.
            s.grade(kGood, kT0 + 5 * 86'400'000 + i, kToday + 5, l.print(s.current().record));
        }
        EXPECT_EQ(newOnes, std::vector<std::int64_t>{4}) << "the new record is introduced";
    }
    // The edit followed step by step: now phrase 2 of record 2 changes too.
    l.records[1].w2 = QStringLiteral("Doggy");
    ProgressStore store(file());
    const OpenedLesson opened = store.openLesson(l.lookup(), true);
    // Record 2's second phrase changing after the first one did, one step at a time, is followed
    // rather than renewed. Its history holds the study grade and the sitting's grade: 2.
    EXPECT_TRUE(opened.renewed.empty());
    EXPECT_EQ(store.history(id, 2).size(), 2u);
}

TEST_F(LessonProgress, AFileFromBeforeLearnsItsLessonsIdentityOnce)
{
    Lesson l = animals();
    // The older file knew the lesson by this one key alone, passed below through lessonId.
    const std::string oldKey = lessonKeys(l.identity, l.path)[1];   // the identity row's bytes
    {
        ProgressStore store(file());
        const std::int64_t id = store.lessonId({oldKey, false}, true);
        store.grade(id, 1, kGood, kT0, kToday, model, 0.9);
    }
    {
        // As the file was before: no keys table, no prints, no version.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(file().toUtf8().constData(), &db), SQLITE_OK);
        // Dropping these three tables and zeroing user_version leaves only what an older file
        // held: the lesson under its old key and its card.
        ASSERT_EQ(sqlite3_exec(db, "DROP TABLE lesson_keys; DROP TABLE prints; DROP TABLE digests; PRAGMA user_version = 0;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // The teacher re-saved the author data since: only the decoded identity is the same.
    l.identity = identityOf("nauczyciel", "Zwierzęta", std::string(22, 'z'));
    {
        // A read-only store must match the changed identity to the old key without writing
        // anything.
        ProgressStore reader(file(), ProgressStore::Mode::ReadOnly);
        EXPECT_NE(reader.openLesson(l.lookup(), false).id, 0) << "found by a reader that writes nothing";
    }
    ProgressStore store(file());
    const OpenedLesson opened = store.openLesson(l.lookup(), true);
    ASSERT_NE(opened.id, 0);
    ASSERT_TRUE(store.card(opened.id, 1));
    // reps is 1, from the single grade given before the tables were dropped.
    EXPECT_EQ(store.card(opened.id, 1)->reps, 1);
}

TEST_F(LessonProgress, UndoPutsTheCardBackAsItWasDurably)
{
    const Lesson l = animals();
    ProgressStore store(file());
    const std::int64_t id = store.openLesson(l.lookup(), true).id;
    // Graded three days back, record 1 is a review in today's sitting and comes first, ahead of
    // the new records.
    store.grade(id, 1, kGood, kT0, kToday - 3, model, 0.9);
    // The card as it stood before the sitting, to compare with after undoing.
    const Card reviewed = *store.card(id, 1);
    Session s(store, id, l.order(), Options{}, kT0, kToday, 1);
    ASSERT_EQ(s.current().record, 1);
    s.grade(kAgain, kT0 + 1, kToday);    // the reviewed record
    ASSERT_EQ(s.current().record, 2);
    s.grade(kEasy, kT0 + 2, kToday);     // a new one
    // Three history rows: the earlier grade and the sitting's two.
    EXPECT_EQ(store.history(id).size(), 3u);
    s.undo();
    EXPECT_EQ(s.current().record, 2);
    // Undoing a new record's only grade leaves it with no card.
    EXPECT_FALSE(store.card(id, 2)) << "a new record is new again";
    s.undo();
    EXPECT_EQ(s.current().record, 1);
    EXPECT_FALSE(s.canUndo());
    // A second, read-only store sees card 1 as it was before the sitting, with one history row, so
    // both undos reached the file.
    ProgressStore again(file(), ProgressStore::Mode::ReadOnly);
    const auto c = again.card(id, 1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->due, reviewed.due);
    EXPECT_EQ(c->stability, reviewed.stability);
    EXPECT_EQ(c->reps, reviewed.reps);
    EXPECT_EQ(again.history(id).size(), 1u);
}

TEST_F(LessonProgress, RecordsPutAsideOrSuspendedStayOutOfTheSitting)
{
    const Lesson l = animals();
    ProgressStore store(file());
    const std::int64_t id = store.openLesson(l.lookup(), true).id;
    {
        Session s(store, id, l.order(), Options{}, kT0, kToday, 1);
        ASSERT_EQ(s.current().record, 1);
        s.putAside(kToday);
        ASSERT_EQ(s.current().record, 2);
        s.suspend();
        EXPECT_EQ(s.current().record, 3);
        // Two new records are left: 3 and 4.
        EXPECT_EQ(s.newLeft(), 2);
    }
    const struct {
        int day;
        std::vector<std::int64_t> queue;
    } days[] = {{kToday, {3, 4}}, {kToday + 1, {1, 3, 4}}, {kToday + 30, {1, 3, 4}}};
    for (const auto &d : days) {
        Session s(store, id, l.order(), Options{}, kT0, d.day, 1);
        std::vector<std::int64_t> q;
        while (!s.finished()) {
            q.push_back(s.current().record);
            // skip walks the queue without giving a grade.
            s.skip();
        }
        EXPECT_EQ(q, d.queue) << d.day - kToday;
    }
    const auto held = store.held(id, kToday);
    ASSERT_EQ(held.size(), 2u);
    // The second of the two held records carries kSuspended as its until.
    EXPECT_EQ(held[1].until, kSuspended);
    store.release(id, 2);
    Session s(store, id, l.order(), Options{}, kT0, kToday + 1, 1);
    // Once released, record 2 joins record 1, which is back from being put aside, so all four are
    // new.
    EXPECT_EQ(s.newLeft(), 4);
}

TEST_F(LessonProgress, TheDaysReviewsAreCappedAndTheRestIsCounted)
{
    Lesson l = animals();
    ProgressStore store(file());
    // Each record is graded Good once on kToday, so by kToday + 10 all four are due.
    const std::int64_t id = study(store, l);   // all four due in two days
    Options o;
    o.reviewsPerDay = 3;
    // With a cap of three, three reviews are due now and the fourth is counted in dueLater.
    Session s(store, id, l.order(), o, kT0, kToday + 10, 1);
    EXPECT_EQ(s.dueLeft(), 3);
    EXPECT_EQ(s.dueLater(), 1);
    s.grade(kGood, kT0 + 1, kToday + 10);
    s.grade(kGood, kT0 + 2, kToday + 10);
    // A new sitting on the same day sees the cap minus the two graded: 3 - 2 = 1.
    Session later(store, id, l.order(), o, kT0, kToday + 10, 1);
    EXPECT_EQ(later.dueLeft(), 1) << "two of three done today";
}

TEST_F(LessonProgress, OptionsArePerLessonAndANewLessonStartsFromTheLastSaved)
{
    ProgressStore store(file());
    Options a;
    a.direction = Direction::Listening;
    a.learned = 1;
    a.retention = 0.8;
    a.reviewsPerDay = 50;
    // Options are saved under lesson numbers 1 and 2; lesson 3 has none.
    store.saveOptions(1, a);
    Options b;
    b.direction = Direction::Backward;
    b.retention = 0.95;
    store.saveOptions(2, b);
    const Options ra = store.options(1), rb = store.options(2), fresh = store.options(3);
    EXPECT_EQ(ra.direction, Direction::Listening);
    EXPECT_EQ(ra.learned, 1);
    EXPECT_DOUBLE_EQ(ra.retention, 0.8);
    EXPECT_EQ(ra.reviewsPerDay, 50);
    EXPECT_EQ(rb.direction, Direction::Backward);
    EXPECT_EQ(rb.learned, 2);
    // Lesson 3 was never saved, so it starts from b, the last options saved.
    EXPECT_EQ(fresh.direction, Direction::Backward);
}

TEST_F(LessonProgress, HistoryIsInTheOrderAppliedAndRetentionCountsOnlyLaterDays)
{
    ProgressStore store(file());
    const std::int64_t id = store.openLesson(animals().lookup(), true).id;
    // The clock moved back between the second and the third grade.
    store.grade(id, 1, kGood, kT0, kToday, model, 0.9);
    store.grade(id, 1, kAgain, kT0 + 5 * 86'400'000, kToday + 5, model, 0.9);
    store.grade(id, 1, kGood, kT0 + 1000, kToday + 5, model, 0.9);
    const auto h = store.history(id, 1);
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[1].grade, kAgain);
    EXPECT_EQ(h[2].grade, kGood);
    // From kToday to kToday + 5 only one day counts, with one review not remembered: the kAgain.
    // The first grade is a first review, and the final kGood relearns on the same day.
    const auto days = store.rememberedByDay(id, kToday, kToday + 5);
    ASSERT_EQ(days.size(), 1u) << "the first review and same-day relearning say nothing of memory";
    EXPECT_EQ(days[0].reviews, 1);
    EXPECT_EQ(days[0].remembered, 0);
}

namespace {

QByteArray hashOf(const QString &path)
{
    QFile f(path);
    // An empty array for a file that cannot be opened, so a missing file compares equal only to
    // another missing one.
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

} // namespace

TEST_F(LessonProgress, AProgressFileThatIsNotOursIsLeftAsItIsAndSaysWhy)
{
    QDir().mkpath(dir.filePath(QStringLiteral("orlik")));
    const struct {
        const char *what;
        std::function<void()> make;
        StoreError::Kind kind;
    } cases[] = {
        {"damaged",
         [this] {
             QFile f(file());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // The SQLite header text followed by 4096 filler bytes: the file starts like a
             // database but is not one.
             f.write(QByteArray("SQLite format 3") + QByteArray(4096, '\x5a'));
         },
         StoreError::Kind::Damaged},
        {"another program's database",
         [this] {
             sqlite3 *db = nullptr;
             ASSERT_EQ(sqlite3_open(file().toUtf8().constData(), &db), SQLITE_OK);
             // A real SQLite database holding one unrelated table.
             sqlite3_exec(db, "CREATE TABLE zakupy(nazwa TEXT); INSERT INTO zakupy VALUES ('chleb');", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         },
         StoreError::Kind::Foreign},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(file());
        c.make();
        const QByteArray before = hashOf(file());
        // Both modes must refuse the file with the case's kind; neither may change a byte of it or
        // leave a -wal file.
        for (const auto mode : {ProgressStore::Mode::ReadWrite, ProgressStore::Mode::ReadOnly}) {
            try {
                ProgressStore store(file(), mode);
                ADD_FAILURE() << "opened";
            } catch (const StoreError &e) {
                EXPECT_EQ(int(e.kind()), int(c.kind)) << e.message().toStdString();
            }
        }
        EXPECT_EQ(hashOf(file()), before);
        EXPECT_FALSE(QFile::exists(file() + "-wal"));
    }
    // Moved aside, the damaged file is kept and a new one starts.
    const QByteArray before = hashOf(file());
    // moveAside returns where the file went. The content there is unchanged, and the path is free
    // for a new store, which knows no lesson.
    const QString aside = moveAside(file());
    EXPECT_EQ(hashOf(aside), before);
    EXPECT_FALSE(QFile::exists(file()));
    ProgressStore fresh(file());
    EXPECT_EQ(fresh.openLesson(animals().lookup(), false).id, 0);
}

TEST_F(LessonProgress, AFileHeldByAnotherProgramIsSaidToBeBusySoon)
{
    {
        ProgressStore store(file());
        store.openLesson(animals().lookup(), true);
    }
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(file().toUtf8().constData(), &other), SQLITE_OK);
    // The other connection's exclusive transaction keeps the progress store from grading.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        ProgressStore store(file());
        const std::int64_t id = store.openLesson(animals().lookup(), true).id;
        store.grade(id, 1, kGood, kT0, kToday, model, 0.9);
        ADD_FAILURE() << "graded while another program held the file";
    } catch (const StoreError &e) {
        EXPECT_EQ(int(e.kind()), int(StoreError::Kind::Busy)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("inny program")));
    }
    // Ends the exclusive transaction so the other connection lets go of the file.
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

TEST_F(LessonProgress, ReadingWritesNothingAndAReadOnlySittingKeepsGradesInMemory)
{
    const Lesson l = animals();
    std::int64_t id = 0;
    {
        ProgressStore store(file());
        id = store.openLesson(l.lookup(), true).id;
    }
    // Closing the read-write store left no -wal behind, so the hash below covers the whole file.
    ASSERT_FALSE(QFile::exists(file() + "-wal"));
    const QByteArray before = hashOf(file());
    ProgressStore store(file(), ProgressStore::Mode::ReadOnly);
    EXPECT_TRUE(store.readOnly());
    EXPECT_EQ(store.openLesson(l.lookup(), false).id, id);
    Session s(store, id, l.order(), Options{}, kT0, kToday, 1);
    // In read-only mode grades still move the sitting on and count in its summary, and undo still
    // works. The unchanged hash and the missing -wal and -shm show nothing was written.
    s.grade(kAgain, kT0, kToday);
    s.grade(kGood, kT0 + 1, kToday);
    EXPECT_EQ(s.summary(kT0 + 2).reviewed, 2);
    EXPECT_EQ(s.current().record, 3);
    s.undo();
    EXPECT_EQ(s.current().record, 2);
    EXPECT_EQ(hashOf(file()), before);
    EXPECT_FALSE(QFile::exists(file() + "-wal"));
    EXPECT_FALSE(QFile::exists(file() + "-shm"));
}

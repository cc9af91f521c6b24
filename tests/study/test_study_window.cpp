// The study window and "Postępy" driven as a learner drives them, in the real viewer,
// on a calendar the test sets: sittings days apart, the lesson never written.
#include "../viewer/ViewerFixture.h"

#include "Clock.h"
#include "Nauka.h"
#include "Obraz.h"
#include "Postepy.h"
#include "Store.h"
#include "StudyCore.h"
#include "Unit1.h"
#include "Unit2.h"

#include "Access.h"

#include <QBarSet>
#include <QCryptographicHash>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QDoubleSpinBox>
#include <QAccessibleEvent>
#include <QLayout>
#include <QTest>

#include <unistd.h>

namespace {

// Hashes the whole content with SHA-256 so a test can prove a file unchanged byte for byte. A file
// that cannot be opened gives an empty array, so two unreadable files compare equal.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The windows that stay on top of the others; they step aside while the learner studies.
QList<QWidget *> answerWindows() { return {FPliki, FObraz, Form1, Form2}; }

// Points at the running test's list only while TheCardIsSaidAgainAndItsHistoryShown runs, and is
// null otherwise, so recordSaid drops every event outside that test.
std::vector<QString> *g_said = nullptr;
// What a screen reader would say: the names of the controls that announced.
void recordSaid(QAccessibleEvent *e)
{
    // Only Alert events count, and only when their object is a widget. What is recorded is the
    // widget's accessible name, so a control "says" whatever its accessible name holds at the
    // moment it announces.
    if (g_said && e->type() == QAccessible::Alert)
        if (auto *w = qobject_cast<QWidget *>(e->object()))
            g_said->push_back(w->accessibleName());
}

} // namespace

// Each test gets its own data home under the fixture's folder, so study::defaultStorePath() points
// into it. The wall clock is replaced by the member now, so a test moves time by assigning to now.
class StudyWindowTest : public ViewerTest {
protected:
    // The lambda set in SetUp reads this member through this, so a later assignment is seen at the
    // study code's next clock read. It is fixed in UTC and does not depend on the machine's zone.
    QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC);
    // qgetenv returns a null array when the variable is unset, and TearDown relies on that to tell
    // "unset" apart from "set to empty".
    QByteArray oldXdg;

    void SetUp() override
    {
        ViewerTest::SetUp();
        oldXdg = qgetenv("XDG_DATA_HOME");
        // The data home and the clock are both in place before start(), so nothing the viewer does
        // while starting sees the real ones.
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("dane")).toUtf8());
        study::setWallClock([this] { return now; });
        start();
    }
    void TearDown() override
    {
        // The base teardown runs first. The clock is then reset with an empty function, and the
        // old environment is restored or removed.
        ViewerTest::TearDown();
        study::setWallClock({});
        if (oldXdg.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldXdg);
    }

    // Three records; the third stored encoded with the default key.
    fixture::RawLesson lessonNamed(const std::string &name)
    {
        // Record 001 has both sound files and 002 has none. Record 003's phrases are encoded, and
        // the title test shows the viewer decodes them back to "Ryba" and "Fish".
        fixture::RawLesson l;
        l.identities = {fixture::RawIdentity{std::nullopt, "123045067", "K2", name}};
        l.records = {rec("001", "Kot", "Cat", "kot.wav", "cat.wav"), rec("002", "Pies", "Dog", "", "", false),
                     rec("003", PhraseCipher("E", "Ryba", "tulipa"), PhraseCipher("E", "Fish", "tulipa"))};
        return l;
    }

    TFNauka *study()
    {
        // Goes through the menu action as a learner would. The main window's study window is null
        // when the action refused, as in the no-lesson and broken-store tests.
        act("mnuUcz")->trigger();
        return FMain->StudyWindow();
    }
    static QString front(TFNauka *w) { return ui<QLabel>(w, "lblPrzod")->text(); }
    static QString back(TFNauka *w) { return ui<QLabel>(w, "lblTyl")->text(); }
    static QString gradeCaption(TFNauka *w, int g)
    {
        // The grade g runs from 1 to 4 and maps onto index g - 1.
        const char *names[] = {"btnOcena1", "btnOcena2", "btnOcena3", "btnOcena4"};
        return ui<QPushButton>(w, names[g - 1])->text();
    }
    // Space, then the grade's key; returns the front text of the card graded.
    QString answer(TFNauka *w, int grade)
    {
        // The front is read before the keys because grading moves the window on to the next card.
        // Space shows the answer, then Key_0 + grade gives the digit key, so grade 3 presses
        // Key_3.
        const QString f = front(w);
        QTest::keyClick(w, Qt::Key_Space);
        QTest::keyClick(w, Qt::Key(Qt::Key_0 + grade));
        return f;
    }
    std::unique_ptr<study::ProgressStore> store()
    {
        // Each call opens a new store on the default path. It reads what the window wrote,
        // independently of the window's own store.
        return std::make_unique<study::ProgressStore>(study::defaultStorePath());
    }
    // The open lesson's number in the progress file (0: not known there).
    static std::int64_t lessonIdIn(study::ProgressStore &s)
    {
        // Finds the lesson's row from the lookup the viewer derives from the open lesson, so a
        // copy of a lesson file resolves to the same id.
        return s.openLesson(viewer::readStudyLesson(core()).lookup, false).id;
    }
    static QString notice(TFNauka *w) { return ui<QLabel>(w, "lblUwaga")->text(); }
    // "Postępy" for the open lesson: what it shows.
    study::Stats progress(std::vector<double> *due = nullptr, int *linePoints = nullptr)
    {
        study::Stats stats;
        // The hook captures the locals by reference, reads the statistics, due bars and line size
        // from the "Postępy" dialog, and then rejects it without showing it.
        platform::setModalHook([&](QDialog *d) {
            auto *p = qobject_cast<TFPostepy *>(d);
            EXPECT_NE(p, nullptr);
            if (p) {
                // If the dialog is not a TFPostepy, the EXPECT above fails and stats stays
                // default-constructed.
                stats = p->Stats();
                if (due)
                    for (int i = 0; i < p->DueBars()->count(); ++i)
                        due->push_back(p->DueBars()->at(i));
                if (linePoints)
                    *linePoints = int(p->RememberedLine()->count());
            }
            return int(QDialog::Rejected);
        });
        act("mnuPostepy")->trigger();
        // The capturing hook is replaced before returning because it refers to this function's
        // locals. A later dialog would otherwise write through dangling references.
        platform::setModalHook([](QDialog *) { return int(QDialog::Rejected); });
        return stats;
    }
};

TEST_F(StudyWindowTest, ASittingHidesTheAnswerGradesAndSumsUp)
{
    touch(QStringLiteral("kot.wav"));
    touch(QStringLiteral("cat.wav"));
    openLesson(lessonNamed("Zwierz\xEAta"));   // Windows-1250, as lessons hold it
    TFNauka *w = study();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Nauka – Zwierzęta"));
    EXPECT_EQ(front(w), QStringLiteral("Kot"));
    EXPECT_TRUE(back(w).isEmpty()) << "the answer waits for Space";
    // The grade buttons stay disabled until the answer is shown.
    EXPECT_FALSE(ui<QPushButton>(w, "btnOcena3")->isEnabled());
    // Showing a card plays phrase 1's recording, whose path the media fake logs as "play:<path>".
    EXPECT_EQ(media->entries(QStringLiteral("play:")).last(), QStringLiteral("play:") + path("kot.wav"));
    // A grade key pressed before Space is ignored, so the card stays "Kot".
    QTest::keyClick(w, Qt::Key_3);
    EXPECT_EQ(front(w), QStringLiteral("Kot")) << "no grade before the answer";

    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_EQ(back(w), QStringLiteral("Cat"));
    EXPECT_EQ(media->entries(QStringLiteral("play:")).last(), QStringLiteral("play:") + path("cat.wav"));
    // For a new card under the default options, each caption pairs a grade with its next interval.
    // Grade 1 brings the card back in the same sitting, and grades 2, 3 and 4 give 1, 2 and 8
    // days.
    EXPECT_EQ(gradeCaption(w, 1), QStringLiteral("Nie pamiętam · za chwilę"));
    EXPECT_EQ(gradeCaption(w, 2), QStringLiteral("Trudne · 1 dzień"));
    EXPECT_EQ(gradeCaption(w, 3), QStringLiteral("Dobrze · 2 dni"));
    EXPECT_EQ(gradeCaption(w, 4), QStringLiteral("Łatwe · 8 dni"));
    const int plays = int(media->entries(QStringLiteral("play:")).size());
    QTest::keyClick(w, Qt::Key_R);
    EXPECT_EQ(media->entries(QStringLiteral("play:")).size(), plays + 1) << "R plays phrase 1 again";
    // Phrase 2 is not played at once after R. It follows on the fixture's clock after 1000 ms plus
    // the after-sound pause.
    clock->advance(1000 + viewer::timing::kAfterSoundMs);
    EXPECT_EQ(media->entries(QStringLiteral("play:")).size(), plays + 2) << "then phrase 2";

    QTest::keyClick(w, Qt::Key_3);
    // After Kot is graded 3, Pies is graded 1 ("forgotten"), Ryba 3, and Pies comes back and gets
    // 3.
    EXPECT_EQ(answer(w, 1), QStringLiteral("Pies")) << "a record without picture or sounds";
    EXPECT_EQ(answer(w, 3), QStringLiteral("Ryba")) << "decoded with the viewer's password";
    EXPECT_EQ(answer(w, 3), QStringLiteral("Pies")) << "the forgotten record comes back";
    EXPECT_TRUE(w->Session().finished());
    // The summary's time comes from the wall clock, so moving now by 95 s makes the sitting last
    // 95 s.
    now = now.addSecs(95);
    dlg->clear();
    // The QPointer lets the test see the window deleted. The deletion only happens once events are
    // processed, hence processEvents before the check.
    QPointer<TFNauka> alive(w);
    QTest::keyClick(w, Qt::Key_Escape);
    ASSERT_EQ(dlg->messages.size(), 1u);
    // Four grades were given (Kot, Pies, Ryba, Pies again) on three new records. Three of the four
    // grades were above 1, giving 75 %, and 95 s shows as 1 min 35 s.
    EXPECT_EQ(dlg->lastText(), QStringLiteral("Koniec nauki.\nPowtórzone: 4\nNowe: 3\nZapamiętane: 75 %\nCzas: 1 min 35 s"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(alive.isNull()) << "the window closes";
}

TEST_F(StudyWindowTest, DaysLaterTheDueRecordsComeMostOverdueFirst)
{
    openLesson(lessonNamed("Zwierzeta"));
    TFNauka *w = study();
    // After the first sitting, Kot is due on day 2, Pies (3 after a 1) on day 1, and Ryba on day
    // 8.
    answer(w, 3);   // Kot: back in 2 days
    answer(w, 1);   // Pies: forgotten...
    answer(w, 4);   // Ryba: back in 8 days
    answer(w, 3);   // ...Pies again the same day: back tomorrow
    w->close();

    // On day 3, Pies is two days overdue and Kot one day overdue, so Pies comes first. Ryba waits
    // until day 8.
    now = now.addDays(3);
    w = study();
    EXPECT_EQ(answer(w, 3), QStringLiteral("Pies")) << "due 2 days ago";
    EXPECT_EQ(answer(w, 3), QStringLiteral("Kot")) << "due yesterday";
    EXPECT_TRUE(w->Session().finished()) << "Ryba is not due and nothing is new";
    w->close();

    auto s = store();
    const auto id = lessonIdIn(*s);
    const auto h = s->history(id);
    // The history holds four entries from the first sitting and two from this one. Entry 4 is Pies
    // (record 2), three days after its last review, and entry 0 carries the first sitting's start
    // time in milliseconds.
    ASSERT_EQ(h.size(), 6u);
    EXPECT_EQ(h[4].elapsedDays, 3);
    EXPECT_EQ(h[4].record, 2);
    EXPECT_EQ(h[5].elapsedDays, 3);
    EXPECT_EQ(h[0].timeMs, QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch());
}

TEST_F(StudyWindowTest, OptionsAreAskedRememberedAndApplied)
{
    openLesson(lessonNamed("Zwierzeta"));
    TFNauka *w = study();
    // The hook plays the learner in the options dialog and accepts it. The 0.99 typed into the
    // retention box is held to the box's maximum of 0.97.
    platform::setModalHook([](QDialog *d) {
        ui<QRadioButton>(d, "rbTyl")->setChecked(true);
        ui<QSpinBox>(d, "edNowe")->setValue(1);
        ui<QDoubleSpinBox>(d, "edRetencja")->setValue(0.99);   // beyond the range: 0.97
        EXPECT_TRUE(ui<QRadioButton>(d, "rbFraza2")->isChecked()) << "phrase 2 is learned unless told";
        ui<QRadioButton>(d, "rbFraza1")->setChecked(true);
        ui<QSpinBox>(d, "edPowtorki")->setValue(7);
        EXPECT_EQ(ui<QSpinBox>(d, "edPowtorki")->maximum(), study::kMaxReviewsPerDay);
        EXPECT_EQ(ui<QRadioButton>(d, "rbSluch")->accessibleName(),
                  QStringLiteral("Słuchanie: nagranie uczonej frazy, znaczenie na żądanie"));
        return int(QDialog::Accepted);
    });
    ui<QPushButton>(w, "btnUstawienia")->click();
    // Going backward with phrase 1 as the learned one shows phrase 2 ("Cat") on the front.
    EXPECT_EQ(front(w), QStringLiteral("Cat")) << "phrase 2 first";
    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_EQ(back(w), QStringLiteral("Kot"));
    // At 0.97 retention, grade 3 on a new card gives 1 day instead of the default 2.
    EXPECT_EQ(gradeCaption(w, 3), QStringLiteral("Dobrze · 1 dzień")) << "a higher retention, a shorter interval";
    QTest::keyClick(w, Qt::Key_3);
    // With one new record a day, the sitting ends after the first card.
    EXPECT_TRUE(w->Session().finished()) << "one new record a day";
    w->close();
    // The options without a lesson id keep the direction, new-per-day and retention. The lesson's
    // own options keep the direction, learned phrase and reviews per day.
    const study::Options o = store()->options();
    EXPECT_EQ(o.direction, study::Direction::Backward);
    EXPECT_EQ(o.newPerDay, 1);
    EXPECT_DOUBLE_EQ(o.retention, 0.97);
    auto s = store();
    const study::Options own = s->options(lessonIdIn(*s));
    EXPECT_EQ(own.direction, study::Direction::Backward) << "the lesson keeps its own";
    EXPECT_EQ(own.learned, 1);
    EXPECT_EQ(own.reviewsPerDay, 7);
}

// Listening plays the learned phrase's recording; its text and meaning wait for Space.
TEST_F(StudyWindowTest, ListeningPlaysTheSoundBeforeAnyText)
{
    touch(QStringLiteral("kot.wav"));
    touch(QStringLiteral("cat.wav"));
    openLesson(lessonNamed("Zwierzeta"));
    const struct {
        int learned;
        const char *sound, *heard, *meaning;
    } cases[] = {{1, "kot.wav", "Kot", "Cat"}, {2, "cat.wav", "Cat", "Kot"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.learned);
        study::Options o;
        o.direction = study::Direction::Listening;
        o.learned = c.learned;
        // The options are saved before study() so the new window reads them when it opens.
        store()->saveOptions(o);
        TFNauka *w = study();
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(front(w).contains(QStringLiteral("Kot")));
        EXPECT_FALSE(front(w).contains(QStringLiteral("Cat")));
        // In listening mode the picture stays hidden until the answer is shown, together with both
        // texts.
        EXPECT_FALSE(ui<QLabel>(w, "imgObraz")->isVisibleTo(w));
        EXPECT_EQ(media->entries(QStringLiteral("play:")).last(), QStringLiteral("play:") + path(QString::fromLatin1(c.sound)));
        QTest::keyClick(w, Qt::Key_Space);
        EXPECT_EQ(front(w), QString::fromLatin1(c.heard));
        EXPECT_EQ(back(w), QString::fromLatin1(c.meaning));
        EXPECT_TRUE(ui<QLabel>(w, "imgObraz")->isVisibleTo(w));
        w->close();
        // Lets the closed window be deleted before the next case opens another.
        QCoreApplication::processEvents();
    }
}

TEST_F(StudyWindowTest, AReadOnlyLessonIsStudiedAndNeverWritten)
{
    const QString p = path(QStringLiteral("lekcja.db"));
    fixture::writeLesson(bytes(p), lessonNamed("Zwierzeta"));
    // The lesson is made read-only, and its hash and modification time are taken before it is
    // opened. The file dialog fake hands out the queued path when mnuBaza asks.
    QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QByteArray before = fileHash(p);
    const QDateTime modified = QFileInfo(p).lastModified();
    dlg->pushOpenFile(p);
    act("mnuBaza")->trigger();
    TFNauka *w = study();
    ASSERT_NE(w, nullptr);
    answer(w, 3);
    answer(w, 1);
    w->close();
    progress();
    EXPECT_EQ(fileHash(p), before);
    EXPECT_EQ(QFileInfo(p).lastModified(), modified);
    // These suffixes are SQLite's rollback journal and write-ahead log; their absence shows the
    // lesson was never opened for writing.
    EXPECT_FALSE(QFile::exists(p + QStringLiteral("-journal")));
    EXPECT_FALSE(QFile::exists(p + QStringLiteral("-wal")));
    auto s = store();
    // The two grades went to the progress file, not the lesson.
    EXPECT_EQ(s->history(lessonIdIn(*s)).size(), 2u);
}

TEST_F(StudyWindowTest, LessonsWithTheSameRecordIdsAreKeptApartAndCopiesKeepProgress)
{
    const QString a = openLesson(lessonNamed("Zwierzeta"), QStringLiteral("a.db"));
    TFNauka *w = study();
    answer(w, 3);
    answer(w, 1);
    w->close();
    study::Stats s = progress();
    // After Kot gets 3 and Pies gets 1, Ryba is still new, Pies is learning and Kot is known.
    EXPECT_EQ(s.fresh, 1);
    EXPECT_EQ(s.learning, 1);
    EXPECT_EQ(s.known, 1);

    // Other records under the same IDs (the same records would be this lesson renamed).
    fixture::RawLesson plants = lessonNamed("Rosliny");
    // Same record IDs with other content under another lesson name.
    plants.records = {rec("001", "R\xF3\xBF" "a", "Rose"), rec("002", "Mak", "Poppy"), rec("003", "Tulipan", "Tulip")};
    openLesson(plants, QStringLiteral("b.db"));
    s = progress();
    // Nothing of the first lesson's progress shows here.
    EXPECT_EQ(s.fresh, 3) << "the same IDs in another lesson are other records";

    // A byte copy of a.db under another name opens with a.db's progress: one new record and one
    // learning.
    ASSERT_TRUE(QFile::copy(a, path(QStringLiteral("kopia.db"))));
    dlg->pushOpenFile(path(QStringLiteral("kopia.db")));
    act("mnuBaza")->trigger();
    s = progress();
    EXPECT_EQ(s.fresh, 1) << "a copy is the same lesson";
    EXPECT_EQ(s.learning, 1);
}

TEST_F(StudyWindowTest, DeletedRecordsLeaveTheQueueAndKeepTheirHistory)
{
    const QString p = openLesson(lessonNamed("Zwierzeta"));
    TFNauka *w = study();
    answer(w, 3);
    answer(w, 3);
    answer(w, 3);
    w->close();
    // Deletes Kot straight from the lesson's table, past the viewer, and then reopens the file.
    fixture::rawExec(bytes(p), "DELETE FROM mowa WHERE ID = 1");
    dlg->pushOpenFile(p);
    act("mnuBaza")->trigger();
    // Thirty days on, every graded record is overdue. Only Pies and Ryba remain, so today's bar is
    // 2.
    now = now.addDays(30);
    std::vector<double> due;
    study::Stats s = progress(&due);
    EXPECT_EQ(s.dueToday, 2);
    EXPECT_EQ(s.fresh, 0);
    // The due chart has 30 bars, index 0 being today.
    ASSERT_EQ(due.size(), 30u);
    EXPECT_EQ(due[0], 2);
    w = study();
    EXPECT_EQ(answer(w, 3), QStringLiteral("Pies"));
    EXPECT_EQ(answer(w, 3), QStringLiteral("Ryba"));
    EXPECT_TRUE(w->Session().finished());
    w->close();
    auto st = store();
    // Record 1's single review is still in the progress file even though the record is gone.
    EXPECT_EQ(st->history(lessonIdIn(*st), 1).size(), 1u);
}

TEST_F(StudyWindowTest, ProgressChartsShowTheComingAndThePastDays)
{
    openLesson(lessonNamed("Zwierzeta"));
    TFNauka *w = study();
    // On day 0, Kot is due on day 2, Pies on day 8 and Ryba on day 1.
    answer(w, 3);   // due in 2 days
    answer(w, 4);   // due in 8 days
    answer(w, 2);   // due in 1 day
    w->close();
    now = now.addDays(1);
    w = study();
    // On day 1, Ryba comes due and is graded 1, which puts it on day 2.
    answer(w, 1);   // a review forgotten: tomorrow
    w->close();
    std::vector<double> due;
    int points = 0;
    const study::Stats s = progress(&due, &points);
    ASSERT_EQ(due.size(), 30u);
    // Counted from day 1, index 1 is day 2, with Kot and Ryba, and index 7 is day 8, with Pies.
    EXPECT_EQ(due[1], 2) << "Kot from the first day and Ryba forgotten today";
    EXPECT_EQ(due[7], 1);
    // Day 0 held only first grades of new records, so only day 1 gets a point on the remembered
    // line.
    EXPECT_EQ(points, 1) << "only today had reviews of records already learnt";
    // Index 29 is today in the 30-day window. Its one review was forgotten, so the share
    // remembered is 0.
    ASSERT_TRUE(s.rememberedPerDay[29]);
    EXPECT_DOUBLE_EQ(*s.rememberedPerDay[29], 0.0);
}

TEST_F(StudyWindowTest, MenuAndKeysNeedAnOpenLesson)
{
    QAction *ucz = act("mnuUcz");
    EXPECT_EQ(ucz->text(), QStringLiteral("Ucz się"));
    EXPECT_EQ(ucz->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_EQ(act("mnuPostepy")->text(), QStringLiteral("Postępy"));
    EXPECT_TRUE(FPliki->actions().contains(ucz)) << "Ctrl+L from the list window too";
    // With no lesson open, the action shows one message and opens no window.
    ucz->trigger();
    EXPECT_EQ(FMain->StudyWindow(), nullptr);
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_TRUE(dlg->lastText().startsWith(QStringLiteral("Nauka potrzebuje otwartej lekcji")));
    // The progress file is created only once study mode is actually used.
    EXPECT_FALSE(QFile::exists(study::defaultStorePath())) << "nothing written before the mode is used";
}

TEST_F(StudyWindowTest, EveryControlHasANameAndKeyboardReach)
{
    openLesson(lessonNamed("Zwierzeta"));
    TFNauka *w = study();
    // Every button needs an accessible name and Tab focus, and every label needs a name.
    for (QWidget *c : w->findChildren<QWidget *>()) {
        if (qobject_cast<QAbstractButton *>(c)) {
            EXPECT_FALSE(c->accessibleName().isEmpty()) << c->objectName().toStdString();
            EXPECT_TRUE(c->focusPolicy() & Qt::TabFocus) << c->objectName().toStdString();
        }
        if (qobject_cast<QLabel *>(c))
            EXPECT_FALSE(c->accessibleName().isEmpty()) << c->objectName().toStdString();
    }
}

// ---------------------------------------------------------------- the window over the core

namespace {

// Brings a window back the way the main window does after a sitting.
void showAgain(QWidget *w)
{
    // A widget of none of these three classes is left as it is.
    if (auto *p = qobject_cast<TFPliki *>(w))
        p->ShowAgain();
    else if (auto *o = qobject_cast<TFObraz *>(w))
        o->ShowAgain();
    else if (auto *f = qobject_cast<TPhraseWindow *>(w))
        f->ShowAgain();
}

// Repeats a text sentence until the array holds at least 8192 bytes, so the progress store meets a
// file of the right name that is not a database.
QByteArray garbage()
{
    QByteArray b;
    while (b.size() < 8192)
        b += "To nie jest baza postępów, tylko przypadkowe bajty. ";
    return b;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates the parent folder first. The result is true only when every byte was written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing file reads as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The list, the picture and the phrase windows stay on top of every window and show the
// answers: they step aside for the sitting and come back as they were, those only that
// were shown.
TEST_F(StudyWindowTest, TheWindowsThatShowAnswersStepAsideWhileStudying)
{
    openLesson(lessonNamed("Zwierzeta"));
    // These two actions leave all four answer windows visible, as the loop below asserts.
    act("mnuPierwszy")->trigger();
    act("mnuUstaw_okna")->trigger();
    for (QWidget *x : answerWindows())
        ASSERT_TRUE(x->isVisible()) << x->objectName().toStdString();
    const struct {
        const char *name;
        QWidget *hidden;
    } cases[] = {{"all shown", nullptr}, {"window II hidden", Form2}, {"list hidden", FPliki}, {"picture hidden", FObraz}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.hidden)
            c.hidden->hide();
        // The grid's row count, current row and picture position are taken before the sitting to
        // check that it left them as they were.
        const int rows = grid()->RowCount(), row = grid()->Row();
        const QPoint picturePlace = FObraz->pos();
        TFNauka *w = study();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isWindow());
        for (QWidget *x : answerWindows())
            EXPECT_FALSE(x->isVisible()) << x->objectName().toStdString();
        answer(w, 3);
        for (QWidget *x : answerWindows())
            EXPECT_FALSE(x->isVisible()) << x->objectName().toStdString() << " after a grade";
        w->close();
        for (QWidget *x : answerWindows())
            EXPECT_EQ(x->isVisible(), x != c.hidden) << x->objectName().toStdString();
        EXPECT_EQ(grid()->RowCount(), rows) << "the list comes back with its records";
        EXPECT_EQ(grid()->Row(), row);
        EXPECT_EQ(FObraz->pos(), picturePlace);
        QCoreApplication::processEvents();
        // The hidden window is brought back the main window's way, so the next case starts with
        // all four shown.
        if (c.hidden)
            showAgain(c.hidden);
    }
}

TEST_F(StudyWindowTest, CtrlZTakesTheLastGradeBack)
{
    openLesson(lessonNamed("Zwierzeta"));
    TFNauka *w = study();
    ASSERT_NE(w, nullptr);
    auto *cofnij = ui<QPushButton>(w, "btnCofnij");
    // The button is off while there is nothing to take back.
    EXPECT_FALSE(cofnij->isEnabled()) << "nothing graded yet";
    EXPECT_EQ(answer(w, 3), QStringLiteral("Kot"));
    EXPECT_EQ(front(w), QStringLiteral("Pies"));
    EXPECT_TRUE(cofnij->isEnabled());
    // Ctrl+Z undoes. Z alone suspends the record, as the next test shows.
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(front(w), QStringLiteral("Kot")) << "the record graded comes back";
    EXPECT_TRUE(back(w).isEmpty());
    // The undone grade leaves the summary, the history and the card row alike.
    EXPECT_EQ(w->Session().summary(0).reviewed, 0);
    EXPECT_FALSE(cofnij->isEnabled());
    {
        auto s = store();
        const auto id = lessonIdIn(*s);
        EXPECT_TRUE(s->history(id).empty()) << "the review left the progress file";
        EXPECT_FALSE(s->card(id, 1).has_value());
    }
    EXPECT_EQ(answer(w, 4), QStringLiteral("Kot"));
    EXPECT_EQ(answer(w, 3), QStringLiteral("Pies"));
    // After Kot 4 and Pies 3, one undo removes only Pies's grade. The history keeps Kot's 4.
    cofnij->click();
    EXPECT_EQ(front(w), QStringLiteral("Pies")) << "the button takes back the last grade only";
    auto s = store();
    const auto h = s->history(lessonIdIn(*s));
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].record, 1);
    EXPECT_EQ(h[0].grade, 4);
}

// "Odłóż" puts the record aside until tomorrow, "Zawieś" until the learner asks for it.
TEST_F(StudyWindowTest, PuttingARecordAsideTakesItOutOfTheSitting)
{
    const struct {
        const char *name;
        std::function<void(TFNauka *)> act;
        bool suspended;
    } cases[] = {
        {"key O", [](TFNauka *w) { QTest::keyClick(w, Qt::Key_O); }, false},
        {"button Odłóż", [](TFNauka *w) { ui<QPushButton>(w, "btnOdloz")->click(); }, false},
        {"key Z", [](TFNauka *w) { QTest::keyClick(w, Qt::Key_Z); }, true},
        {"button Zawieś", [](TFNauka *w) { ui<QPushButton>(w, "btnZawies")->click(); }, true},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses its own data home, so a record put aside in one case is not held in the
        // next.
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("dane%1").arg(++n)).toUtf8());
        openLesson(lessonNamed("Zwierzeta"));
        TFNauka *w = study();
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(front(w), QStringLiteral("Kot"));
        // Kot is put aside before any grade. The sitting then runs Pies 1, Ryba 3, and Pies again.
        c.act(w);
        EXPECT_EQ(front(w), QStringLiteral("Pies"));
        EXPECT_EQ(answer(w, 1), QStringLiteral("Pies"));
        EXPECT_EQ(answer(w, 3), QStringLiteral("Ryba"));
        EXPECT_EQ(answer(w, 3), QStringLiteral("Pies"));
        EXPECT_TRUE(w->Session().finished()) << "Kot does not come back in this sitting";
        EXPECT_EQ(w->Core().SuspendedCount(), c.suspended ? 1 : 0);
        w->close();
        QCoreApplication::processEvents();
        auto s = store();
        // Exactly one record is held. Odłóż holds it until tomorrow (today + 1), and Zawieś holds
        // it until kSuspended.
        const auto held = s->held(lessonIdIn(*s), study::today());
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(held[0].record, 1);
        EXPECT_EQ(held[0].until, c.suspended ? study::kSuspended : study::today() + 1);
        EXPECT_TRUE(s->history(lessonIdIn(*s), 1).empty()) << "no grade for the record put aside";
    }
}

TEST_F(StudyWindowTest, SuspendedRecordsComeBackFromTheOptions)
{
    openLesson(lessonNamed("Zwierzeta"));
    TFNauka *w = study();
    ASSERT_NE(w, nullptr);
    // Z suspends Kot, and the next card shows.
    QTest::keyClick(w, Qt::Key_Z);
    EXPECT_EQ(front(w), QStringLiteral("Pies"));
    bool asked = false;
    // The restore button shows the suspended count in its accessible name and turns off once
    // nothing is left to restore.
    platform::setModalHook([&](QDialog *d) {
        asked = true;
        auto *b = ui<QPushButton>(d, "btnPrzywroc");
        EXPECT_EQ(b->accessibleName(), QStringLiteral("Przywróć zawieszone (1)"));
        EXPECT_TRUE(b->isEnabled());
        b->click();
        EXPECT_FALSE(b->isEnabled());
        return int(QDialog::Rejected);
    });
    ui<QPushButton>(w, "btnUstawienia")->click();
    EXPECT_TRUE(asked);
    // Kot returns to the sitting at once, even though the dialog was rejected.
    EXPECT_EQ(front(w), QStringLiteral("Kot")) << "brought back at once, the dialog cancelled or not";
    EXPECT_EQ(w->Core().SuspendedCount(), 0);
}

// A HiDPI laptop (1920×1080 at 200 %) gives a window 960×540 logical pixels less the
// panel and the title bar: the picture gives way, the buttons keep their size.
TEST_F(StudyWindowTest, TheWindowFitsASmallScreen)
{
    openLesson(lessonNamed("Zwierzeta"));
    TFNauka *w = study();
    ASSERT_NE(w, nullptr);
    // Showing the answer first makes the window measured with both texts on screen.
    QTest::keyClick(w, Qt::Key_Space);
    const QSize least = w->minimumSizeHint();
    EXPECT_LE(least.width(), 960);
    EXPECT_LE(least.height(), 540 - 80) << "room for a panel and a title bar";
    // 540 - 80 leaves room for a panel and a title bar. activate() applies the layout at once so
    // the sizes read below are final.
    w->resize(least.width(), 540 - 80);
    w->layout()->activate();
    auto *picture = ui<QLabel>(w, "imgObraz");
    // The picture shrinks to between 100 and 300 pixels, while each listed button keeps at least
    // its minimum size and stays inside the window.
    EXPECT_LT(picture->height(), 300);
    EXPECT_GE(picture->height(), 100);
    for (const char *name : {"btnPokaz", "btnOcena1", "btnOcena4", "btnKoniec", "btnZawies"}) {
        auto *b = ui<QPushButton>(w, name);
        EXPECT_GE(b->height(), b->minimumSizeHint().height()) << name;
        EXPECT_GE(b->width(), b->minimumSizeHint().width()) << name;
        EXPECT_TRUE(w->rect().contains(b->geometry())) << name;
    }
}

// Grades that cannot be saved do not stop a sitting: the window says so and stays.
TEST_F(StudyWindowTest, AReadOnlyProgressFileIsStudiedAndSaidSo)
{
    openLesson(lessonNamed("Zwierzeta"));
    TFNauka *w = study();
    // The first sitting writes one grade, so the file exists before it is made read-only.
    answer(w, 3);
    w->close();
    QCoreApplication::processEvents();
    const QString file = study::defaultStorePath();
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QByteArray before = fileHash(file);
    // When the file is still writable despite its mode bits, the window is built directly with a
    // read-only store, as the viewer would build it.
    if (QFileInfo(file).isWritable()) {
        // Root writes whatever the mode bits say: the window gets the file as the
        // viewer reopens one it cannot write.
        w = new TFNauka(core(), std::make_unique<study::ProgressStore>(file, study::ProgressStore::Mode::ReadOnly),
                        viewer::readStudyLesson(core()), FMain);
        w->show();
    } else {
        dlg->clear();
        w = study();
        // On this path a read-only store brings no message box.
        EXPECT_TRUE(dlg->messages.empty()) << "no box: the notice is in the window";
    }
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(ui<QLabel>(w, "lblUwaga")->isVisibleTo(w));
    EXPECT_TRUE(notice(w).contains(QStringLiteral("tylko do odczytu"))) << notice(w).toStdString();
    // The notice's accessible name follows its text, so a screen reader reads the same words.
    EXPECT_EQ(ui<QLabel>(w, "lblUwaga")->accessibleName(), notice(w));
    EXPECT_TRUE(ui<QLabel>(w, "lblStan")->text().contains(QStringLiteral("oceny nie są zapisywane")));
    EXPECT_EQ(answer(w, 3), QStringLiteral("Pies"));
    EXPECT_EQ(answer(w, 3), QStringLiteral("Ryba"));
    EXPECT_TRUE(w->Session().finished());
    w->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(fileHash(file), before);
    // Write permission is given back so that store() can reopen the file normally. The history
    // still holds only the first sitting's grade.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto s = store();
    EXPECT_EQ(s->history(lessonIdIn(*s)).size(), 1u);
}

// What the learner is told, and what is left of the file, for each way the progress
// file can fail to open.
TEST_F(StudyWindowTest, AProgressFileThatDoesNotOpenIsExplainedOrSetAside)
{
    const struct {
        const char *name;
        std::function<void(const QString &file)> spoil;
        // Only the damaged-file cases have an answer, and it is queued before study() asks its
        // Yes/No question.
        std::optional<platform::MsgResult> answer;   // the question about a damaged file
        const char *told;                            // the error box, else empty
        bool studies;
    } cases[] = {
        {"no folder for it", [](const QString &f) { writeFile(QFileInfo(f).absolutePath(), "plik"); }, {},
         "Nie można utworzyć folderu", false},
        {"another program's database",
         [](const QString &f) {
             QDir().mkpath(QFileInfo(f).absolutePath());
             // A database holding only an unrelated table is refused as another program's
             // database.
             fixture::rawExec(f.toStdString(), "CREATE TABLE cudze(x)");
         },
         {}, "bazą innego programu", false},
        {"damaged, kept", [](const QString &f) { writeFile(f, garbage()); }, platform::MsgResult::No, "", false},
        {"damaged, set aside", [](const QString &f) { writeFile(f, garbage()); }, platform::MsgResult::Yes, "", true},
    };
    openLesson(lessonNamed("Zwierzeta"));
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own empty data home.
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("dane%1").arg(++n)).toUtf8());
        const QString file = study::defaultStorePath();
        c.spoil(file);
        const QByteArray spoilt = readFile(file);
        dlg->clear();
        if (c.answer)
            dlg->pushAnswer(*c.answer);
        TFNauka *w = study();
        EXPECT_EQ(w != nullptr, c.studies);
        // An empty told string means no error box is expected.
        if (*c.told) {
            ASSERT_EQ(dlg->messages.size(), 1u);
            EXPECT_EQ(dlg->messages[0].kind, platform::MsgKind::Error);
            EXPECT_TRUE(dlg->lastText().contains(QString::fromUtf8(c.told))) << dlg->lastText().toStdString();
            EXPECT_EQ(readFile(file), spoilt) << "left as it was";
        }
        // A damaged file set aside keeps its contents under a name matching
        // postepy.db.uszkodzony-*.
        const QStringList aside =
            QDir(QFileInfo(file).absolutePath()).entryList({QStringLiteral("postepy.db.uszkodzony-*")}, QDir::Files);
        if (c.answer) {
            ASSERT_EQ(dlg->messages.size(), 1u);
            EXPECT_EQ(dlg->messages[0].buttons, platform::MsgButtons::YesNo);
            EXPECT_TRUE(dlg->messages[0].text.startsWith(QStringLiteral("Plik postępów „")));
            EXPECT_TRUE(dlg->messages[0].text.contains(QStringLiteral("jest uszkodzony. Odłożyć go")));
        }
        // Comparing the optional with No is false when it holds nothing, so only the "kept" case
        // runs these checks.
        if (c.answer == platform::MsgResult::No) {
            EXPECT_TRUE(aside.isEmpty());
            EXPECT_EQ(readFile(file), spoilt);
        }
        if (!c.studies)
            continue;
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(QFileInfo(file).absolutePath() + u'/' + aside[0]), spoilt) << "the old file is kept";
        // The notice names the file that was set aside, and the new file then takes grades.
        EXPECT_TRUE(notice(w).contains(aside[0])) << notice(w).toStdString();
        answer(w, 3);
        w->close();
        QCoreApplication::processEvents();
        auto s = store();
        EXPECT_EQ(s->history(lessonIdIn(*s)).size(), 1u) << "the new file keeps grades";
    }
}

TEST_F(StudyWindowTest, NoticesStayInTheWindowWithoutABox)
{
    // Only phrase 2's sound exists, so the first card's kot.wav is missing.
    touch(QStringLiteral("cat.wav"));   // kot.wav is missing
    openLesson(lessonNamed("Zwierzeta"));
    dlg->clear();
    TFNauka *w = study();
    ASSERT_NE(w, nullptr);
    // The missing sound is reported in the window's notice, not in a box, and the sitting
    // continues.
    EXPECT_TRUE(dlg->messages.empty());
    EXPECT_TRUE(ui<QLabel>(w, "lblUwaga")->isVisibleTo(w));
    EXPECT_TRUE(notice(w).contains(QStringLiteral("kot.wav"))) << notice(w).toStdString();
    EXPECT_EQ(answer(w, 3), QStringLiteral("Kot")) << "the sitting goes on";
}

// F6 says the card again; H shows the record's history.
TEST_F(StudyWindowTest, TheCardIsSaidAgainAndItsHistoryShown)
{
    std::vector<QString> said;
    g_said = &said;
    platform::setAccessRecorder(recordSaid);
    // The destructor unhooks the recorder and clears g_said even when an ASSERT below returns
    // early.
    struct Quiet {
        ~Quiet()
        {
            platform::setAccessRecorder({});
            g_said = nullptr;
        }
    } quiet;
    openLesson(lessonNamed("Zwierzeta"));
    TFNauka *w = study();
    ASSERT_NE(w, nullptr);
    // Counts exact matches of an accessible name among the announcements.
    auto heard = [&](const char *text) { return std::count(said.begin(), said.end(), QString::fromUtf8(text)); };
    EXPECT_EQ(heard("Kot"), 1) << "a new card is said";
    said.clear();
    // Before the answer, F6 says the front again. After Space, it says both the front and the
    // answer.
    QTest::keyClick(w, Qt::Key_F6);
    EXPECT_EQ(heard("Kot"), 1);
    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_EQ(heard("Cat"), 1) << "the answer is said";
    said.clear();
    QTest::keyClick(w, Qt::Key_F6);
    EXPECT_EQ(heard("Kot"), 1);
    EXPECT_EQ(heard("Cat"), 1);

    dlg->clear();
    QTest::keyClick(w, Qt::Key_H);
    ASSERT_EQ(dlg->messages.size(), 1u);
    // A record with no grades yet shows as new in its history.
    EXPECT_TRUE(dlg->lastText().startsWith(QStringLiteral("Rekord 1 (lp 001)"))) << dlg->lastText().toStdString();
    EXPECT_TRUE(dlg->lastText().contains(QStringLiteral("Nowy rekord")));
    // Kot 1, Pies 3, Ryba 3: Kot comes back, and its history then shows the grade-1 caption.
    answer(w, 1);
    answer(w, 3);
    answer(w, 3);
    EXPECT_EQ(front(w), QStringLiteral("Kot")) << "forgotten, back in the sitting";
    dlg->clear();
    ui<QPushButton>(w, "btnHistoria")->click();
    EXPECT_TRUE(dlg->lastText().contains(QStringLiteral("Nie pamiętam"))) << dlg->lastText().toStdString();
}

TEST_F(StudyWindowTest, AnotherLessonWaitsForTheSittingToEnd)
{
    const QString first = openLesson(lessonNamed("Zwierzeta"));
    TFNauka *w = study();
    ASSERT_NE(w, nullptr);
    dlg->clear();
    dlg->pushOpenFile(path(QStringLiteral("inna.db")));
    // Opening another lesson during a sitting is refused with a message.
    act("mnuBaza")->trigger();
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_TRUE(dlg->lastText().startsWith(QStringLiteral("Trwa nauka")));
    EXPECT_EQ(core().LessonFile(), first);
    // The queued file path is still waiting, so no file dialog was shown.
    EXPECT_EQ(dlg->pendingAnswers(), 1u) << "no file asked for";
}

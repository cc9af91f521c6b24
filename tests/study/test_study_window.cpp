// The study window and "Postępy" driven as a learner drives them, in the real viewer,
// on a calendar the test sets: sittings days apart, the lesson never written.
#include "../viewer/ViewerFixture.h"

#include "Clock.h"
#include "Nauka.h"
#include "Postepy.h"
#include "Store.h"

#include <QBarSet>
#include <QCryptographicHash>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QDoubleSpinBox>
#include <QTest>

namespace {

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class StudyWindowTest : public ViewerTest {
protected:
    QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC);
    QByteArray oldXdg;

    void SetUp() override
    {
        ViewerTest::SetUp();
        oldXdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("dane")).toUtf8());
        study::setWallClock([this] { return now; });
        start();
    }
    void TearDown() override
    {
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
        fixture::RawLesson l;
        l.identities = {fixture::RawIdentity{std::nullopt, "123045067", "K2", name}};
        l.records = {rec("001", "Kot", "Cat", "kot.wav", "cat.wav"), rec("002", "Pies", "Dog", "", "", false),
                     rec("003", PhraseCipher("E", "Ryba", "tulipa"), PhraseCipher("E", "Fish", "tulipa"))};
        return l;
    }

    TFNauka *study()
    {
        act("mnuUcz")->trigger();
        return FMain->StudyWindow();
    }
    static QString front(TFNauka *w) { return ui<QLabel>(w, "lblPrzod")->text(); }
    static QString back(TFNauka *w) { return ui<QLabel>(w, "lblTyl")->text(); }
    static QString gradeCaption(TFNauka *w, int g)
    {
        const char *names[] = {"btnOcena1", "btnOcena2", "btnOcena3", "btnOcena4"};
        return ui<QPushButton>(w, names[g - 1])->text();
    }
    // Space, then the grade's key; returns the front text of the card graded.
    QString answer(TFNauka *w, int grade)
    {
        const QString f = front(w);
        QTest::keyClick(w, Qt::Key_Space);
        QTest::keyClick(w, Qt::Key(Qt::Key_0 + grade));
        return f;
    }
    std::unique_ptr<study::ProgressStore> store()
    {
        return std::make_unique<study::ProgressStore>(study::defaultStorePath());
    }
    // "Postępy" for the open lesson: what it shows.
    study::Stats progress(std::vector<double> *due = nullptr, int *linePoints = nullptr)
    {
        study::Stats stats;
        platform::setModalHook([&](QDialog *d) {
            auto *p = qobject_cast<TFPostepy *>(d);
            EXPECT_NE(p, nullptr);
            if (p) {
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
    EXPECT_FALSE(ui<QPushButton>(w, "btnOcena3")->isEnabled());
    EXPECT_EQ(media->entries(QStringLiteral("play:")).last(), QStringLiteral("play:") + path("kot.wav"));
    QTest::keyClick(w, Qt::Key_3);
    EXPECT_EQ(front(w), QStringLiteral("Kot")) << "no grade before the answer";

    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_EQ(back(w), QStringLiteral("Cat"));
    EXPECT_EQ(media->entries(QStringLiteral("play:")).last(), QStringLiteral("play:") + path("cat.wav"));
    EXPECT_EQ(gradeCaption(w, 1), QStringLiteral("Nie pamiętam · za chwilę"));
    EXPECT_EQ(gradeCaption(w, 2), QStringLiteral("Trudne · 1 dzień"));
    EXPECT_EQ(gradeCaption(w, 3), QStringLiteral("Dobrze · 2 dni"));
    EXPECT_EQ(gradeCaption(w, 4), QStringLiteral("Łatwe · 8 dni"));
    const int plays = int(media->entries(QStringLiteral("play:")).size());
    QTest::keyClick(w, Qt::Key_R);
    EXPECT_EQ(media->entries(QStringLiteral("play:")).size(), plays + 1) << "R plays phrase 1 again";
    clock->advance(1000 + viewer::timing::kAfterSoundMs);
    EXPECT_EQ(media->entries(QStringLiteral("play:")).size(), plays + 2) << "then phrase 2";

    QTest::keyClick(w, Qt::Key_3);
    EXPECT_EQ(answer(w, 1), QStringLiteral("Pies")) << "a record without picture or sounds";
    EXPECT_EQ(answer(w, 3), QStringLiteral("Ryba")) << "decoded with the viewer's password";
    EXPECT_EQ(answer(w, 3), QStringLiteral("Pies")) << "the forgotten record comes back";
    EXPECT_TRUE(w->Session().finished());
    now = now.addSecs(95);
    dlg->clear();
    QPointer<TFNauka> alive(w);
    QTest::keyClick(w, Qt::Key_Escape);
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(dlg->lastText(), QStringLiteral("Koniec nauki.\nPowtórzone: 4\nNowe: 3\nZapamiętane: 75 %\nCzas: 1 min 35 s"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(alive.isNull()) << "the window closes";
}

TEST_F(StudyWindowTest, DaysLaterTheDueRecordsComeMostOverdueFirst)
{
    openLesson(lessonNamed("Zwierzeta"));
    TFNauka *w = study();
    answer(w, 3);   // Kot: back in 2 days
    answer(w, 1);   // Pies: forgotten...
    answer(w, 4);   // Ryba: back in 8 days
    answer(w, 3);   // ...Pies again the same day: back tomorrow
    w->close();

    now = now.addDays(3);
    w = study();
    EXPECT_EQ(answer(w, 3), QStringLiteral("Pies")) << "due 2 days ago";
    EXPECT_EQ(answer(w, 3), QStringLiteral("Kot")) << "due yesterday";
    EXPECT_TRUE(w->Session().finished()) << "Ryba is not due and nothing is new";
    w->close();

    auto s = store();
    const auto id = s->lessonId(readStudyLesson(core()).key, false);
    const auto h = s->history(id);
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
    platform::setModalHook([](QDialog *d) {
        ui<QRadioButton>(d, "rbTyl")->setChecked(true);
        ui<QSpinBox>(d, "edNowe")->setValue(1);
        ui<QDoubleSpinBox>(d, "edRetencja")->setValue(0.99);   // beyond the range: 0.97
        return int(QDialog::Accepted);
    });
    ui<QPushButton>(w, "btnUstawienia")->click();
    EXPECT_EQ(front(w), QStringLiteral("Cat")) << "phrase 2 first";
    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_EQ(back(w), QStringLiteral("Kot"));
    EXPECT_EQ(gradeCaption(w, 3), QStringLiteral("Dobrze · 1 dzień")) << "a higher retention, a shorter interval";
    QTest::keyClick(w, Qt::Key_3);
    EXPECT_TRUE(w->Session().finished()) << "one new record a day";
    w->close();
    const study::Options o = store()->options();
    EXPECT_EQ(o.direction, study::Direction::Backward);
    EXPECT_EQ(o.newPerDay, 1);
    EXPECT_DOUBLE_EQ(o.retention, 0.97);
}

TEST_F(StudyWindowTest, ListeningPlaysTheSoundBeforeAnyText)
{
    touch(QStringLiteral("kot.wav"));
    touch(QStringLiteral("cat.wav"));
    store()->saveOptions({study::Direction::Listening, 20, 0.9, false});
    openLesson(lessonNamed("Zwierzeta"));
    TFNauka *w = study();
    EXPECT_FALSE(front(w).contains(QStringLiteral("Kot")));
    EXPECT_FALSE(ui<QLabel>(w, "imgObraz")->isVisibleTo(w));
    EXPECT_EQ(media->entries(QStringLiteral("play:")).last(), QStringLiteral("play:") + path("kot.wav"));
    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_EQ(back(w), QStringLiteral("Kot\nCat"));
    EXPECT_TRUE(ui<QLabel>(w, "imgObraz")->isVisibleTo(w));
}

TEST_F(StudyWindowTest, AReadOnlyLessonIsStudiedAndNeverWritten)
{
    const QString p = path(QStringLiteral("lekcja.db"));
    fixture::writeLesson(bytes(p), lessonNamed("Zwierzeta"));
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
    EXPECT_FALSE(QFile::exists(p + QStringLiteral("-journal")));
    EXPECT_FALSE(QFile::exists(p + QStringLiteral("-wal")));
    EXPECT_EQ(store()->history(store()->lessonId(readStudyLesson(core()).key, false)).size(), 2u);
}

TEST_F(StudyWindowTest, LessonsWithTheSameRecordIdsAreKeptApartAndCopiesKeepProgress)
{
    const QString a = openLesson(lessonNamed("Zwierzeta"), QStringLiteral("a.db"));
    TFNauka *w = study();
    answer(w, 3);
    answer(w, 1);
    w->close();
    study::Stats s = progress();
    EXPECT_EQ(s.fresh, 1);
    EXPECT_EQ(s.learning, 1);
    EXPECT_EQ(s.known, 1);

    openLesson(lessonNamed("Rosliny"), QStringLiteral("b.db"));
    s = progress();
    EXPECT_EQ(s.fresh, 3) << "the same IDs in another lesson are other records";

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
    fixture::rawExec(bytes(p), "DELETE FROM mowa WHERE ID = 1");
    dlg->pushOpenFile(p);
    act("mnuBaza")->trigger();
    now = now.addDays(30);
    std::vector<double> due;
    study::Stats s = progress(&due);
    EXPECT_EQ(s.dueToday, 2);
    EXPECT_EQ(s.fresh, 0);
    ASSERT_EQ(due.size(), 30u);
    EXPECT_EQ(due[0], 2);
    w = study();
    EXPECT_EQ(answer(w, 3), QStringLiteral("Pies"));
    EXPECT_EQ(answer(w, 3), QStringLiteral("Ryba"));
    EXPECT_TRUE(w->Session().finished());
    w->close();
    auto st = store();
    EXPECT_EQ(st->history(st->lessonId(readStudyLesson(core()).key, false), 1).size(), 1u);
}

TEST_F(StudyWindowTest, ProgressChartsShowTheComingAndThePastDays)
{
    openLesson(lessonNamed("Zwierzeta"));
    TFNauka *w = study();
    answer(w, 3);   // due in 2 days
    answer(w, 4);   // due in 8 days
    answer(w, 2);   // due in 1 day
    w->close();
    now = now.addDays(1);
    w = study();
    answer(w, 1);   // a review forgotten: tomorrow
    w->close();
    std::vector<double> due;
    int points = 0;
    const study::Stats s = progress(&due, &points);
    ASSERT_EQ(due.size(), 30u);
    EXPECT_EQ(due[1], 2) << "Kot from the first day and Ryba forgotten today";
    EXPECT_EQ(due[7], 1);
    EXPECT_EQ(points, 1) << "only today had reviews of records already learnt";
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
    ucz->trigger();
    EXPECT_EQ(FMain->StudyWindow(), nullptr);
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_TRUE(dlg->lastText().startsWith(QStringLiteral("Nauka potrzebuje otwartej lekcji")));
    EXPECT_FALSE(QFile::exists(study::defaultStorePath())) << "nothing written before the mode is used";
}

TEST_F(StudyWindowTest, EveryControlHasANameAndKeyboardReach)
{
    openLesson(lessonNamed("Zwierzeta"));
    TFNauka *w = study();
    for (QWidget *c : w->findChildren<QWidget *>()) {
        if (qobject_cast<QAbstractButton *>(c)) {
            EXPECT_FALSE(c->accessibleName().isEmpty()) << c->objectName().toStdString();
            EXPECT_TRUE(c->focusPolicy() & Qt::TabFocus) << c->objectName().toStdString();
        }
        if (qobject_cast<QLabel *>(c))
            EXPECT_FALSE(c->accessibleName().isEmpty()) << c->objectName().toStdString();
    }
}

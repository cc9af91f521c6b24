// The viewer's core without any window or platform plugin: the list and navigation,
// the record buffer and its decoding, and the show's timeline on the manual clock.
#include "ViewerCore.h"
#include "NumberText.h"

#include "FakeMediaPlayer.h"
#include "LessonFixture.h"
#include "PhraseCipher.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Stands in for the windows: keeps the list's cursor row as the grid does and
// writes what is shown, with the time, into a log.
class RecordingView : public viewer::IViewerView {
public:
    // Must point at the current core before any call reaches SetListRow, since that method calls
    // back into ListClick; each test that builds a new core sets it again straight after.
    viewer::ViewerCore *core = nullptr;
    QStringList log;
    // Starts at 1, so a core that selects row 1 causes no click; the table tests set it back to 1
    // for each fresh core so the grid and the core agree.
    int listRow = 1;
    int listLoads = 0, listFailures = 0;
    // Last text from RowCounterChanged: after opening three records with none chosen it reads "3
    // na 00", and after choosing row 3 it reads "3 na 3".
    QString counter;

    void ListLoaded(const std::shared_ptr<const lesson::ListRows> &) override { ++listLoads; }
    void ListFailed() override { ++listFailures; }
    void LessonTitleChanged(const QString &) override {}
    void LessonNameChanged(const QString &) override {}
    void RowCounterChanged(const QString &text) override { counter = text; }
    void RowSelected(int row) override { listRow = row; }
    void RowScrolledIntoView(int) override {}
    int ListRow() const override { return listRow; }
    // Only a real move logs "end" and forwards the row to ListClick. In the show's timeline,
    // "15600 end" is the core moving the grid back to row 1 when the show finishes.
    void SetListRow(int row) override
    {
        // The grid clicks only when its row moves.
        if (row == listRow)
            return;
        listRow = row;
        note(QStringLiteral("end"));
        core->ListClick(row);
    }
    bool PictureLoaded(const std::string &jpeg) override
    {
        // A record whose picture is "zepsuty" makes the view throw. This lets a test check which
        // steps the core has already taken when the picture fails.
        if (jpeg == "zepsuty")
            throw std::runtime_error("bad picture");
        return true;
    }
    void ShowPicture(bool) override {}
    void PresentPhrase(int window, const QString &text) override
    {
        note(QStringLiteral("P%1 %2").arg(window).arg(text));
    }
    void HidePhrase(int window) override { note(QStringLiteral("H%1").arg(window)); }
    void DisplayTimeChanged(int) override {}

private:
    // Times are logged relative to start. Each test sets start to the clock's current time just
    // before starting the show, so the first entry reads 0.
    void note(const QString &what)
    {
        log << QString::number(platform::clock().nowMs() - start) + u' ' + what;
    }

public:
    std::int64_t start = 0;
};

// Every record built here gets the picture "obraz", which PictureLoaded accepts, unless a test
// replaces it.
fixture::RawRecord record(const std::string &lp, const std::string &w1, const std::string &w2,
                          const std::string &m1, const std::string &m2)
{
    fixture::RawRecord r;
    r.lp = lp;
    r.werset1 = w1;
    r.werset2 = w2;
    r.muzyk1 = m1;
    r.muzyk2 = m2;
    r.picture = std::string("obraz");
    return r;
}

class ViewerCoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<FakeMedia> media;
    platform::ManualClock *clock = nullptr;
    RecordingView view;
    std::unique_ptr<viewer::ViewerCore> core;

    // The fake media and manual clock are installed before the core is built. Display time 4 and
    // lblSpin "4" are the defaults that the timeline numbers below depend on.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        media = FakeMedia::install();
        clock = &platform::useManualClock();
        core = std::make_unique<viewer::ViewerCore>(view);
        view.core = core.get();
        core->SetDisplayTime(4);
        core->setLblSpin(QStringLiteral("4"));
    }

    void TearDown() override
    {
        // The core is destroyed first, while the fake media it ran with is still installed.
        core.reset();
        FakeMedia::uninstall();
    }

    // Record n has sounds "nA.wav" (1 s) and "nB.wav" (3 s) beside the lesson.
    void openThree()
    {
        fixture::RawLesson l;
        l.records = {record("001", "Jeden", "One", "1A.wav", "1B.wav"),
                     record("002", "Dwa", "Two", "2A.wav", "2B.wav"),
                     record("003", "Trzy", "Three", "3A.wav", "3B.wav")};
        // The empty files must exist: a sound that is not on disk is not measured and its time
        // stays "00". Lengths are keyed by full path, 1000 ms for each A and 3000 ms for each B.
        for (const char *n : {"1", "2", "3"}) {
            for (const char *s : {"A", "B"}) {
                const QString p = dir.filePath(QStringLiteral("%1%2.wav").arg(n, s));
                QFile f(p);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                media->lengths[p] = *s == 'A' ? 1000 : 3000;
            }
        }
        open(l);
    }

    // The lesson is written into the temporary directory, so lblDir becomes that directory and the
    // sound names resolve beside it.
    void open(const fixture::RawLesson &l)
    {
        const QString p = dir.filePath(QStringLiteral("lekcja.db"));
        fixture::writeLesson(p.toStdString(), l);
        core->OpenChosen(p);
    }
};

} // namespace

TEST_F(ViewerCoreTest, OpeningListsTheLessonOnce)
{
    openThree();
    EXPECT_EQ(view.listLoads, 1);
    EXPECT_EQ(core->RowCount(), 3);
    EXPECT_EQ(core->Buffer().LabelCount, "3");
    EXPECT_EQ(core->Buffer().lblBaza, dir.filePath(QStringLiteral("lekcja.db")));
    EXPECT_EQ(core->Buffer().lblDir, dir.path());
    EXPECT_EQ(view.counter, "3 na 00");
    EXPECT_EQ(core->IdOfRow(2), "2");
    // Row 4 is past the three rows, so it has no id.
    EXPECT_TRUE(core->IdOfRow(4).isEmpty());
}

TEST_F(ViewerCoreTest, NavigationStopsAtBothEnds)
{
    using Command = void (viewer::ViewerCore::*)();
    struct Step {
        const char *what;
        Command command;
        const char *row;   // lblRekord afterwards
    };
    // Each step runs one menu command through a member pointer and then checks lblRekord. "00"
    // means no record is chosen, so Previous does nothing until Next has chosen row 1, and moves
    // clamp at rows 1 and 3.
    const Step steps[] = {
        {"previous before any row", &viewer::ViewerCore::mnuPoprzedniClick, "00"},
        {"first next", &viewer::ViewerCore::mnuNastepnyClick, "1"},
        {"previous on the first", &viewer::ViewerCore::mnuPoprzedniClick, "1"},
        {"last", &viewer::ViewerCore::mnuOstatniClick, "3"},
        {"next on the last", &viewer::ViewerCore::mnuNastepnyClick, "3"},
        {"previous", &viewer::ViewerCore::mnuPoprzedniClick, "2"},
        {"first", &viewer::ViewerCore::mnuPierwszyClick, "1"},
    };
    openThree();
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        (core.get()->*s.command)();
        EXPECT_EQ(core->Buffer().lblRekord, QString::fromLatin1(s.row));
        // The grid row and edID are checked only once a row is chosen, because row 0 has no id.
        if (core->CurrentRow() > 0) {
            EXPECT_EQ(view.listRow, core->CurrentRow());
            EXPECT_EQ(core->Buffer().edID, core->IdOfRow(core->CurrentRow()));
        }
    }
}

TEST_F(ViewerCoreTest, WithoutALessonNothingMoves)
{
    // With no lesson open, none of these commands may move, start the timer or present anything.
    core->mnuNastepnyClick();
    core->mnuOstatniClick();
    core->mnuEdytujClick();
    core->AutoCommandClick();
    EXPECT_EQ(core->Buffer().lblRekord, "00");
    EXPECT_FALSE(core->Timer11().Enabled());
    EXPECT_TRUE(view.log.isEmpty());
}

TEST_F(ViewerCoreTest, ARecordTheLessonLacksRaisesAndLeavesTheBuffer)
{
    openThree();
    core->mnuNastepnyClick();
    // Id 77 is not in the lesson. The edit throws and Memo1 keeps record 1's text. An empty id
    // then throws runtime_error, as StrToInt does for text that is not a number.
    core->Buffer().edID = QStringLiteral("77");
    EXPECT_ANY_THROW(core->mnuEdytujClick());
    EXPECT_EQ(core->Buffer().Memo1(), "Jeden");
    core->Buffer().edID.clear();
    EXPECT_THROW(core->mnuEdytujClick(), std::runtime_error) << "not a number";
}

TEST_F(ViewerCoreTest, BadPictureStillPresentsTheTexts)
{
    fixture::RawLesson l;
    l.records = {record("001", "Ala", "Ola", "", "")};
    l.records[0].picture = std::string("zepsuty");
    open(l);
    // The log holds phrase 1 at time 0 and the phrase timer is running, so both were set before
    // the picture threw.
    EXPECT_THROW(core->mnuNastepnyClick(), std::runtime_error);
    EXPECT_EQ(view.log, QStringList{QStringLiteral("0 P1 Ala")});
    EXPECT_TRUE(core->Timer22().Enabled());
}

TEST_F(ViewerCoreTest, RecordBufferDecodesWithThePasswordOnlyWhenATextChanges)
{
    viewer::RecordBuffer b;
    b.Password = QStringLiteral("klucz");
    const QString encoded = platform::fromAnsi(PhraseCipher("E", "Dzien dobry", "klucz"));
    struct Case {
        const char *what;
        QString stored, password, shown;
    };
    const Case cases[] = {
        {"encoded with the password", encoded, QStringLiteral("klucz"), QStringLiteral("Dzien dobry")},
        {"plain text stays", QStringLiteral("Zebra"), QStringLiteral("klucz"), QStringLiteral("Zebra")},
        {"a password without a Windows-1250 form decodes nothing", encoded,
         QStringLiteral("日本"), encoded},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing Memo1 first makes each store a change, since decoding happens only when the
        // text changes.
        b.setMemo1(QString());
        b.Password = c.password;
        b.setMemo1(c.stored);
        EXPECT_EQ(b.Memo1(), c.shown);
    }
    // Storing the decoded text back is no change: it is not decoded a second time.
    b.Password = QStringLiteral("klucz");
    b.setMemo2(encoded);
    // Decoding with this other password would differ; the expectation shows the unchanged text is
    // left as it is.
    b.Password = QStringLiteral("inny");
    b.setMemo2(b.Memo2());
    EXPECT_EQ(b.Memo2(), "Dzien dobry");
}

TEST_F(ViewerCoreTest, SoundLengthsAreWholeSecondsHalfToEven)
{
    const QString p = dir.filePath(QStringLiteral("glos.wav"));
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    viewer::RecordBuffer b;
    b.lblDir = dir.path();
    // The player is what measures the sound; without it the lengths would not be read.
    b.setPlayer(&core->Player());
    const struct {
        long long ms;
        const char *seconds;
    } cases[] = {{1499, "1"}, {1500, "2"}, {2500, "2"}, {2501, "3"}, {0, "0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ms);
        media->lengths[p] = c.ms;
        // Resetting to empty makes storing the same name again a change, so the new length is
        // measured.
        b.setEdmuzyk1(QString());
        b.setEdmuzyk1(QStringLiteral("glos.wav"));
        EXPECT_EQ(b.lblCzas1, QString::fromLatin1(c.seconds));
    }
    b.setEdmuzyk2(QStringLiteral("brak.wav"));
    EXPECT_EQ(b.lblCzas2, "00") << "a missing file is not measured";
}

// The show's whole timeline: display time 4 s, sounds of 1 s and 3 s per record.
TEST_F(ViewerCoreTest, ShowTimeline)
{
    // Record 1: phrase 1 at 0, hidden at 2200 (half of 4 is 2 s, plus 200 ms). Phrase 2 from 2200,
    // but the 5000 ms step (4 s plus 1 s) hides it at 5000. After the 200 ms pause, Dwa appears at
    // 5200. Phrase 2's own 3100 ms timer then fires at 5300 over the next record.
    const QStringList common = {
        "0 P1 Jeden", "2200 H1", "2200 P2 One", "5000 H2", "5200 P1 Dwa", "5300 H2",
        "7400 H1", "7400 P2 Two", "10200 H2", "10400 P1 Trzy", "10500 H2",
        "12600 H1", "12600 P2 Three"};
    struct Case {
        const char *what;
        bool reversed, repeat;
        QStringList timeline;
    };
    // Reversed: "One" stays up for 3200 (its 3 s sound plus 200 ms). Repeat: the first record
    // follows at 15400, with no pause. In order: the ending hides both windows at 15600, moves the
    // grid back, and the old phrase-2 timer fires at 15700 (12600 + 3100).
    const Case cases[] = {
        {"in order, ending after the last record", false, false,
         common + QStringList{"15400 H2", "15600 H2", "15600 H1", "15600 end", "15700 H2"}},
        {"reversed: phrase two with its sound first", true, false,
         {"0 P1 One", "3200 H1", "3200 P2 Jeden", "5000 H2", "5200 P1 Two", "5300 H2",
          "8400 H1", "8400 P2 Dwa", "10200 H2", "10400 P1 Three", "10500 H2",
          "13600 H1", "13600 P2 Trzy", "15400 H2", "15600 H2", "15600 H1", "15600 end",
          "15700 H2"}},
        {"repeated: the first record follows the last without a pause", false, true,
         common + QStringList{"15400 H2", "15400 P1 Jeden", "15700 H2", "17600 H1",
                              "17600 P2 One", "20400 H2", "20600 P1 Dwa"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh core for each case, so reversal, repeat and show state do not carry over from
        // the previous case.
        core = std::make_unique<viewer::ViewerCore>(view);
        view.core = core.get();
        view.listRow = 1;
        core->SetDisplayTime(4);
        openThree();
        core->SetReversed(c.reversed);
        core->SetRepeat(c.repeat);
        view.log.clear();
        view.start = clock->nowMs();
        const auto slept = clock->sleptMs();
        core->AutoCommandClick();
        EXPECT_EQ(core->lblSpin(), "4");
        EXPECT_EQ(core->ShowLastRow(), 3);
        // 5000 = max(4 s, 1 s + 3 s of sound) + 1 s.
        EXPECT_EQ(core->Timer11().Interval(), 5000);
        // 20600 ms covers the whole show, and in the repeat case reaches record 2 again.
        clock->advance(20600);
        EXPECT_EQ(view.log, c.timeline);
        if (!c.repeat) {
            // Three pauses of 200 ms, one after each record: 5000–5200, 10200–10400 and
            // 15400–15600.
            EXPECT_EQ(clock->sleptMs() - slept, 3 * 200);
            EXPECT_FALSE(core->Timer11().Enabled());
            EXPECT_EQ(core->Buffer().lblRekord, "1") << "record 1 is chosen, not shown";
            EXPECT_TRUE(media->playing.isEmpty()) << "the sound stops";
        }
        core->mnuStopClick();
    }
}

// One step of the show for each display time T, sounds of 1 s and 3 s: phrase 1 for
// max(1, T / 2 truncated) s + 200 ms, phrase 2 for max(3, T / 2) s + 100 ms, the step
// for max(T, 4) + 1 s, then the 200 ms pause and the next record. Odd times pin the
// truncated half; 4 shows phrase 2 cut short by the step (its window closes again at
// 5300 over the next record); the field's limits behave as 0 and as a day-long step.
TEST_F(ViewerCoreTest, ShowStepTimesForEachDisplayTime)
{
    const struct {
        int display;
        int shown;    // the field during the step
        int stepMs;   // the step timer
        QStringList step;
    } cases[] = {
        {-999999, 4, 5000, {"0 P1 Jeden", "1200 H1", "1200 P2 One", "4300 H2", "5000 H2", "5200 P1 Dwa"}},
        {0, 4, 5000, {"0 P1 Jeden", "1200 H1", "1200 P2 One", "4300 H2", "5000 H2", "5200 P1 Dwa"}},
        {1, 4, 5000, {"0 P1 Jeden", "1200 H1", "1200 P2 One", "4300 H2", "5000 H2", "5200 P1 Dwa"}},
        {2, 4, 5000, {"0 P1 Jeden", "1200 H1", "1200 P2 One", "4300 H2", "5000 H2", "5200 P1 Dwa"}},
        {3, 4, 5000, {"0 P1 Jeden", "1200 H1", "1200 P2 One", "4300 H2", "5000 H2", "5200 P1 Dwa"}},
        {4, 4, 5000, {"0 P1 Jeden", "2200 H1", "2200 P2 One", "5000 H2", "5200 P1 Dwa", "5300 H2"}},
        {5, 5, 6000, {"0 P1 Jeden", "2200 H1", "2200 P2 One", "5300 H2", "6000 H2", "6200 P1 Dwa"}},
        {6, 6, 7000, {"0 P1 Jeden", "3200 H1", "3200 P2 One", "6300 H2", "7000 H2", "7200 P1 Dwa"}},
        {7, 7, 8000, {"0 P1 Jeden", "3200 H1", "3200 P2 One", "6300 H2", "8000 H2", "8200 P1 Dwa"}},
        {999999, 999999, 1'000'000'000,
         {"0 P1 Jeden", "499999200 H1", "499999200 P2 One", "999998300 H2", "1000000000 H2",
          "1000000200 P1 Dwa"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.display);
        core = std::make_unique<viewer::ViewerCore>(view);
        view.core = core.get();
        view.listRow = 1;
        openThree();
        core->SetDisplayTime(c.display);
        view.log.clear();
        view.start = clock->nowMs();
        core->AutoCommandClick();
        // lblSpin keeps the raw value even when the field shows 4 during the step.
        EXPECT_EQ(core->lblSpin(), QString::number(c.display));
        EXPECT_EQ(core->DisplayTime(), c.shown);
        EXPECT_EQ(core->Timer11().Interval(), c.stepMs);
        // Up to the next record's first 100 ms: its own phrase 1 lasts far longer.
        clock->advance(std::int64_t(c.stepMs) + 300);
        EXPECT_EQ(view.log, c.step);
        core->mnuStopClick();
    }
}

TEST_F(ViewerCoreTest, ShowStepLastsTheSoundsWhenLongerThanTheDisplayTime)
{
    openThree();
    core->SetDisplayTime(2);
    core->AutoCommandClick();
    EXPECT_EQ(core->lblSpin(), "2");
    // The sounds total 1 s + 3 s = 4 s, longer than the display time of 2, so the step takes 4 + 1
    // = 5 s.
    EXPECT_EQ(core->SoundSeconds(), 4);
    EXPECT_EQ(core->DisplayTime(), 4) << "the field shows the record's time";
    EXPECT_EQ(core->Timer11().Interval(), 5000);
    core->mnuStopClick();
    core->AutoCommandClick();
    EXPECT_EQ(core->lblSpin(), "2") << "a record's time is not the user's";
}

// A show started after another lesson was opened ends at that lesson's last record,
// however it is started.
TEST_F(ViewerCoreTest, ShowEndsAtTheLastRecordOfTheLessonNowOpen)
{
    // Builds n records with ids zero-padded to three digits and no sounds, writes them to the
    // given file and opens it.
    auto lessonOf = [&](int n, const char *name) {
        fixture::RawLesson l;
        for (int i = 1; i <= n; ++i)
            l.records.push_back(record(QString::number(i).rightJustified(3, u'0').toStdString(),
                                       "fraza " + std::to_string(i), "phrase", "", ""));
        const QString p = dir.filePath(QLatin1String(name));
        fixture::writeLesson(p.toStdString(), l);
        core->OpenChosen(p);
    };
    lessonOf(12, "dwanascie.db");
    // The show is started and stopped on the 12-record lesson, so ShowLastRow is set from that
    // lesson before the second one is opened.
    core->BitAutoEnter();
    core->mnuAutoClick();
    core->mnuStopClick();
    ASSERT_EQ(core->ShowLastRow(), 12);

    lessonOf(7, "siedem.db");
    EXPECT_EQ(core->ShowLastRow(), 7);
    // With the last of 7 rows chosen, starting the show ends it at once and leaves row 1 chosen.
    core->mnuOstatniClick();
    core->mnuAutoClick();
    EXPECT_FALSE(core->Timer11().Enabled()) << "the show ends at once";
    EXPECT_EQ(core->Buffer().lblRekord, "1");
}

TEST_F(ViewerCoreTest, AListClickPausesTheShowAndChoosesTheRow)
{
    openThree();
    core->AutoCommandClick();
    // The click comes during a running show: the timer stops and row 3 is chosen without its texts
    // being presented.
    core->ListClick(3);
    EXPECT_FALSE(core->Timer11().Enabled());
    EXPECT_EQ(core->Buffer().lblRekord, "3");
    EXPECT_EQ(core->Buffer().edID, "3");
    EXPECT_EQ(view.counter, "3 na 3");
    EXPECT_EQ(core->Buffer().Memo1(), "Jeden") << "chosen, not shown";
}

TEST(NumberText, ABadNumberIsNamedInPolishQuotes)
{
    try {
        // The error text must match exactly, including the Polish quotation marks.
        viewer::StrToInt(QStringLiteral("63x"));
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("„63x” nie jest poprawną liczbą całkowitą"));
    }
}

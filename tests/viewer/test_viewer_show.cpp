// Record display, navigation, sound lengths, the automatic show.
#include "ViewerFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QFontInfo>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

// Builds the stored form of a phrase under a key with PhraseCipher's "E" mode, as the lesson
// expects to read it back.
std::string enc(const std::string &text, const std::string &key)
{
    return PhraseCipher("E", text, key);
}

} // namespace

// Adds a three-record lesson whose sound lengths each test can set. Lengths are in milliseconds
// and keyed by full path in media->lengths.
class ViewerShowTest : public ViewerTest {
protected:
    // Three records; record n has sounds "nA.wav" and "nB.wav" of the given lengths.
    void openThree(long long a1 = 1000, long long b1 = 7000, long long a2 = 3000,
                   long long b2 = 5000)
    {
        start();
        fixture::RawLesson l;
        l.records = {rec("001", "Jeden", "One", "1A.wav", "1B.wav"),
                     rec("002", "Dwa", "Two", "2A.wav", "2B.wav"),
                     rec("003", "Trzy", "Three", "3A.wav", "3B.wav")};
        // Each sound file must exist on disk; the length the player reports comes from
        // media->lengths.
        for (const char *n : {"1A.wav", "1B.wav", "2A.wav", "2B.wav", "3A.wav", "3B.wav"})
            touch(QString::fromLatin1(n));
        media->lengths[path("1A.wav")] = a1;
        media->lengths[path("1B.wav")] = b1;
        media->lengths[path("2A.wav")] = a2;
        media->lengths[path("2B.wav")] = b2;
        media->lengths[path("3A.wav")] = 1000;
        media->lengths[path("3B.wav")] = 1000;
        openLesson(l);
        // Both the visible spin box and the hidden lblSpin are set to 4 s, so every test starts
        // from the same display time.
        ui<QSpinBox>(FMain, "SpinEdit1")->setValue(4);
        core().setLblSpin(QStringLiteral("4"));
    }
};

TEST_F(ViewerShowTest, NextShowsPictureAndPhrasesWithTheirTimes)
{
    openThree();
    act("mnuNastepny")->trigger();
    ASSERT_TRUE(dlg->messages.empty()) << dlg->lastText().toStdString();
    EXPECT_EQ(buf().lblRekord, "1");
    EXPECT_EQ(buf().edID, "1");
    EXPECT_EQ(buf().edlp, "001");
    EXPECT_EQ(buf().edznak1, "Nie");
    // Sound lengths are shown in whole seconds: 1000 ms gives "1" and 7000 ms gives "7".
    EXPECT_EQ(buf().lblCzas1, "1");
    EXPECT_EQ(buf().lblCzas2, "7");
    EXPECT_TRUE(FObraz->isVisible());
    EXPECT_TRUE(FObraz->HasPicture());
    EXPECT_EQ(FObraz->Picture().size(), QSize(64, 48));
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_EQ(ui<QLabel>(Form1, "lblNapis1")->text(), "Jeden");
    EXPECT_TRUE(ui<QLabel>(Form1, "lblNapis1")->font().bold());
    EXPECT_TRUE(QFontInfo(ui<QLabel>(Form1, "lblNapis1")->font()).bold()) << QFontInfo(ui<QLabel>(Form1, "lblNapis1")->font()).family().toStdString();
    // 19 pixels is the designed size; after a save it comes back as 14 points (see the start
    // tests).
    EXPECT_EQ(ui<QLabel>(Form1, "lblNapis1")->font().pixelSize(), 19);
    EXPECT_EQ(ui<QLabel>(Form1, "lblNapis1")->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    EXPECT_EQ(Form1->geometry(), QRect(10, 632, 630, 122));
    EXPECT_EQ(media->playing, path("1A.wav"));
    // With a 4 s display time and a 1 s first sound, phrase one stays 2200 ms.
    EXPECT_EQ(core().Timer22().Interval(), 2200);
    EXPECT_TRUE(core().Timer22().Enabled());
    // The list marks the row; the current cell is the sound column.
    EXPECT_EQ(grid()->Row(), 1);
    EXPECT_EQ(grid()->Col(), 6);

    // The window must stay through 2199 ms and hide on the very next millisecond, which pins the
    // interval exactly.
    clock->advance(2199);
    EXPECT_TRUE(Form1->isVisible());
    clock->advance(1);
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_EQ(ui<QLabel>(Form2, "lblNapis2")->text(), "One");
    EXPECT_EQ(media->playing, path("1B.wav"));
    // The 7 s second sound gives 7100, its length plus 100 ms.
    EXPECT_EQ(core().Timer33().Interval(), 7100);
    clock->advance(7099);
    EXPECT_TRUE(Form2->isVisible());
    clock->advance(1);
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_TRUE(FObraz->isVisible()) << "the picture stays";
}

// Neither sound file exists, so both steps last half of the 4 s display time plus 100 ms: 2000 +
// 100 = 2100.
TEST_F(ViewerShowTest, MissingSoundFilesGiveHalfTheDisplayTimePlus100)
{
    start();
    fixture::RawLesson l;
    l.records = {rec("001", "Ala", "Ola", "brak1.wav", "brak2.wav")};
    openLesson(l);
    core().setLblSpin(QStringLiteral("4"));
    act("mnuNastepny")->trigger();
    // A missing sound shows "00" instead of a length, and nothing is played.
    EXPECT_EQ(buf().lblCzas1, "00");
    EXPECT_EQ(core().Timer22().Interval(), 2100);
    EXPECT_TRUE(core().SoundPath1().isEmpty());
    EXPECT_TRUE(media->entries("play:").isEmpty());
    clock->advance(2100);
    EXPECT_EQ(core().Timer33().Interval(), 2100);
    EXPECT_TRUE(Form2->isVisible());
}

TEST_F(ViewerShowTest, SoundNamesFromWindowsAreFoundWhateverTheirCase)
{
    start();
    fixture::RawLesson l;
    // A Windows path with backslashes and capitals must find the lower-case file under dzwieki. A
    // name climbing out of the lesson folder must not be found, even though the file exists.
    l.records = {rec("001", "Ala", "Ola", "Dzwieki\\GLOS.WAV", "..\\poza.wav")};
    ASSERT_TRUE(writeWav(path("dzwieki/glos.wav"), 2400));
    ASSERT_TRUE(writeWav(dir.filePath("../poza.wav"), 1000));
    media->lengths[path("dzwieki/glos.wav")] = 2400;
    openLesson(l);
    act("mnuNastepny")->trigger();
    EXPECT_EQ(buf().lblCzas1, "2");
    EXPECT_EQ(buf().lblCzas2, "00") << "a name leaving the folder is missing";
    EXPECT_EQ(media->playing, path("dzwieki/glos.wav"));
    // The second file lies outside the temporary folder, so it is removed by hand.
    QFile::remove(dir.filePath("../poza.wav"));
}

TEST_F(ViewerShowTest, NavigationStopsAtBothEnds)
{
    openThree();
    // Before any record is chosen, Previous does nothing and the picture stays hidden.
    act("mnuPoprzedni")->trigger();
    EXPECT_EQ(buf().lblRekord, "00");
    EXPECT_FALSE(FObraz->isVisible());
    act("mnuOstatni")->trigger();
    EXPECT_EQ(buf().lblRekord, "3");
    EXPECT_EQ(buf().Memo1(), "Trzy");
    // Next at record 3 and Previous at record 1 leave the position unchanged, and neither raises a
    // message.
    act("mnuNastepny")->trigger();
    EXPECT_EQ(buf().lblRekord, "3");
    act("mnuPoprzedni")->trigger();
    EXPECT_EQ(buf().Memo1(), "Dwa");
    act("mnuPierwszy")->trigger();
    EXPECT_EQ(buf().lblRekord, "1");
    EXPECT_EQ(buf().Memo1(), "Jeden");
    act("mnuPoprzedni")->trigger();
    EXPECT_EQ(buf().lblRekord, "1");
    EXPECT_TRUE(dlg->messages.empty());
}

// With CheckTyl set, phrase two and its sound come first in window I.
TEST_F(ViewerShowTest, ReversedOrderShowsPhraseTwoFirst)
{
    openThree();
    ui<QCheckBox>(FMain, "CheckTyl")->setChecked(true);
    act("mnuNastepny")->trigger();
    EXPECT_EQ(ui<QLabel>(Form1, "lblNapis1")->text(), "One");
    EXPECT_EQ(media->playing, path("1B.wav"));
    // 7200 is the 7 s sound of phrase two plus 200 ms.
    EXPECT_EQ(core().Timer22().Interval(), 7200);
    clock->advance(7200);
    EXPECT_EQ(ui<QLabel>(Form2, "lblNapis2")->text(), "Jeden");
    // Phrase one's 1 s sound now closes the show with the same 2100 ms as a phrase with no sound.
    EXPECT_EQ(core().Timer33().Interval(), 2100);
}

TEST_F(ViewerShowTest, RecordWithoutPictureIsLoadedButNotPresented)
{
    start();
    fixture::RawLesson l;
    // Record 1 is built without a picture and record 2 with an empty one. Both are loaded into the
    // fields, but no window opens and Timer22 never starts.
    l.records = {rec("001", "Ala", "Ola", "", "", false)};
    l.records.push_back(rec("002", "Kot", "Pies"));
    l.records[1].picture = std::string();   // zero length counts as none
    openLesson(l);
    act("mnuNastepny")->trigger();
    EXPECT_EQ(buf().Memo1(), "Ala");
    EXPECT_FALSE(FObraz->isVisible());
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_FALSE(core().Timer22().Enabled());
    act("mnuNastepny")->trigger();
    EXPECT_EQ(buf().Memo1(), "Kot");
    EXPECT_FALSE(Form1->isVisible());
}

// A picture that cannot be read gives one error message, yet the phrase windows still show their
// text.
TEST_F(ViewerShowTest, BrokenPictureIsReportedAndTextsStillShown)
{
    start();
    fixture::RawLesson l;
    l.records = {rec("001", "Ala", "Ola")};
    l.records[0].picture = std::string("to nie jest obraz JPEG");
    openLesson(l);
    act("mnuNastepny")->trigger();
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(dlg->messages[0].kind, platform::MsgKind::Error);
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_EQ(ui<QLabel>(Form1, "lblNapis1")->text(), "Ala");
}

// Edit with no lesson open is silent. With a lesson open but no record chosen, it reports an error
// and shows nothing.
TEST_F(ViewerShowTest, EditWithoutLessonDoesNothingAndWithNoChoiceReportsConversionError)
{
    start();
    act("mnuEdytuj")->trigger();
    EXPECT_TRUE(dlg->messages.empty()) << dlg->lastText().toStdString();
    fixture::RawLesson l;
    l.records = {rec("001", "Ala", "Ola")};
    openLesson(l);
    act("mnuEdytuj")->trigger();
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(dlg->messages[0].kind, platform::MsgKind::Error);
    EXPECT_FALSE(FObraz->isVisible());
}

TEST_F(ViewerShowTest, EncodedLessonsDecodeWithTheRightPassword)
{
    start();
    const std::string def = DefaultLessonKey();
    fixture::RawLesson l;
    // Record 1 is encoded under the default key, record 2 under "inny", and record 3 is plain
    // text.
    l.records = {rec("001", enc("Dzień dobry", def), enc("Good morning", def),
                     enc("d1.wav", def), enc("brak", def)),
                 rec("002", enc("Kot", "inny"), enc("Cat", "inny"), enc("k.wav", "inny"), ""),
                 rec("003", "Zebra", platform::toAnsiStd(QStringLiteral("Zwykły tekst")), "", "")};
    // Phrase one of record 1 is re-encoded from its Windows-1250 bytes, so the decoded text must
    // carry the Polish letter.
    l.records[0].werset1 = enc(platform::toAnsiStd(QStringLiteral("Dzień dobry")), def);
    touch(QStringLiteral("d1.wav"));
    touch(QStringLiteral("k.wav"));
    media->lengths[path("d1.wav")] = 3000;
    media->lengths[path("k.wav")] = 5000;
    openLesson(l);
    // The list shows the encoded text as stored; only the fields filled for the chosen record are
    // decoded.
    EXPECT_EQ(grid()->Cells(3, 1), platform::fromAnsi(l.records[0].werset1.value()))
        << "the list shows phrases as stored";

    act("mnuNastepny")->trigger();
    EXPECT_EQ(buf().Memo1(), QStringLiteral("Dzień dobry"));
    EXPECT_EQ(buf().Memo2(), "Good morning");
    EXPECT_EQ(buf().edmuzyk1(), "d1.wav");
    EXPECT_EQ(buf().lblCzas1, "3");

    // Another key: the password typed now applies from the next record.
    ui<QLineEdit>(FMain, "edHaslo")->setText(QStringLiteral("inny"));
    // Typing a new key does not decode the record already shown again.
    EXPECT_EQ(buf().Memo1(), QStringLiteral("Dzień dobry"));
    act("mnuNastepny")->trigger();
    EXPECT_EQ(buf().Memo1(), "Kot");
    EXPECT_EQ(buf().Memo2(), "Cat");
    EXPECT_EQ(buf().lblCzas1, "5");

    // Plain text that is not hexadecimal pairs stays as stored.
    act("mnuNastepny")->trigger();
    EXPECT_EQ(buf().Memo1(), "Zebra");
    EXPECT_EQ(buf().Memo2(), QStringLiteral("Zwykły tekst"));

    // A password without a Windows-1250 form decodes nothing.
    ui<QLineEdit>(FMain, "edHaslo")->setText(QStringLiteral("日本"));
    act("mnuPierwszy")->trigger();
    // With the unusable key, phrase two of record 1 stays in its stored, encoded form, and no
    // message appears.
    EXPECT_EQ(buf().Memo2(), platform::fromAnsi(l.records[0].werset2.value()));
    EXPECT_TRUE(dlg->messages.empty());
}

TEST_F(ViewerShowTest, ShowStepsLastAtLeastTheSoundsTogether)
{
    openThree(1000, 2000, 3000, 5000);
    act("mnuAuto")->trigger();   // Ctrl+A prepares a show that is not running
    EXPECT_EQ(core().lblSpin(), "4");
    EXPECT_EQ(core().ShowLastRow(), 3);
    EXPECT_EQ(buf().lblRekord, "1");
    EXPECT_EQ(ui<QSpinBox>(FMain, "SpinEdit1")->value(), 4);
    // A show step lasts one second more than the display time. Record 1's sounds add up to 3 s,
    // under the user's 4 s, so the step is 4 + 1 = 5 s.
    EXPECT_EQ(core().Timer11().Interval(), 5000);
    EXPECT_TRUE(core().Timer11().Enabled());

    const auto slept = clock->sleptMs();
    clock->advance(5000);
    // Between steps the show pauses for 200 ms through the clock's sleep.
    EXPECT_EQ(clock->sleptMs() - slept, 200);
    EXPECT_EQ(buf().lblRekord, "2");
    // Record 2's sounds add up to 3 s + 5 s = 8 s, so the field shows 8 and the step becomes 9000
    // ms.
    EXPECT_EQ(ui<QSpinBox>(FMain, "SpinEdit1")->value(), 8);
    EXPECT_EQ(core().Timer11().Interval(), 9000);

    // Saving while the show runs stores the time of the record being shown.
    act("mnuUkryj_okna")->trigger();
    EXPECT_TRUE(readIni().remove(QLatin1Char(' ')).contains(QStringLiteral("Spin=8")));

    // Changing the spin box while the show runs changes nothing.
    ui<QSpinBox>(FMain, "SpinEdit1")->setValue(30);
    act("pupAuto")->trigger();
    EXPECT_EQ(core().lblSpin(), "4");
}

TEST_F(ViewerShowTest, ShowEndsAfterLastRecordWithoutRepetition)
{
    openThree(1000, 1000, 1000, 1000);
    act("mnuAuto")->trigger();
    clock->advance(5200);   // step time plus the pause
    clock->advance(5200);
    ASSERT_EQ(buf().lblRekord, "3");
    EXPECT_TRUE(FObraz->isVisible());
    // The step after record 3 ends the show.
    clock->advance(5200);
    EXPECT_FALSE(core().Timer11().Enabled());
    EXPECT_TRUE(media->playing.isEmpty()) << "the sound stops";
    EXPECT_FALSE(FObraz->isVisible());
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_FALSE(Form2->isVisible());
    // The show closes every window, stops the sound and chooses record 1 again without showing it.
    EXPECT_EQ(grid()->Row(), 1);
    EXPECT_EQ(buf().lblRekord, "1");
    EXPECT_EQ(buf().edID, "1");
    EXPECT_EQ(ui<QSpinBox>(FMain, "SpinEdit1")->value(), 4);
    EXPECT_EQ(buf().Memo1(), "Trzy") << "record 1 is chosen, not shown";
    // A further minute shows that no timer is left to restart the show.
    clock->advance(60000);
    EXPECT_FALSE(FObraz->isVisible());
}

TEST_F(ViewerShowTest, ShowWithRepetitionStartsAgain)
{
    openThree(1000, 1000, 1000, 1000);
    ui<QCheckBox>(FMain, "CheckRepetuj")->setChecked(true);
    act("mnuAuto")->trigger();
    clock->advance(5200);
    clock->advance(5200);
    ASSERT_EQ(buf().lblRekord, "3");
    // With CheckRepetuj set, the step after record 3 goes back to record 1 and keeps the timer
    // running.
    clock->advance(5200);
    EXPECT_EQ(buf().lblRekord, "1");
    EXPECT_EQ(buf().Memo1(), "Jeden");
    EXPECT_TRUE(core().Timer11().Enabled());
    clock->advance(5000);
    EXPECT_EQ(buf().lblRekord, "2");
}

// Starting from the last record ends the show at once, with record 1 chosen.
TEST_F(ViewerShowTest, StartAtLastRecordEndsAtOnce)
{
    openThree();
    act("mnuOstatni")->trigger();
    act("mnuAuto")->trigger();
    EXPECT_FALSE(core().Timer11().Enabled());
    EXPECT_FALSE(FObraz->isVisible());
    EXPECT_EQ(buf().lblRekord, "1");
}

TEST_F(ViewerShowTest, StopDuringPhraseOneFreezesThePresentation)
{
    openThree();
    act("mnuAuto")->trigger();
    ASSERT_TRUE(Form1->isVisible());
    act("mnuStop")->trigger();
    clock->advance(60000);
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_TRUE(FObraz->isVisible());
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(buf().lblRekord, "1");
    EXPECT_EQ(media->playing, path("1A.wav")) << "stop leaves the sound playing";
}

// Choosing a list row during a show stops Timer11 and puts the user's 4 s back in the field. The
// shown record does not change afterwards.
TEST_F(ViewerShowTest, ListClickPausesTheShow)
{
    openThree();
    act("mnuAuto")->trigger();
    grid()->setRow(3);
    EXPECT_FALSE(core().Timer11().Enabled());
    EXPECT_EQ(ui<QSpinBox>(FMain, "SpinEdit1")->value(), 4);
    clock->advance(60000);
    EXPECT_EQ(buf().Memo1(), "Jeden");
}

// A record without a picture still takes a full 5000 ms step before the next record appears.
TEST_F(ViewerShowTest, RecordWithoutPictureTakesAFullStep)
{
    start();
    fixture::RawLesson l;
    l.records = {rec("001", "Ala", "Ola", "", "", false), rec("002", "Kot", "Pies")};
    openLesson(l);
    ui<QSpinBox>(FMain, "SpinEdit1")->setValue(4);
    act("mnuAuto")->trigger();
    EXPECT_FALSE(FObraz->isVisible());
    EXPECT_EQ(core().Timer11().Interval(), 5000);
    clock->advance(5000);
    EXPECT_EQ(buf().Memo1(), "Kot");
    EXPECT_TRUE(FObraz->isVisible());
}

// Measuring the next record's sounds starts by closing the previous sound, so "close" is the first
// entry after the log is cleared.
TEST_F(ViewerShowTest, SoundOfAPreviousRecordStopsWhenTheNextIsMeasured)
{
    openThree();
    act("mnuNastepny")->trigger();
    media->log.clear();
    act("mnuNastepny")->trigger();
    const QStringList log = media->log;
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first(), "close");
    EXPECT_EQ(media->playing, path("2A.wav"));
}

// A sound the player cannot open stops the load at that field. The first sound name is kept, the
// second stays empty, and no picture is shown.
TEST_F(ViewerShowTest, UnreadableSoundStopsTheLoad)
{
    openThree();
    media->failing.insert(path("1A.wav"));
    act("mnuNastepny")->trigger();
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(buf().edmuzyk1(), "1A.wav");
    EXPECT_TRUE(buf().edmuzyk2().isEmpty()) << "later fields are not stored";
    EXPECT_FALSE(FObraz->isVisible());
}

TEST_F(ViewerShowTest, PictureWindowFitsItsPicture)
{
    start();
    const QRect screen = FObraz->screen()->geometry();
    const int SW = screen.width(), SH = screen.height();
    struct Case {
        int w, h;
        QSize expected;   // client size; empty: unchanged
        bool autoSize;
    };
    // A picture that fits gives the same client size and turns AutoSize on. A picture larger than
    // the screen is capped at screen width minus 20 and height minus 30, each side on its own,
    // with AutoSize off. A width exactly equal to the screen leaves size and AutoSize as they
    // were.
    const Case cases[] = {
        {100, 80, QSize(100, 80), true},
        {SW + 50, SH + 50, QSize(SW - 20, SH - 30), false},
        {SW + 50, 90, QSize(SW - 20, 90), false},
        {120, SH + 10, QSize(120, SH - 30), false},
        {SW, 70, QSize(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        // Each case starts from 333x222, so the unchanged case can be told apart from a resize.
        FObraz->resize(333, 222);
        const bool before = FObraz->AutoSize();
        FObraz->SetPicture(QImage(c.w, c.h, QImage::Format_RGB32));
        FObraz->FitToPicture();
        if (c.expected.isEmpty()) {
            EXPECT_EQ(FObraz->size(), QSize(333, 222));
            EXPECT_EQ(FObraz->AutoSize(), before);
        } else {
            EXPECT_EQ(FObraz->size(), c.expected);
            EXPECT_EQ(FObraz->AutoSize(), c.autoSize);
        }
    }
}

// The display time the user chose survives the show: only the user moving to the
// show button, or starting a show that does not run, takes the field's value, and
// never while the field shows a record's time left there by a show.
class ViewerDisplayTimeTest : public ViewerShowTest {
protected:
    // The main window must be active for focus and clicks to reach it. Focus is put on the spin
    // box first, so the click moves focus to BitAuto as a user's click would.
    void clickShowButton()
    {
        QApplication::setActiveWindow(FMain);
        ui<QSpinBox>(FMain, "SpinEdit1")->setFocus();   // the button gets the focus by the click
        QTest::mouseClick(ui<QToolButton>(FMain, "BitAuto"), Qt::LeftButton);
    }
};

TEST_F(ViewerDisplayTimeTest, ReactivatingTheMainWindowKeepsTheUsersTime)
{
    openThree(1000, 2000, 1000, 1000);   // sounds of 3 s, then 2 s
    // The user's time is 2 s, but record 1's sounds total 3 s, so the show puts 3 in the field and
    // steps in 4000 ms.
    ui<QSpinBox>(FMain, "SpinEdit1")->setValue(2);
    clickShowButton();
    ASSERT_EQ(core().lblSpin(), "2");
    ASSERT_EQ(buf().lblRekord, "1");
    EXPECT_EQ(ui<QSpinBox>(FMain, "SpinEdit1")->value(), 3);
    EXPECT_EQ(core().Timer11().Interval(), 4000);

    // The phrase windows take the focus; the main window gets it back.
    QApplication::setActiveWindow(Form1);
    QApplication::setActiveWindow(FMain);
    ASSERT_TRUE(ui<QToolButton>(FMain, "BitAuto")->hasFocus());
    clock->advance(4000);
    ASSERT_EQ(buf().lblRekord, "2");
    // Record 2's sounds total 2 s, the user's time, so the field shows 2 and the step is 3000 ms.
    EXPECT_EQ(core().lblSpin(), "2");
    EXPECT_EQ(ui<QSpinBox>(FMain, "SpinEdit1")->value(), 2);
    EXPECT_EQ(core().Timer11().Interval(), 3000);
}

TEST_F(ViewerDisplayTimeTest, ResumingAfterStopIgnoresTheStoppedRecordsTime)
{
    // Record 2 has sounds of 3 s + 5 s, record 3 of 1 s + 2 s.
    openThree(1000, 1000, 3000, 5000);
    media->lengths[path("3A.wav")] = 1000;
    media->lengths[path("3B.wav")] = 2000;
    struct Case {
        const char *how;
        std::function<void()> resume;
    };
    const Case cases[] = {
        {"Ctrl+A", [] {
             QApplication::setActiveWindow(FMain);
             QTest::keyClick(FMain, Qt::Key_A, Qt::ControlModifier);
         }},
        {"menu", [] { act("mnuAuto")->trigger(); }},
        {"pop-up", [] { act("pupAuto")->trigger(); }},
        {"button", [this] { clickShowButton(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        // Choosing row 3 and then row 1 pauses any show still running and makes record 1 chosen by
        // a change of row in every case.
        grid()->setRow(3);
        grid()->setRow(1);
        ui<QSpinBox>(FMain, "SpinEdit1")->setValue(4);
        // With record 1 chosen, the show opens on record 2, whose 3 s + 5 s sounds leave 8 in the
        // field.
        act("mnuAuto")->trigger();
        ASSERT_EQ(buf().lblRekord, "2");
        ASSERT_EQ(ui<QSpinBox>(FMain, "SpinEdit1")->value(), 8);
        act("mnuStop")->trigger();

        c.resume();
        ASSERT_EQ(buf().lblRekord, "3");
        // Record 3's sounds total 3 s, under the user's 4 s. Resuming by any route must use 4, not
        // the 8 left by record 2, giving a 5000 ms step and Spin=4 on save.
        EXPECT_EQ(core().lblSpin(), "4");
        EXPECT_EQ(ui<QSpinBox>(FMain, "SpinEdit1")->value(), 4);
        EXPECT_EQ(core().Timer11().Interval(), 5000);
        act("mnuUkryj_okna")->trigger();
        EXPECT_TRUE(readIni().remove(QLatin1Char(' ')).contains(QStringLiteral("Spin=4")));
        // The show is stopped again, so the next case starts from a stopped show.
        act("mnuStop")->trigger();
    }
    EXPECT_TRUE(dlg->messages.empty()) << dlg->lastText().toStdString();
}

// The show button that kept the focus since an earlier show still prepares the show
// it starts: the record count of the lesson now open and the time now in the field.
TEST_F(ViewerDisplayTimeTest, ShowButtonWithTheFocusTakesTheLessonNowOpen)
{
    start();
    // Writes a lesson of n records with lp "001", "002" and so on, under the given file name.
    auto openOf = [&](int n, const char *name) {
        fixture::RawLesson l;
        for (int i = 1; i <= n; ++i)
            l.records.push_back(rec(QString::number(i).rightJustified(3, u'0').toStdString(),
                                    "Fraza " + std::to_string(i), "Phrase"));
        openLesson(l, QLatin1String(name));
    };
    auto *spin = ui<QSpinBox>(FMain, "SpinEdit1");
    auto *button = ui<QToolButton>(FMain, "BitAuto");
    openOf(12, "dwanascie.db");
    spin->setValue(4);
    clickShowButton();
    ASSERT_TRUE(core().Timer11().Enabled());
    act("mnuStop")->trigger();

    openOf(7, "siedem.db");
    spin->setValue(6);
    // The focused BitAuto from the first show must still start a show on the seven-record lesson,
    // here from its last record, so the show ends at once.
    act("mnuOstatni")->trigger();
    QApplication::setActiveWindow(FMain);
    ASSERT_TRUE(button->hasFocus());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(core().Timer11().Enabled()) << "at the last record the show ends at once";
    EXPECT_FALSE(FObraz->isVisible());
    EXPECT_EQ(buf().lblRekord, "1");

    // A second click starts a running show from record 2 using the 6 now in the field: 6 + 1 =
    // 7000 ms.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(buf().lblRekord, "2");
    EXPECT_EQ(core().lblSpin(), "6");
    EXPECT_EQ(spin->value(), 6);
    EXPECT_EQ(core().Timer11().Interval(), 7000);
    act("mnuStop")->trigger();
    EXPECT_TRUE(dlg->messages.empty()) << dlg->lastText().toStdString();
}

TEST_F(ViewerDisplayTimeTest, TimeFromSettingsIsTheTimeBeforeAnyShow)
{
    fixture::RawLesson l;
    // Record 1 has missing sounds, so its phrase steps depend on the display time alone.
    l.records = {rec("001", "Ala", "Ola", "brak1.wav", "brak2.wav"), rec("002", "Kot", "Pies")};
    const QString p = path(QStringLiteral("start.db"));
    fixture::writeLesson(bytes(p), l);
    writeIni(QStringLiteral("[Plik]\nNazwa=%1\nSpin=6\n").arg(p));
    start();
    ASSERT_TRUE(core().HasLesson());
    EXPECT_EQ(ui<QSpinBox>(FMain, "SpinEdit1")->value(), 6);

    // Choosing a row puts the 6 read from the settings back in the field.
    grid()->setRow(2);
    EXPECT_EQ(buf().edID, "2");
    EXPECT_EQ(ui<QSpinBox>(FMain, "SpinEdit1")->value(), 6) << "a click puts back the user's time";
    // By hand, a phrase without sound stays half the user's time.
    act("mnuPierwszy")->trigger();
    // 3100 is half of 6 s plus 100 ms.
    EXPECT_EQ(core().Timer22().Interval(), 3100);
    act("mnuUkryj_okna")->trigger();
    EXPECT_TRUE(readIni().remove(QLatin1Char(' ')).contains(QStringLiteral("Spin=6")));
}

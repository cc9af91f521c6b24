// The learner's guide on timing and navigation, read as the help window reads it,
// checked against what the viewer does in the same situation.
#include "ViewerFixture.h"

#include "Rtf.h"

#include <QSpinBox>
#include <QTextDocument>

namespace {

QString guideText()
{
    // The path comes from a compile-time definition. Failing to open or parse the file returns
    // empty, and SetUp then fails.
    QFile f(QStringLiteral(ORLIK_HELP_DIR "/Orlik.rtf"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QTextDocument doc;
    if (!platform::loadRtf(doc, f.readAll(), nullptr))
        return {};
    // Lines of a paragraph come joined with single spaces.
    return doc.toPlainText().simplified();
}

} // namespace

class ViewerGuideTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        guide = guideText();
        ASSERT_FALSE(guide.isEmpty());
    }
    void expectGuideSays(const char *words)
    {
        // A plain substring check against the simplified text, so quoted words must use single
        // spaces.
        EXPECT_TRUE(guide.contains(QString::fromUtf8(words))) << words;
    }
    QString guide;
};

TEST_F(ViewerGuideTest, PhraseTimesAreAsTheGuideSays)
{
    expectGuideSays("nie krócej niż połowa czasu pokazu w pełnych sekundach (przy 5 s – 2 s)");
    expectGuideSays("(4 albo wartość Spin z pliku ustawień)");
    expectGuideSays("Przykład: czas pokazu 4 s, nagrania 1 s i 7 s – okno I widać 2,2 s, okno II 7,1 s.");
    expectGuideSays("Sama zmiana pola, bez uruchomienia pokazu, nie zmienia czasu fraz przy przeglądaniu.");

    writeIni(QStringLiteral("[Plik]\nSpin=4\n"));
    start();
    fixture::RawLesson l;
    l.records = {rec("001", "Ala", "Ola", "a.wav", "b.wav"), rec("002", "Kot", "Pies")};
    touch(QStringLiteral("a.wav"));
    touch(QStringLiteral("b.wav"));
    media->lengths[path("a.wav")] = 1000;
    media->lengths[path("b.wav")] = 7000;
    openLesson(l);
    // The field changes to 12 with no show running, yet phrase 1 still lasts 2200 ms (half of 4 s,
    // plus 200 ms).
    ui<QSpinBox>(FMain, "SpinEdit1")->setValue(12);   // changed, but no show started
    act("mnuNastepny")->trigger();
    EXPECT_EQ(core().Timer22().Interval(), 2200);
    clock->advance(2200);
    // Phrase 2 follows its 7 s sound: 7000 + 100 ms.
    EXPECT_EQ(core().Timer33().Interval(), 7100);

    core().setLblSpin(QStringLiteral("5"));
    act("mnuNastepny")->trigger();   // no sound files: half of 5 is 2, plus 0.1 s
    EXPECT_EQ(core().Timer22().Interval(), 2100);
}

TEST_F(ViewerGuideTest, ShowStepIsAsTheGuideSays)
{
    expectGuideSays("czas pokazu 4 s, nagrania 5 s i 0 s: rekord trwa 6 s, a frazy 5,2 s i 2,1 s");
    expectGuideSays("potem pokaz czeka 0,2 s");
    expectGuideSays("po zatrzymaniu (F10) i wznowieniu pokaz liczy dalej z Twoim czasem");

    start();
    fixture::RawLesson l;
    // Record 2 has a 5 s sound and a missing second sound. The step is max(4, 5 + 0) + 1 = 6 s,
    // phrase 1 is 5 s + 200 ms, and phrase 2 is half of 4 s + 100 ms.
    l.records = {rec("001", "Ala", "Ola"), rec("002", "Kot", "Pies", "d.wav", "brak.wav"),
                 rec("003", "Lis", "Fox")};
    touch(QStringLiteral("d.wav"));
    media->lengths[path("d.wav")] = 5000;
    openLesson(l);
    // Choosing row 2 and then row 1 leaves row 1 chosen, so the show starts at record 2.
    grid()->setRow(2);
    grid()->setRow(1);
    ui<QSpinBox>(FMain, "SpinEdit1")->setValue(4);
    act("mnuAuto")->trigger();
    ASSERT_EQ(buf().lblRekord, "2");
    EXPECT_EQ(core().Timer11().Interval(), 6000);
    EXPECT_EQ(core().Timer22().Interval(), 5200);
    const auto slept = clock->sleptMs();
    clock->advance(5200);
    EXPECT_EQ(core().Timer33().Interval(), 2100);
    // 5200 + 800 reaches the 6000 ms step end. The 200 ms pause is counted as sleep, and the next
    // record is 3.
    clock->advance(800);
    EXPECT_EQ(clock->sleptMs() - slept, 200);
    EXPECT_EQ(buf().lblRekord, "3") << "window II is cut at the end of the step";
}

TEST_F(ViewerGuideTest, NextAfterAnotherLessonIsAsTheGuideSays)
{
    expectGuideSays("Pierwsze Ctrl+N po uruchomieniu programu pokazuje rekord 1.");
    expectGuideSays("jeśli w poprzedniej wybrany był wiersz 1, pierwsze Ctrl+N w nowej lekcji pokaże jej wiersz 2");

    start();
    fixture::RawLesson first;
    first.records = {rec("001", "Ala", "Ola"), rec("002", "Kot", "Pies")};
    // Next in the first lesson chooses its row 1. That row carries over, so the first Next in the
    // second lesson shows row 2, "Wilk".
    openLesson(first, QStringLiteral("pierwsza.db"));
    act("mnuNastepny")->trigger();
    ASSERT_EQ(buf().lblRekord, "1");
    fixture::RawLesson second;
    second.records = {rec("001", "Lis", "Fox"), rec("002", "Wilk", "Wolf")};
    openLesson(second, QStringLiteral("druga.db"));
    act("mnuNastepny")->trigger();
    EXPECT_EQ(buf().lblRekord, "2");
    EXPECT_EQ(buf().Memo1(), "Wilk");
}

// Sound lengths measured by the real player on the silent output.
#include "ViewerFixture.h"

#include "MediaPlayer.h"

// Runs the viewer with the real player. SDL_AUDIODRIVER is set to dummy before the fixture and
// platform::initAudio(), so sounds open without an output device.
class ViewerRealSoundTest : public ViewerTest {
protected:
    void SetUp() override
    {
        qputenv("SDL_AUDIODRIVER", "dummy");
        ViewerTest::SetUp();
        FakeMedia::uninstall();   // the real player from here on
        platform::initAudio();
    }
};

TEST_F(ViewerRealSoundTest, WavAndMp3LengthsRoundHalfToEven)
{
    ASSERT_TRUE(writeWav(path(QStringLiteral("krotki.wav")), 2400));
    // If no MP3 can be written, a WAV of the same length is saved under the .mp3 name instead.
    const bool mp3 = writeMp3(path(QStringLiteral("dlugi.mp3")), 3500);
    if (!mp3)
        ASSERT_TRUE(writeWav(path(QStringLiteral("dlugi.mp3")), 3500));
    start();
    fixture::RawLesson l;
    l.records = {rec("001", "Ala", "Ola", "KROTKI.WAV", "dlugi.mp3")};
    openLesson(l);
    act("mnuNastepny")->trigger();
    ASSERT_TRUE(dlg->messages.empty()) << dlg->lastText().toStdString();
    // Lengths round half to even: 2400 ms gives "2" and 3500 ms gives "4".
    EXPECT_EQ(buf().lblCzas1, "2");
    EXPECT_EQ(buf().lblCzas2, "4");
    EXPECT_TRUE(core().Player().isOpen()) << "sound 1 plays";
    clock->advance(2200);
    EXPECT_TRUE(Form2->isVisible());
    // The 4 s rounded length of the second sound plus 100 ms gives 4100.
    EXPECT_EQ(core().Timer33().Interval(), 4100);
}

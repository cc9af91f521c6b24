// The real player on the silent output, and the recording fakes.
#include "FakeMediaPlayer.h"
#include "MediaPlayer.h"
#include "WavWriter.h"

#include <QTemporaryDir>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace platform;

namespace {

class MediaTest : public ::testing::Test {
protected:
    // Runs once for the suite. SDL reads SDL_AUDIODRIVER when audio starts, so the dummy driver
    // must be named before initAudio, and playback then runs without a sound device.
    static void SetUpTestSuite()
    {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        initAudio();
    }
    QTemporaryDir dir;
    QString file(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
};

// Opens the file with createRealMediaPlayer rather than createMediaPlayer and returns its length
// in milliseconds.
long long measure(const QString &path)
{
    auto p = createRealMediaPlayer();
    p->setFileName(path);
    p->open();
    const long long ms = p->lengthMs();
    p->close();
    return ms;
}

} // namespace

TEST_F(MediaTest, MeasuresWav)
{
    struct Case {
        int ms;
        int rate;
        int channels;
    };
    // Each case overwrites the same file, and the measured length must lie within 2 ms of the
    // written one across rates and channel counts.
    for (const Case c : {Case{2400, 22050, 1}, Case{1500, 44100, 2}, Case{250, 8000, 1}}) {
        const QString path = file("dzwiek.wav");
        ASSERT_TRUE(writeWav(path, c.ms, 440, c.rate, c.channels));
        EXPECT_NEAR(measure(path), c.ms, 2) << c.ms << " ms at " << c.rate;
    }
    EXPECT_TRUE(audioIsSilent());
}

TEST_F(MediaTest, MeasuresMp3)
{
    if (!haveLame())
        GTEST_SKIP() << "lame is not installed";
    const QString path = file("zdanie.mp3");
    ASSERT_TRUE(writeMp3(path, 3500));
    const long long ms = measure(path);
    EXPECT_NEAR(ms, 3500, 80);
    // Under the default round-to-nearest-even mode, 3.5 s rounds to 4 while 3480 ms would give 3,
    // so together with the check above the length must lie between 3500 and 3580 ms.
    EXPECT_EQ(std::nearbyint(ms / 1000.0), 4.0);
}

TEST_F(MediaTest, PlayAndCloseReturnAtOnce)
{
    const QString path = file("a.wav");
    ASSERT_TRUE(writeWav(path, 3000, 300));
    auto p = createMediaPlayer();
    EXPECT_FALSE(p->isOpen());
    p->close();   // harmless when nothing is open
    p->setFileName(path);
    EXPECT_EQ(p->fileName(), path);
    p->open();
    EXPECT_TRUE(p->isOpen());
    p->play();
    // play has returned while the music is still playing, which Mix_PlayingMusic reports as 1.
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    p->open();    // reopening stops the sound
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    p->play();
    p.reset();    // destroying the player stops it as well
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(MediaTest, UnopenableFileNamesPathAndReason)
{
    const QString path = file("zepsuty.wav");
    ASSERT_TRUE(writeFileBytes(path, QByteArray("RIFF\x10\0\0\0WAVEjunkjunk", 20)));
    auto p = createMediaPlayer();
    p->setFileName(path);
    try {
        p->open();
        FAIL() << "opened";
    } catch (const MediaError &e) {
        const QString msg = QString::fromUtf8(e.what());
        EXPECT_TRUE(msg.startsWith(QStringLiteral("Nie można otworzyć pliku dźwiękowego"))) << e.what();
        EXPECT_TRUE(msg.contains(path));
        // The message must be longer than the fixed sentence, its quotes and the path together, so
        // some reason follows the colon.
        EXPECT_GT(msg.size(), QStringLiteral("Nie można otworzyć pliku dźwiękowego „”: ").size() + path.size());
    }
    // After a failed open the player is closed and asking for the length throws. A file that does
    // not exist is refused the same way.
    EXPECT_FALSE(p->isOpen());
    EXPECT_THROW(p->lengthMs(), MediaError);
    p->setFileName(file("brak.wav"));
    EXPECT_THROW(p->open(), MediaError);
}

TEST_F(MediaTest, DamagedFilesGiveAPolishSentenceThenTheDecodersText)
{
    QByteArray noise(3000, '\0');
    // Deterministic filler: byte i is (i × 7919 + 13) % 251, giving 13, 151, …, so every run
    // writes the same noise.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    for (const Case &c : {Case{"szum.mp3", noise}, Case{"tekst.mp3", QByteArray("to nie jest dzwiek")},
                          Case{"pusty.mp3", QByteArray()},
                          Case{"zepsuty.wav", QByteArray("RIFF\x10\0\0\0WAVEjunkjunk", 20)}}) {
        SCOPED_TRACE(c.name);
        const QString path = file(c.name);
        ASSERT_TRUE(writeFileBytes(path, c.bytes));
        auto p = createRealMediaPlayer();
        p->setFileName(path);
        try {
            p->open();
            FAIL() << "opened";
        } catch (const MediaError &e) {
            // The first line must be the fixed sentence with the path, followed by exactly one
            // more line holding the decoder's text.
            const QStringList lines = QString::fromUtf8(e.what()).split(u'\n');
            EXPECT_EQ(lines.value(0),
                      QStringLiteral("Nie można otworzyć pliku dźwiękowego „%1”: plik jest uszkodzony "
                                     "albo ma nieobsługiwany format.")
                          .arg(path))
                << e.what();
            EXPECT_EQ(lines.size(), 2) << "the decoder's reason on a line of its own";
        }
    }
}

TEST_F(MediaTest, VolumeMapsToMusicVolume)
{
    struct Case {
        unsigned short position;
        int music;
    };
    // The cases fit rounding position × 128 / 65535 to the nearest integer: 32723 gives about 63.9
    // → 64, 600 about 1.17 → 1 and 10 about 0.02 → 0.
    for (const Case c : {Case{0, 0}, Case{65535, 128}, Case{32723, 64}, Case{10, 0}, Case{600, 1}}) {
        volume().SetWaveVolume(c.position, c.position);
        EXPECT_EQ(Mix_VolumeMusic(-1), c.music) << c.position;
    }
    // A file loaded later plays at the chosen level.
    volume().SetWaveVolume(16384, 16384);
    const QString path = file("b.wav");
    ASSERT_TRUE(writeWav(path, 500));
    auto p = createMediaPlayer();
    p->setFileName(path);
    p->play();
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);
    p->close();
    // Back to full volume, since the mixer's level outlives this test.
    volume().SetWaveVolume(65535, 65535);
}

TEST_F(MediaTest, FakesRecordCalls)
{
    // Installs the recording fakes for this scope. lengths is keyed by bare file name while the
    // player is given full paths, and failing names the files whose open throws.
    ScopedFakeMedia fake;
    fake->lengths[QStringLiteral("glos1.wav")] = 2400;
    fake->failing.insert(QStringLiteral("zly.wav"));
    auto p = createMediaPlayer();
    p->setFileName("/l/glos1.wav");
    p->open();
    EXPECT_EQ(p->lengthMs(), 2400);
    p->play();
    EXPECT_EQ(fake->playing, "/l/glos1.wav");
    p->close();
    EXPECT_EQ(fake->playing, "");
    p->setFileName("/l/zly.wav");
    EXPECT_THROW(p->open(), MediaError);
    EXPECT_EQ(fake->log, QStringList({"setFileName:/l/glos1.wav", "open:/l/glos1.wav",
                                      "length:/l/glos1.wav", "play:/l/glos1.wav", "close",
                                      "setFileName:/l/zly.wav", "open:/l/zly.wav"}));
    EXPECT_EQ(fake->playersCreated, 1);

    // Real measurement through the fake.
    const QString wav = file("prawdziwy.wav");
    ASSERT_TRUE(writeWav(wav, 1200));
    // With measureRealFiles set, the fake takes the length from the file on disk, within 2 ms of
    // the written 1200.
    fake->measureRealFiles = true;
    p->setFileName(wav);
    p->open();
    EXPECT_NEAR(p->lengthMs(), 1200, 2);

    // The fake volume records the left and right positions as given, one pair per call.
    volume().SetWaveVolume(5, 6);
    ASSERT_EQ(fake.volume->calls.size(), 1u);
    EXPECT_EQ(fake.volume->calls[0].first, 5);
    EXPECT_EQ(fake.volume->calls[0].second, 6);
}

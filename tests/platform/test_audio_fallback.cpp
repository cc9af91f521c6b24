// With no usable sound output the player falls back to a silent one in-process,
// so that lengths can still be measured and sounds "played".
#include "MediaPlayer.h"
#include "WavWriter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

TEST(AudioFallback, UnusableDriverFallsBackToSilentOutput)
{
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    initAudio();
    initAudio();   // safe to repeat
    EXPECT_TRUE(audioIsSilent());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glos.wav"));
    ASSERT_TRUE(writeWav(path, 2400));
    auto p = createMediaPlayer();
    p->setFileName(path);
    p->open();
    EXPECT_NEAR(p->lengthMs(), 2400, 2);
    p->play();
    p->close();
}

// The media module shared by the lesson tool and the editor: pictures of every kind a
// teacher has, recording through SDL's capture, copies that reach the disk.
#include "FileCopy.h"
#include "DurableFile.h"
#include "EditorPrefs.h"
#include "Jpeg.h"
#include "LessonPicture.h"
#include "Recorder.h"
#include "SoundName.h"
#include "Speech.h"
#include "WavWriter.h"

#include "EncodedImage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

// Builds a gradient whose red rises with x and green with y over a fixed blue of 128; for a
// 64-wide image, column 32 gets red 32 * 255 / 64 = 127.
QImage testImage(int w, int h, bool alpha = false)
{
    // The alpha format is chosen only when asked, so the other tests see opaque pictures and the
    // paste test gets a transparent left half to flatten.
    QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, QColor(x * 255 / w, y * 255 / h, 128, alpha && x < w / 2 ? 0 : 255));
    return img;
}

// Qt reads GIF but does not write it: a 1 x 1 GIF with a transparent pixel, byte by byte.
const QByteArray kGif = QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");

} // namespace

using mediatest::encoded;

// GIF ignores the image and returns the fixed 1 x 1 bytes; every other format goes through
// QImageWriter into memory. A failed write is recorded by EXPECT_TRUE but does not stop the test,
// so the caller gets whatever was written and catches an empty result with its own ASSERT.
QByteArray mediatest::encoded(const QImage &img, const char *format)
{
    if (QByteArray(format) == "gif")
        return kGif;
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    QImageWriter writer(&b, format);
    EXPECT_TRUE(writer.write(img)) << format << " " << writer.errorString().toStdString();
    return out;
}

// Every kind a teacher brings becomes a JPEG the viewer decodes, of the same size.
TEST(LessonPicture, EveryKindBecomesAJpegOfTheSameSize)
{
    const QImage img = testImage(64, 48);
    for (const char *format : {"png", "bmp", "gif", "tiff", "webp"}) {
        SCOPED_TRACE(format);
        // For "gif" this is the fixed 1 x 1 file, which is why the size check below expects 1 x 1
        // for GIF alone.
        const QByteArray file = encoded(img, format);
        ASSERT_FALSE(file.isEmpty());
        EXPECT_NE(media::pictureKind(file), media::PictureKind::Unknown);
        // With a side limit of 0 nothing is shrunk, so the decoded size can be compared with the
        // input's.
        const media::LessonPicture pic = media::lessonPicture(file, 0);
        EXPECT_TRUE(pic.converted);
        EXPECT_TRUE(platform::looksLikeJpeg(pic.jpeg));
        EXPECT_EQ(platform::decodeJpeg(pic.jpeg).size(), QByteArray(format) == "gif" ? QSize(1, 1) : QSize(64, 48));
        // The converted JPEG must also pass the strict check, not only the lenient decode.
        EXPECT_TRUE(media::checkJpeg(pic.jpeg, nullptr).isEmpty());
    }
}

// A JPEG is stored as the file holds it unless it must be made smaller; scaling keeps the aspect.
TEST(LessonPicture, JpegKeepsItsBytesUnlessItMustShrink)
{
    const QByteArray jpeg = platform::encodeJpeg(testImage(400, 200), 77);
    struct Case { int maxSide; bool same; QSize size; };
    // 0 means no limit, and 400 equals the longer side, so both keep the original bytes; 100
    // halves it twice, 400 x 200 to 100 x 50, keeping the 2:1 aspect.
    const Case cases[] = {{0, true, {400, 200}}, {400, true, {400, 200}}, {1000, true, {400, 200}},
                          {100, false, {100, 50}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.maxSide);
        const media::LessonPicture pic = media::lessonPicture(jpeg, c.maxSide);
        EXPECT_EQ(pic.jpeg == jpeg, c.same);
        EXPECT_EQ(pic.converted, !c.same);
        EXPECT_EQ(platform::decodeJpeg(pic.jpeg).size(), c.size);
    }
    // The longer side 300 is cut to 150, a factor of 0.5, so 90 x 300 becomes 45 x 150.
    const media::LessonPicture png = media::lessonPicture(encoded(testImage(90, 300), "png"), 150);
    EXPECT_EQ(platform::decodeJpeg(png.jpeg).size(), QSize(45, 150));
    // The QImage overload takes a picture already in memory; point (5, 20) lies in the transparent
    // left half that testImage made.
    const media::LessonPicture pasted = media::lessonPicture(testImage(300, 90, true), 150);
    const QImage shown = platform::decodeJpeg(pasted.jpeg);
    EXPECT_EQ(shown.size(), QSize(150, 45));
    // Transparent parts come out white, not black.
    EXPECT_GT(qGray(shown.pixel(5, 20)), 240);
}

TEST(LessonPicture, WhatIsNoPictureSaysWhyInPolish)
{
    // Empty bytes, plain text, a PNG signature followed by junk, a RIFF/WEBP header with no
    // picture data, and a JPEG start with junk after it; each must be refused with a reason.
    const QByteArray cases[] = {QByteArray(), QByteArray("zwykły tekst"), QByteArray("\x89PNG\r\n\x1A\nsmieci"),
                                QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16), QByteArray("\xFF\xD8\xFF\xE0garbage", 11)};
    for (const QByteArray &bytes : cases) {
        try {
            media::lessonPicture(bytes, 0);
            // If a case is accepted, its bytes are printed in hex to tell which one it was.
            ADD_FAILURE() << bytes.toHex().toStdString();
        } catch (const media::PictureError &e) {
            EXPECT_FALSE(e.reason().isEmpty());
        }
    }
    // A null image is refused like damaged bytes.
    EXPECT_THROW(media::lessonPicture(QImage(), 0), media::PictureError);
}

// ---------------------------------------------------------------- recording

TEST(Recording, SilenceIsTrimmedAtBothEndsWithAMargin)
{
    const int rate = 1000;   // 1 sample per ms keeps the margins readable
    std::vector<std::int16_t> s(3000, 0);
    // The tone runs from sample 1000 to 1499; even indices get -8000, so sample 1000 is -8000.
    for (int i = 1000; i < 1500; ++i)
        s[std::size_t(i)] = std::int16_t(i % 2 ? 8000 : -8000);
    s[200] = 300;   // hiss under the threshold stays out
    // 600 sits above the 300 hiss at sample 200, and with 1000 samples a second the 60 ms margin
    // is 60 samples: the result starts at sample 940, so t[60] is sample 1000 and the length is
    // 500 + 2 * 60.
    const auto t = media::trimSilence(s, rate, 600, 60);
    ASSERT_EQ(t.size(), 500u + 60 + 60);
    EXPECT_EQ(t[60], -8000);
    // Under the default arguments a constant level of 100 counts as silence throughout, so nothing
    // is kept.
    EXPECT_TRUE(media::trimSilence(std::vector<std::int16_t>(500, 100), rate).empty());
    // Sound right at the edges keeps what there is, no more.
    EXPECT_EQ(media::trimSilence(std::vector<std::int16_t>(10, 9000), rate).size(), 10u);
}

// SDL's disk driver plays the microphone from a file: what it holds comes back, trimmed.
TEST(Recording, CapturesFromTheDeviceAndStoresATrimmedWav)
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("mikrofon.raw"));
    const int rate = media::Recorder::kRate;
    std::vector<std::int16_t> heard(std::size_t(rate) / 2, 0);   // 0.5 s quiet
    for (int i = 0; i < rate / 4; ++i)                              // 0.25 s tone
        heard.push_back(std::int16_t(10000 * std::sin(i * 0.1)));
    heard.resize(heard.size() + std::size_t(rate) / 2, 0);         // 0.5 s quiet
    QFile f(input);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The samples go out raw as 2 bytes each, with no header, in the machine's byte order.
    f.write(reinterpret_cast<const char *>(heard.data()), qint64(heard.size() * 2));
    f.close();
    // The variables are set before the recorder starts so that SDL opens the disk driver reading
    // this file, with no delay between buffers.
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILEIN", input.toLocal8Bit());
    qputenv("SDL_DISKAUDIODELAY", "0");

    media::Recorder rec;
    rec.start();
    ASSERT_TRUE(rec.recording());
    // Waits at most 60 s for the device to deliver at least as many samples as the file holds.
    QDeadlineTimer limit(60000);
    while (rec.sampleCount() < heard.size() && !limit.hasExpired())
        std::this_thread::yield();
    const auto samples = rec.stop();
    EXPECT_FALSE(rec.recording());
    // At least the whole file must come back; the device may add more after it.
    ASSERT_GE(samples.size(), heard.size());
    const auto voice = media::trimSilence(samples, rate);
    const std::size_t margin = std::size_t(rate) * 60 / 1000;
    // The tone and its margins, whatever the device's buffering added after it.
    EXPECT_NEAR(double(voice.size()), double(rate / 4 + 2 * margin), double(margin));

    const QString wav = dir.filePath(QStringLiteral("n.wav"));
    ASSERT_TRUE(media::writeWav(wav, voice, rate));
    // A 44-byte header plus 2 bytes for each mono 16-bit sample.
    EXPECT_EQ(QFileInfo(wav).size(), qint64(44 + voice.size() * 2));
    const media::Speaker noLame(QString(), QStringLiteral("-"));
    const QString stored = dir.filePath(QStringLiteral("lekcja_001_1") + noLame.extension());
    // With these arguments the WAV is stored as it is, which sameBytes confirms.
    noLame.storeWav(wav, stored);
    EXPECT_TRUE(media::sameBytes(wav, stored));
}

// ---------------------------------------------------------------- files and names

TEST(FileCopy, CopyReplacesWholeAndLeavesNoTemporaryName)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.wav")), b = dir.filePath(QStringLiteral("b.wav"));
    QFile fa(a);
    ASSERT_TRUE(fa.open(QIODevice::WriteOnly));
    fa.write(QByteArray(300000, 'x'));
    fa.close();
    QFile fb(b);
    ASSERT_TRUE(fb.open(QIODevice::WriteOnly));
    fb.write("stare");
    fb.close();
    EXPECT_FALSE(media::sameBytes(a, b));
    QString error;
    ASSERT_TRUE(media::copyDurably(a, b, &error)) << error.toStdString();
    EXPECT_TRUE(media::sameBytes(a, b));
    // Hidden files are listed as well, so a leftover temporary copy would make the count more than
    // two.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // A folder that cannot take the file: a Polish reason, nothing left behind.
    EXPECT_FALSE(media::copyDurably(a, dir.filePath(QStringLiteral("brak/c.wav")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SoundNames, NamedAfterLessonLpAndPhraseAsTheToolNamesThem)
{
    // The stem is the lesson file's base name with spaces as underscores, then the number and the
    // phrase index.
    EXPECT_EQ(media::soundStem(QStringLiteral("/x/Moja lekcja.db"), QStringLiteral("007"), 2),
              QStringLiteral("Moja_lekcja_007_2"));
    // The slash in "1/2" becomes an underscore.
    EXPECT_EQ(media::soundStem(QStringLiteral("zerowa.db"), QStringLiteral("1/2"), 1), QStringLiteral("zerowa_1_2_1"));
}

TEST(NextLp, NextFreeNumberOfTheSameWidth)
{
    struct Case { const char *current; QStringList taken; const char *next; };
    // Each case gives the next free number above the current one at the same width: "09" becomes
    // "10", "999" widens to "1000", an empty current uses the highest numeric taken value and
    // skips "x", text with nothing taken gives "001", and spaces are trimmed.
    const Case cases[] = {
        {"005", {"001", "005"}, "006"},
        {"005", {"005", "006", "007"}, "008"},
        {"09", {"09"}, "10"},
        {"999", {"999"}, "1000"},
        {"", {"003", "x", "010"}, "011"},
        {"abc", {}, "001"},
        {" 12 ", {"12"}, "13"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(editor::NextFreeLp(QString::fromUtf8(c.current), c.taken), QString::fromUtf8(c.next))
            << c.current;
}

TEST(EditorPrefs, KeptInTheUsersConfigFolderBetweenRuns)
{
    QTemporaryDir dir;
    // Set before PrefsPath is read, so the path and every write land in the temporary folder.
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    const QString path = editor::PrefsPath();
    EXPECT_EQ(path, dir.path() + QStringLiteral("/orlik/Czeladnik.ini"));
    {
        // This object is destroyed at the closing brace; the one made after it reads only what
        // reached the file.
        editor::EditorPrefs p;
        EXPECT_EQ(p.MaxPictureSide(), -1) << "the default box";
        EXPECT_FALSE(p.CopySoundsAlways());
        EXPECT_FALSE(p.NextNumberAfterAdd());
        // Without a saved choice, phrase 1 defaults to "pl" and phrase 2 to "en".
        EXPECT_EQ(p.Voice(QStringLiteral("/l/a.db"), 1), QStringLiteral("pl"));
        EXPECT_EQ(p.Voice(QStringLiteral("/l/a.db"), 2), QStringLiteral("en"));
        p.SetMaxPictureSide(320);
        p.SetCopySoundsAlways(true);
        p.SetNextNumberAfterAdd(true);
        p.SetVoice(QStringLiteral("/l/a.db"), 2, QStringLiteral("de"));
    }
    editor::EditorPrefs again;
    EXPECT_EQ(again.MaxPictureSide(), 320);
    EXPECT_TRUE(again.CopySoundsAlways());
    EXPECT_TRUE(again.NextNumberAfterAdd());
    EXPECT_EQ(again.Voice(QStringLiteral("/l/a.db"), 2), QStringLiteral("de"));
    EXPECT_EQ(again.Voice(QStringLiteral("/l/b.db"), 2), QStringLiteral("en"));   // per lesson
    // A folder that cannot be made: a Polish sentence, no crash.
    editor::EditorPrefs nowhere(QStringLiteral("/proc/nie/ma/Czeladnik.ini"));
    EXPECT_THROW(nowhere.SetCopySoundsAlways(true), std::runtime_error);
}

// The first write makes the settings folders; each new one's name is synced in the folder
// that holds it before the settings file gets its name, so a power cut loses neither.
TEST(EditorPrefs, ANewSettingsFolderIsSyncedInItsParent)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("nowy/konfiguracja"));
    // Neither "nowy" nor "konfiguracja" exists yet, so the write must make them as well as the
    // "orlik" folder inside.
    qputenv("XDG_CONFIG_HOME", base.toLocal8Bit());
    std::vector<platform::FileEvent> events;
    // The observer captures the local vector by reference and is cleared right after the write, so
    // no later file event reaches it.
    platform::setFileEventObserver([&](const platform::FileEvent &e) { events.push_back(e); });
    editor::EditorPrefs().SetNextNumberAfterAdd(true);
    platform::setFileEventObserver({});
    // Returns the index of the first event of that kind whose path, or rename target when asTarget
    // is set, matches the encoded bytes, or -1 when none does.
    const auto at = [&](platform::FileEvent::Kind kind, const QString &path, bool asTarget) {
        const std::string bytes = QFile::encodeName(path).toStdString();
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i].kind == kind && (asTarget ? events[i].to : events[i].path) == bytes)
                return int(i);
        return -1;
    };
    const int named = at(platform::FileEvent::Kind::Rename, editor::PrefsPath(), true);
    ASSERT_GE(named, 0) << "the settings file was not written durably";
    // Each of these folders holds one new folder (nowy, konfiguracja, orlik in turn), and each
    // must be synced before the settings file is renamed into place.
    for (const QString &parent : {dir.path(), dir.filePath(QStringLiteral("nowy")), base}) {
        const int synced = at(platform::FileEvent::Kind::SyncFolder, parent, false);
        EXPECT_GE(synced, 0) << "not synced: " << parent.toStdString();
        EXPECT_LT(synced, named) << parent.toStdString();
    }
    // A fresh object reads the value back from the file just written.
    EXPECT_TRUE(editor::EditorPrefs().NextNumberAfterAdd());
}

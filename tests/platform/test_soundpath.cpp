#include "SoundPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;

namespace {

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
}

} // namespace

TEST(SoundPath, ResolutionTable)
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("lekcja"));
    touch(root + "/glos1.wav");
    touch(root + "/Glos2.WAV");
    touch(root + "/Nagrania/Część 1/zdanie.mp3");
    touch(tmp.filePath(QStringLiteral("poza.wav")));
    touch(root + "/both.wav");
    touch(root + "/BOTH.wav");
    QDir().mkpath(root + "/katalog.wav");
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/kolejka.wav").constData(), 0644), 0);

    struct Case {
        const char *stored;
        QString expected;   // relative to root, "" = missing
    };
    const Case cases[] = {
        {"glos1.wav", "glos1.wav"},
        {"GLOS1.WAV", "glos1.wav"},
        {"glos2.wav", "Glos2.WAV"},
        {"both.wav", "both.wav"},   // exact name wins over another case
        {"BOTH.wav", "BOTH.wav"},
        {"Nagrania\\Część 1\\zdanie.mp3", "Nagrania/Część 1/zdanie.mp3"},
        {"nagrania\\CZĘŚĆ 1\\Zdanie.MP3", "Nagrania/Część 1/zdanie.mp3"},
        {"Nagrania/Część 1/zdanie.mp3", "Nagrania/Część 1/zdanie.mp3"},
        {".\\glos1.wav", "glos1.wav"},
        {"..\\poza.wav", ""},
        {"Nagrania\\..\\..\\poza.wav", ""},
        {"C:\\lekcje\\glos1.wav", ""},
        {"c:glos1.wav", ""},
        {"\\glos1.wav", ""},
        {"", ""},
        {"brak.wav", ""},
        {"katalog.wav", ""},   // a folder
        {"kolejka.wav", ""},   // a FIFO: opening it would block
        {"Nagrania", ""},
        {"glos1.wav\\", ""},
    };
    for (const Case &c : cases) {
        const QString got = resolveSoundFile(root, QString::fromUtf8(c.stored));
        const QString want = c.expected.isEmpty() ? QString() : root + u'/' + c.expected;
        EXPECT_EQ(got, want) << "stored name: " << c.stored;
    }
    // An absolute path made of the real file's path is still refused.
    EXPECT_EQ(resolveSoundFile(root, root + "/glos1.wav"), QString());
    // The device files of the system are never sound files.
    EXPECT_EQ(resolveSoundFile(QStringLiteral("/dev"), QStringLiteral("null")), QString());
    // A trailing separator on the folder does not matter.
    EXPECT_EQ(resolveSoundFile(root + "/", QStringLiteral("glos1.wav")), root + "/glos1.wav");
}

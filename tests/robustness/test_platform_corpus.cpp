// Damaged pictures, hostile sound names and broken settings files against the
// platform readers: a refusal with a Polish message, never a crash.
#include "Corpus.h"
#include "Jpeg.h"
#include "MediaPlayer.h"
#include "ProfileFile.h"
#include "SoundPath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
// Defined when GCC builds with AddressSanitizer; the Clang branch below tests the same through
// __has_feature. The address-space test further down is left out under ASan, whose large shadow
// mappings would not fit under a tight RLIMIT_AS.
#define ORLIK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORLIK_ASAN 1
#endif
#endif

namespace {

// A message for the user: Polish, so it carries Polish words, not the decoder's English alone.
bool looksPolish(const QString &m)
{
    // Compiled once and matched case-insensitively; the stems such as "uszkodzon" and "pamięci"
    // match any ending, and an empty message never passes.
    static const QRegularExpression words(
        QStringLiteral("obraz|plik|brak|nie |jest|uszkodzon|zbyt|dźwięk|pamięci"),
        QRegularExpression::CaseInsensitiveOption);
    return !m.isEmpty() && words.match(m).hasMatch();
}

// For every corpus picture, reading the size and full decoding are tried separately, so one may
// succeed where the other refuses; either way a refusal must be a JpegError with a Polish text.
TEST(JpegCorpus, EveryPictureDecodesOrIsRefusedInPolish)
{
    int refused = 0, decoded = 0;
    for (const auto &c : corpus::jpegCases()) {
        SCOPED_TRACE(c.name);
        try {
            const QSize s = platform::jpegSize(c.bytes);
            EXPECT_GT(s.width(), 0);
            EXPECT_GT(s.height(), 0);
            // Multiplied in qint64 because 65500 × 65500 = 4,290,250,000 would overflow int.
            EXPECT_LE(qint64(s.width()) * s.height(), platform::kMaxJpegPixels);
        } catch (const platform::JpegError &e) {
            EXPECT_TRUE(looksPolish(QString::fromUtf8(e.what()))) << e.what();
        }
        try {
            const QImage img = platform::decodeJpeg(c.bytes);
            EXPECT_FALSE(img.isNull());
            ++decoded;
        } catch (const platform::JpegError &e) {
            EXPECT_TRUE(looksPolish(QString::fromUtf8(e.what()))) << e.what();
            ++refused;
        }
    }
    // The counts are only printed, not asserted: the corpus may hold any mix of decodable and
    // refused pictures.
    std::cout << "[ corpus   ] pictures: " << decoded << " decoded, " << refused << " refused\n";
}

TEST(JpegCorpus, SizesThatMustBeRefused)
{
    const QByteArray good = corpus::goodJpeg(64, 48);
    EXPECT_EQ(platform::jpegSize(good), QSize(64, 48));
    // Zero in either side and the two oversized headers must be refused by both jpegSize and
    // decodeJpeg; 65500 × 1600 is 104,800,000 pixels.
    for (const auto &[w, h] : {std::pair{0, 0}, {0, 48}, {64, 0}, {65500, 65500}, {65500, 1600}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const QByteArray bad = corpus::patchJpegSize(good, w, h);
        EXPECT_THROW(platform::jpegSize(bad), platform::JpegError);
        EXPECT_THROW(platform::decodeJpeg(bad), platform::JpegError);
    }
    // An empty buffer, a lone start-of-image marker and a GIF signature are checked against
    // decodeJpeg only.
    for (const QByteArray &bad : {QByteArray(), QByteArray("\xFF\xD8", 2), QByteArray("GIF89a")})
        EXPECT_THROW(platform::decodeJpeg(bad), platform::JpegError);
}

#ifndef ORLIK_ASAN
// A header that claims 65,500 x 65,500 pixels (12 GB of RGB) is refused from the header:
// in a child whose address space allows only a little more than it already uses, the
// refusal still comes as a JpegError, not as an allocation failure.
TEST(JpegCorpus, HugeHeaderRefusedBeforeAllocating)
{
    const QByteArray bad = corpus::patchJpegSize(corpus::goodJpeg(64, 48), 65500, 65500);
    // The memory limit is set in a child so it never constrains the test process; the exit code
    // carries the result: 0 refused for size, 4 another JpegError, 2 another exception, 1 decoded,
    // 3 statm unreadable.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Filled by getrlimit so that the hard limit is kept and only the soft limit is lowered.
        rlimit lim{};
        ::getrlimit(RLIMIT_AS, &lim);
        // Current mapped size plus 256 MB.
        std::FILE *f = std::fopen("/proc/self/statm", "r");
        // The first field of /proc/self/statm is the total mapped size in pages.
        unsigned long pages = 0;
        if (!f || std::fscanf(f, "%lu", &pages) != 1)
            ::_exit(3);
        std::fclose(f);
        // With, say, 50,000 pages of 4096 bytes, the limit is about 205 MB + 256 MB, far below the
        // roughly 12 GB a full decode of the header's size would need.
        lim.rlim_cur = pages * ::sysconf(_SC_PAGESIZE) + (256ul << 20);
        ::setrlimit(RLIMIT_AS, &lim);
        // Any allocation failure surfaces as bad_alloc in catch(...) and exits 2, so only a
        // refusal from the header gives 0.
        try {
            (void)platform::decodeJpeg(bad);
        } catch (const platform::JpegError &e) {
            // Refused for its size, not for want of memory.
            ::_exit(std::strstr(e.what(), "zbyt du") ? 0 : 4);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A signal here, not an exit, means the child crashed instead of throwing.
    ASSERT_TRUE(WIFEXITED(status)) << "child died with signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

TEST(SoundCorpus, HostileNamesResolveToNothing)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString lessonDir = tmp.filePath("lekcja");
    const auto cases = corpus::makeSoundCorpus(lessonDir);
    // Canonical paths resolve symlinks, so a link that leaves the folder shows up; the trailing
    // "/" keeps a sibling such as "lekcja2" from passing the prefix test.
    const QString canonicalDir = QFileInfo(lessonDir).canonicalFilePath();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Names not marked mustResolve must give an empty string; the others must name a regular
        // file inside the lesson folder.
        const QString got = platform::resolveSoundFile(lessonDir, c.stored);
        if (!c.mustResolve) {
            EXPECT_EQ(got, QString()) << got.toStdString();
            continue;
        }
        ASSERT_FALSE(got.isEmpty());
        const QFileInfo fi(got);
        EXPECT_TRUE(fi.isFile());
        EXPECT_TRUE(fi.canonicalFilePath().startsWith(canonicalDir + "/"));
    }
    // The same names with the folder given with a trailing separator, or a folder that is gone.
    for (const auto &c : cases)
        if (!c.mustResolve)
            EXPECT_EQ(platform::resolveSoundFile(lessonDir + "/", c.stored), QString()) << c.name;
    // A folder that does not exist and an empty folder both give nothing, even for a plain name.
    EXPECT_EQ(platform::resolveSoundFile(tmp.filePath("nie_ma"), "dobry.wav"), QString());
    EXPECT_EQ(platform::resolveSoundFile(QString(), "dobry.wav"), QString());
}

// A file that is there but is no sound opens with a Polish error; the player stays usable.
TEST(SoundCorpus, CorruptSoundFilesRaiseMediaError)
{
    // Set before initAudio so SDL needs no real sound device.
    qputenv("SDL_AUDIODRIVER", "dummy");
    platform::initAudio();
    QTemporaryDir tmp;
    const QString dir = tmp.filePath("lekcja");
    corpus::makeSoundCorpus(dir);
    // Text named .wav and a JPEG named .mp3: contents that do not match their extension.
    corpus::writeFile((dir + "/tekst.wav").toStdString(), QByteArray("To nie jest dźwięk.\n").repeated(100));
    corpus::writeFile((dir + "/jpeg.mp3").toStdString(), corpus::goodJpeg(16, 16));
    auto player = platform::createMediaPlayer();
    for (const char *name : {"zepsuty.wav", "pusty.wav", "tekst.wav", "jpeg.mp3"}) {
        SCOPED_TRACE(name);
        player->setFileName(dir + "/" + name);
        // Either the decoder accepts the file and reports a non-negative length, or it throws a
        // Polish MediaError and the player is left closed.
        try {
            player->open();
            // A decoder that accepts it must still give a sane length.
            EXPECT_GE(player->lengthMs(), 0);
            player->close();
        } catch (const platform::MediaError &e) {
            EXPECT_TRUE(looksPolish(QString::fromUtf8(e.what()))) << e.what();
            EXPECT_FALSE(player->isOpen());
        }
        // Once closed or after a failed open, asking for the length must throw; the second close
        // below must then be harmless.
        EXPECT_THROW(player->lengthMs(), platform::MediaError);
        player->close();
    }
}

TEST(IniCorpus, EveryFileReadsWithDefaults)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("Orlik.ini");
    // Keys of every kind the corpus files may damage, plus a short unknown section "s".
    struct Key {
        const char *section, *key;
    } keys[] = {{"Obraz", "Left"},     {"Obraz", "Top"},       {"Okno1", "Left"},   {"Okno1", "Kolor"},
                {"Font1", "FontName"}, {"Font1", "FontSize"},  {"Font1", "FontStyle"},
                {"Font1", "FontColor"}, {"Plansza", "Kolor"},  {"Plansza", "Litery"}, {"Plik", "Nazwa"},
                {"Plik", "Repetuj"},   {"Plik", "Od_Tylu"},    {"Plik", "Spin"},    {"s", "a"},
                {"Okno1", "Width"}};
    for (const auto &c : corpus::iniCases()) {
        SCOPED_TRACE(c.name);
        corpus::writeFile(path.toStdString(), c.bytes);
        platform::TIniFile ini(path);
        for (const Key &k : keys) {
            // Any string value read is at most 2047 characters; the integer and bool reads only
            // have to return without crashing.
            EXPECT_LE(ini.ReadString(k.section, k.key, "domyślny").size(), 2047);
            (void)ini.ReadInteger(k.section, k.key, -7);
            (void)ini.ReadBool(k.section, k.key, true);
        }
        // Writing over a damaged file works and reads back.
        platform::TIniFile w(path);
        EXPECT_NO_THROW(w.WriteInteger("Plik", "Spin", 9));
        // A fresh TIniFile reads the file again from disk, so the 9 must really have been written.
        EXPECT_EQ(platform::TIniFile(path).ReadInteger("Plik", "Spin", 0), 9);
    }
}

TEST(IniCorpus, GarbageGivesDefaults)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("Orlik.ini");
    // Only the case named garbage_values is written to the path.
    for (const auto &c : corpus::iniCases())
        if (c.name == "garbage_values")
            corpus::writeFile(path.toStdString(), c.bytes);
    platform::TIniFile ini(path);
    // Every key falls back to the default -7 except Plansza/Litery, whose value in that case reads
    // as 12.
    struct Row {
        const char *section, *key;
        int expected;
    } rows[] = {{"Obraz", "Left", -7},     {"Obraz", "Top", -7},        {"Okno1", "Kolor", -7},
                {"Okno1", "Width", -7},    {"Font1", "FontSize", -7},   {"Font1", "FontStyle", -7},
                {"Font1", "FontColor", -7}, {"Plik", "Repetuj", -7},    {"Plik", "Od_Tylu", -7},
                {"Plik", "Spin", -7},      {"Plik", "Nazwa", -7},       {"Plansza", "Kolor", -7},
                {"Plansza", "Litery", 12}};
    for (const Row &r : rows)
        EXPECT_EQ(ini.ReadInteger(r.section, r.key, -7), r.expected) << r.section << "/" << r.key;
    EXPECT_FALSE(ini.ReadBool("Plik", "Repetuj", false));

    // A 100,000-character value is cut to 2047 characters on reading.
    corpus::writeFile(path.toStdString(), "[Plik]\nNazwa=" + QByteArray(100000, 'n') + "\n");
    EXPECT_EQ(platform::TIniFile(path).ReadString("Plik", "Nazwa", "").size(), 2047);
}

TEST(IniCorpus, UnusableLocationsReadEmptyAndRefuseWrites)
{
    QTemporaryDir tmp;
    // A folder standing where the file should be: reads give the default and a write throws
    // ProfileWriteError.
    const QString asDir = tmp.filePath("Orlik.ini");
    ASSERT_TRUE(QDir().mkpath(asDir));
    platform::TIniFile d(asDir);
    EXPECT_EQ(d.ReadString("Plik", "Nazwa", "x"), "x");
    EXPECT_THROW(d.WriteString("Plik", "Nazwa", "y"), platform::ProfileWriteError);
    // A path whose parent folders do not exist: reading gives the default, writing must throw with
    // "Unable to write to".
    platform::TIniFile m(tmp.filePath("brak/katalogu/Orlik.ini"));
    EXPECT_EQ(m.ReadInteger("Plik", "Spin", 4), 4);
    try {
        m.WriteInteger("Plik", "Spin", 5);
        ADD_FAILURE() << "write into a missing folder succeeded";
    } catch (const platform::ProfileWriteError &e) {
        EXPECT_NE(std::string(e.what()).find("Unable to write to "), std::string::npos);
    }
}

// A settings file that is a FIFO (or any non-file) must not block the program's start.
TEST(IniCorpus, FifoIsNotWaitedFor)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("Orlik.ini");
    // Opening a FIFO for reading blocks until a writer appears, and no writer ever does here.
    ASSERT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    // Read in a child so a blocking open cannot hang the test run; the alarm kills it with SIGALRM
    // after 20 seconds.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::alarm(20);   // only a blocked reader ever meets it
        platform::TIniFile ini(path);
        ::_exit(ini.ReadInteger("Plik", "Spin", 4) == 4 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Not exited normally means the alarm fired, so the reader waited on the FIFO.
    ASSERT_TRUE(WIFEXITED(status)) << "the reader blocked on the FIFO (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace

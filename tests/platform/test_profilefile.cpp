/*
 * Tests TIniFile on a file named Orlik.ini inside a fresh temporary folder for each test, with the
 * write and content helpers putting raw bytes on disk and reading them back. Reads must give the
 * caller's default for a missing file, key or unparsable value. Writes must reach disk at once,
 * keep other sections and report a refusal with the file's path. BeginUpdate and EndUpdate group
 * writes into one replacement, watched through setFileEventObserver.
 */
#include "DurableFile.h"
#include "ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <vector>

using namespace platform;

namespace {

class ProfileFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Orlik.ini")); }
    // ASSERT_TRUE inside this void helper only leaves the helper, so the calling test goes on
    // after a failed open.
    void write(const QByteArray &content) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray content() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(ProfileFileTest, MissingFileGivesDefaults)
{
    TIniFile ini(path());
    EXPECT_EQ(ini.FileName(), path());
    EXPECT_EQ(ini.ReadString("Plik", "Nazwa", "brak"), "brak");
    EXPECT_EQ(ini.ReadInteger("Plik", "Spin", 4), 4);
    EXPECT_TRUE(ini.ReadBool("Plik", "Repetuj", true));
    EXPECT_FALSE(QFile::exists(path()));   // reading never creates the file
}

TEST_F(ProfileFileTest, SectionsAndKeysIgnoreCase)
{
    write("[OKNO1]\nleft=015\n[plik]\nNAZWA=/home/ola/lekcje/pierwsza.db\n");
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("Okno1", "Left", "x"), "015");
    EXPECT_EQ(ini.ReadString("Plik", "Nazwa", ""), "/home/ola/lekcje/pierwsza.db");
    // 015 comes back unchanged as text and as 15 as an integer, so a leading zero is not taken as
    // octal.
    EXPECT_EQ(ini.ReadInteger("okno1", "LEFT", 0), 15);
}

TEST_F(ProfileFileTest, IntegerForms)
{
    struct Case {
        const char *value;
        int expected;
    };
    // Accepted forms are decimal with an optional sign or surrounding spaces, and hex after 0x, 0X
    // or $, with $FFFFFFFF wrapping to -1 as 32 bits. Trailing text, a bare 0x, a fraction, or a
    // value outside the int range such as 2147483648 gives the default -5, while -2147483648 still
    // fits as INT_MIN.
    const Case cases[] = {
        {"42", 42},           {"-2147483647", -2147483647}, {"0x1F", 31},  {"$ff", 255},
        {"0XFF", 255},        {"$FFFFFFFF", -1},            {" 7 ", 7},    {"12abc", -5},
        {"abc", -5},          {"", -5},                     {"0x", -5},    {"99999999999", -5},
        {"2147483648", -5},   {"-2147483648", INT_MIN},     {"1.5", -5},   {"+3", 3},
    };
    QByteArray file("[S]\n");
    for (int i = 0; i < int(std::size(cases)); ++i)
        file += "k" + QByteArray::number(i) + "=" + cases[i].value + "\n";
    write(file);
    TIniFile ini(path());
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(ini.ReadInteger("S", QStringLiteral("k%1").arg(i), -5), cases[i].expected)
            << "value '" << cases[i].value << "'";
}

TEST_F(ProfileFileTest, Booleans)
{
    write("[Plik]\nRepetuj=1\nOd_Tylu=0\nA=-3\nB=tak\n");
    TIniFile ini(path());
    EXPECT_TRUE(ini.ReadBool("Plik", "Repetuj", false));
    EXPECT_FALSE(ini.ReadBool("Plik", "Od_Tylu", true));
    // Any non-zero integer counts as true, -3 included.
    EXPECT_TRUE(ini.ReadBool("Plik", "A", false));
    EXPECT_TRUE(ini.ReadBool("Plik", "B", true));    // not a number: the default
    EXPECT_FALSE(ini.ReadBool("Plik", "B", false));
}

TEST_F(ProfileFileTest, LongTextIsCutTo2047)
{
    write("[Plik]\nNazwa=" + QByteArray(5000, 'x') + "\n");
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("Plik", "Nazwa", "").size(), 2047);
}

TEST_F(ProfileFileTest, GarbageDoesNotCrash)
{
    QByteArray junk;
    for (int i = 0; i < 200000; ++i)
        junk.append(static_cast<char>((i * 7919) % 256));
    // 200 000 bytes of noise come first, then a real section, then one 3 MiB line of '=' signs,
    // and the key before that line must still be found.
    junk += "\n[Plik]\nSpin=6\n" + QByteArray(3 * 1024 * 1024, '=') + "\n";
    write(junk);
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadInteger("Plik", "Spin", 4), 6);
    EXPECT_EQ(ini.ReadInteger("Nie", "Ma", 4), 4);
}

TEST_F(ProfileFileTest, WritesGoToDiskAndReadBack)
{
    {
        TIniFile ini(path());
        ini.WriteString("Okno1", "Left", "010");
        EXPECT_TRUE(content().contains("Left"));   // on disk after the first write
        ini.WriteInteger("Okno1", "Kolor", -2147483647);
        ini.WriteBool("Plik", "Repetuj", true);
        ini.WriteBool("Plik", "Od_Tylu", false);
        ini.WriteString("Plik", "Nazwa", QStringLiteral("/home/ola/Łódź/lekcja żółta.db"));
        // Section and key match regardless of case, so this replaces the earlier Left, as the
        // single occurrence of "eft" below confirms.
        ini.WriteString("okno1", "LEFT", "020");   // same key, other case
    }
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("Okno1", "Left", ""), "020");
    EXPECT_EQ(ini.ReadInteger("Okno1", "Kolor", 0), -2147483647);
    EXPECT_TRUE(ini.ReadBool("Plik", "Repetuj", false));
    EXPECT_FALSE(ini.ReadBool("Plik", "Od_Tylu", true));
    EXPECT_EQ(ini.ReadString("Plik", "Nazwa", ""), QStringLiteral("/home/ola/Łódź/lekcja żółta.db"));
    EXPECT_EQ(content().count("eft"), 1);
    EXPECT_TRUE(content().contains("Kolor=-2147483647"));   // key=value, no spaces
}

TEST_F(ProfileFileTest, KeepsOtherContentOnWrite)
{
    write("[Obca]\nklucz=wartość\n");
    TIniFile ini(path());
    // The write must keep the foreign section, as a second reader opened afterwards shows.
    ini.WriteInteger("Plik", "Spin", 8);
    TIniFile again(path());
    EXPECT_EQ(again.ReadString("Obca", "klucz", ""), QStringLiteral("wartość"));
    EXPECT_EQ(again.ReadInteger("Plik", "Spin", 0), 8);
}

TEST_F(ProfileFileTest, SpacesAroundTextSurvive)
{
    {
        TIniFile ini(path());
        ini.WriteString("Font1", "FontName", "  MS Sans Serif ");
    }
    // Appends by hand a value wrapped in double quotes. The reader must drop the quotes, while the
    // written font name keeps its two leading spaces and one trailing space.
    write(content() + "[Plik]\nNazwa=\"/home/ola/a b.db\"\n");
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("Font1", "FontName", ""), "  MS Sans Serif ");
    EXPECT_EQ(ini.ReadString("Plik", "Nazwa", ""), "/home/ola/a b.db");
}

TEST_F(ProfileFileTest, LineBreakCannotInjectKeys)
{
    {
        TIniFile ini(path());
        ini.WriteString("Plik", "Nazwa", "a\n[Plik]\nSpin=99");
    }
    TIniFile ini(path());
    // The newline inside the value must not create a Spin key, so reading Spin gives the default
    // 4.
    EXPECT_EQ(ini.ReadInteger("Plik", "Spin", 4), 4);
}

TEST_F(ProfileFileTest, RefusedWriteNamesTheFile)
{
    // The settings path is a folder: no write can succeed (also for root).
    const QString folder = dir.filePath(QStringLiteral("Orlik.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    TIniFile ini(folder);
    try {
        ini.WriteString("Plik", "Nazwa", "x");
        FAIL() << "write succeeded";
    } catch (const ProfileWriteError &e) {
        EXPECT_EQ(std::string(e.what()), ("Unable to write to " + folder).toStdString());
    }
}

// The disk takes only part of the new content, or none of it (a file-size limit makes
// the write fail the way a full disk does: short, then refused). The old file stays
// whole, the write is reported, and no half-written file is left beside it.
TEST_F(ProfileFileTest, AWriteTheDiskRefusesKeepsTheOldFile)
{
    const QString longValue(2000, u'x');
    // Rooms of 0, 100 and 3000 bytes are tried. The old file holds three 2000-character values, so
    // the ASSERT_GT below guarantees the new content never fits.
    for (const rlim_t room : {rlim_t(0), rlim_t(100), rlim_t(3000)}) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        QFile::remove(path());
        {
            TIniFile ini(path());
            for (const char *key : {"A", "B", "C"})
                ini.WriteString("Plik", key, longValue);
        }
        const QByteArray before = content();
        ASSERT_GT(before.size(), qsizetype(room));

        TIniFile ini(path());
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // With SIGXFSZ ignored, writing past RLIMIT_FSIZE fails with an error instead of ending
        // the process. Only the soft limit is lowered, so it can be raised back afterwards.
        const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = room;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        std::string error;
        try {
            ini.WriteString("Plik", "Nazwa", "/lekcje/nowa.db");
        } catch (const ProfileWriteError &e) {
            error = e.what();
        }
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, oldSignal);

        // The limit and handler are restored before these checks. The old bytes must be untouched,
        // and the listing, hidden files included, must show no leftover temporary file.
        EXPECT_EQ(error, ("Unable to write to " + path()).toStdString());
        EXPECT_EQ(content(), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Orlik.ini")});
    }
}

TEST_F(ProfileFileTest, Windows1250TextIsStillReadable)
{
    // These bytes are not valid UTF-8, so the reader must fall back to the 8-bit code page to
    // produce the expected text.
    write("[Font1]\nFontName=\xA3\xF3\x64\xBF\n");   // "Łódż" in the 8-bit code page
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("Font1", "FontName", ""), QStringLiteral("Łódż"));
}

// A save of many keys writes the file once, whole: one temporary file beside it, synced,
// renamed over it, and the folder synced after the rename. A write outside a batch goes
// the same way on its own.
TEST_F(ProfileFileTest, ABatchOfKeysIsOneDurableReplacement)
{
    using Kind = FileEvent::Kind;
    std::vector<FileEvent> events;
    // Each synced file, rename and synced folder is pushed here as it happens.
    setFileEventObserver([&](const FileEvent &e) { events.push_back(e); });
    {
        TIniFile ini(path());
        ini.BeginUpdate();
        for (int i = 0; i < 26; ++i)
            ini.WriteInteger("Okno", QStringLiteral("Klucz%1").arg(i), i);
        EXPECT_TRUE(events.empty()) << "a key of the batch was written on its own";
        EXPECT_FALSE(QFile::exists(path()));
        ini.EndUpdate();
    }
    const std::string target = QFile::encodeName(path()).toStdString();
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    // Exactly three events: the temporary file is synced, that same path is renamed onto
    // Orlik.ini, then the containing folder is synced.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, Kind::SyncFile);
    EXPECT_EQ(events[1].kind, Kind::Rename);
    EXPECT_EQ(events[1].path, events[0].path);
    EXPECT_EQ(events[1].to, target);
    EXPECT_EQ(events[2].kind, Kind::SyncFolder);
    EXPECT_EQ(events[2].path, folder);
    EXPECT_EQ(TIniFile(path()).ReadInteger("Okno", "Klucz25", -1), 25);

    events.clear();
    TIniFile(path()).WriteString("Plik", "Nazwa", "x");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].to, target);
    EXPECT_EQ(events[2].kind, Kind::SyncFolder);
    // Clears the observer, whose lambda holds a reference to this test's local events.
    setFileEventObserver({});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Orlik.ini")});
}

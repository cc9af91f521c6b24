/*
 * Tests where the program finds its settings file, the user's configuration folder, shipped files
 * and the folder for new lessons. Each test builds a temporary root holding either a portable
 * folder or an installed usr/bin beside usr/share/orlik, and points HOME into it. The program
 * folder and its writability are fixed through setProgramFolder and setProgramFolderWritable,
 * which TearDown resets along with the saved environment.
 */
#include "ProfileFile.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

void touch(const QString &path, const QByteArray &content = "x")
{
    // Creates any missing parent folders first, so a nested shipped path can be touched in one
    // call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A temporary root holding either a portable folder (<root>/Orlik) or an installed
// layout (<root>/usr/bin beside <root>/usr/share/orlik), and a user's home; HOME and
// XDG_CONFIG_HOME point into it for the test's length.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        useRoot(tmp.path());
    }
    // Starts afresh in another folder, for one case of a table.
    void useRoot(const QString &folder)
    {
        root = folder;
        home = root + QStringLiteral("/home");
        QDir().mkpath(home);
        qputenv("HOME", QFile::encodeName(home));
        qunsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override
    {
        setProgramFolder({});
        setProgramFolderWritable(std::nullopt);
        restore("HOME", savedHome);
        restore("XDG_CONFIG_HOME", savedConfig);
    }
    static void restore(const char *name, const QByteArray &value)
    {
        // A null value means the variable was absent at the start, so it is removed rather than
        // set to an empty string.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QString portable()
    {
        const QString f = root + QStringLiteral("/Orlik");
        QDir().mkpath(f);
        setProgramFolder(f);
        return f;
    }
    QString installed()
    {
        const QString f = root + QStringLiteral("/usr/bin");
        QDir().mkpath(f);
        QDir().mkpath(root + QStringLiteral("/usr/share/orlik"));
        setProgramFolder(f);
        return f;
    }
    QString shared(const QString &name) const { return root + QStringLiteral("/usr/share/orlik/") + name; }
    QString userConfig(const QString &name) const { return home + QStringLiteral("/.config/orlik/") + name; }

    // Captured when the fixture is built, before SetUp changes HOME.
    QByteArray savedHome = qgetenv("HOME");
    QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir tmp;
    QString root;
    QString home;
};

} // namespace

TEST_F(ProgramFolderTest, SettingsFileGoesBesideThePortableProgramElseToTheUsersConfiguration)
{
    struct Case {
        const char *name;
        bool installedLayout;
        bool writable;
        bool iniBeside;
        bool expectBeside;
    };
    // The settings file goes beside the program when the folder is portable and writable, or when
    // it already holds Orlik.ini. A writable installed layout still uses the user's configuration.
    const Case cases[] = {
        {"portable, writable", false, true, false, true},
        {"portable, read-only", false, false, false, false},
        {"portable, read-only, holds one", false, false, true, true},
        {"installed, writable (root, unpacked package)", true, true, false, false},
        {"installed, read-only", true, false, false, false},
        {"installed, holds one", true, false, true, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useRoot(tmp.filePath(QString::number(++n)));
        const QString folder = c.installedLayout ? installed() : portable();
        setProgramFolderWritable(c.writable);
        if (c.iniBeside)
            touch(folder + "/Orlik.ini", "[Plik]\r\n");

        const QString file = settingsFile(QStringLiteral("Orlik.ini"));
        EXPECT_EQ(file, c.expectBeside ? folder + "/Orlik.ini" : userConfig(QStringLiteral("Orlik.ini")));
        if (!c.expectBeside)
            EXPECT_TRUE(QFileInfo(QFileInfo(file).path()).isDir()) << "a later save needs the folder";
        // Only a writable portable folder takes user files, even when another folder already holds
        // a settings file.
        EXPECT_EQ(programFolderTakesUserFiles(), !c.installedLayout && c.writable);
    }
}

TEST_F(ProgramFolderTest, ConfigurationFolderFollowsXdgConfigHomeWhenAbsolute)
{
    const QString absolute = tmp.filePath(QStringLiteral("conf"));
    // An unset, empty or relative XDG_CONFIG_HOME falls back to ~/.config; only an absolute one is
    // used, with orlik appended.
    const struct {
        QByteArray value;
        QString expected;
    } cases[] = {
        {{}, home + "/.config/orlik"},
        {"", home + "/.config/orlik"},
        {"relative/conf", home + "/.config/orlik"},
        {QFile::encodeName(absolute), absolute + "/orlik"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.constData());
        if (c.value.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", c.value);
        EXPECT_EQ(userConfigFolder(), c.expected);
    }
}

TEST_F(ProgramFolderTest, FirstStartOfAnInstalledViewerNamesTheShippedSampleLesson)
{
    installed();
    setProgramFolderWritable(false);
    const QString lesson = shared(QStringLiteral("lekcja/angielski.db"));
    touch(lesson);

    // On first start of an installed, read-only program, the settings file is created in the
    // user's configuration, with Plik/Nazwa naming the shipped lesson by its full path.
    const QString file = settingsFile(QStringLiteral("Orlik.ini"), QStringLiteral("lekcja/angielski.db"));
    ASSERT_EQ(file, userConfig(QStringLiteral("Orlik.ini")));
    EXPECT_EQ(TIniFile(file).ReadString(QStringLiteral("Plik"), QStringLiteral("Nazwa"), {}), lesson);

    // Later starts keep the user's choice.
    TIniFile(file).WriteString(QStringLiteral("Plik"), QStringLiteral("Nazwa"), QStringLiteral("/inna.db"));
    // A second call with the same lesson must not overwrite the value the user saved.
    settingsFile(QStringLiteral("Orlik.ini"), QStringLiteral("lekcja/angielski.db"));
    EXPECT_EQ(TIniFile(file).ReadString(QStringLiteral("Plik"), QStringLiteral("Nazwa"), {}),
              QStringLiteral("/inna.db"));
}

TEST_F(ProgramFolderTest, NoFirstRunSettingsWithoutTheShippedLessonOrBesideAPortableProgram)
{
    installed();
    setProgramFolderWritable(false);
    // Without the shipped lesson, no settings file is created.
    EXPECT_FALSE(QFileInfo::exists(settingsFile(QStringLiteral("Orlik.ini"), QStringLiteral("lekcja/angielski.db"))));

    // The portable folder gets its first-run file when it is installed, not at start.
    touch(shared(QStringLiteral("lekcja/angielski.db")));
    const QString folder = portable();
    setProgramFolderWritable(true);
    EXPECT_EQ(settingsFile(QStringLiteral("Orlik.ini"), QStringLiteral("lekcja/angielski.db")), folder + "/Orlik.ini");
    // With a writable portable folder, settingsFile names the file beside the program but creates
    // neither it nor one in the user's configuration.
    EXPECT_FALSE(QFileInfo::exists(folder + "/Orlik.ini"));
    EXPECT_FALSE(QFileInfo::exists(userConfig(QStringLiteral("Orlik.ini"))));
}

TEST_F(ProgramFolderTest, ShippedFilesAreFoundBesideTheProgramFirstThenInSharedData)
{
    const QString folder = installed();
    const QString guide = QStringLiteral("Orlik.rtf");
    // The search looks beside the program first, then in shared data. When the file is in neither
    // place, the path beside the program is returned.
    EXPECT_EQ(shippedFile(guide), folder + "/Orlik.rtf") << "missing everywhere: named beside the program";
    touch(shared(guide));
    EXPECT_EQ(shippedFile(guide), shared(guide));
    touch(folder + "/Orlik.rtf");
    EXPECT_EQ(shippedFile(guide), folder + "/Orlik.rtf");
}

TEST_F(ProgramFolderTest, NewLessonFolderIsTheProgramsOwnOnlyWhenItTakesUserFiles)
{
    const QString folder = portable();
    setProgramFolderWritable(true);
    EXPECT_EQ(newFilesFolder(), folder);

    setProgramFolderWritable(false);
    // When the program folder does not take user files, new lessons go to ~/Documents if it
    // exists, otherwise to the home folder.
    EXPECT_EQ(newFilesFolder(), home) << "no documents folder yet";
    QDir().mkpath(home + "/Documents");
    EXPECT_EQ(newFilesFolder(), home + "/Documents");

    installed();
    setProgramFolderWritable(true);
    // An installed layout does not take user files, so even when writable it gives Documents.
    EXPECT_EQ(newFilesFolder(), home + "/Documents");
}

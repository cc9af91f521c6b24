// The programs' windows run from an installed layout (<root>/usr/bin beside
// <root>/usr/share/orlik), as an unpacked package lies, with HOME in a folder of
// the test's own: what they read from the shared data and where they write.
#include "../viewer/ViewerFixture.h"

#include "Edycja.h"
#include "ProfileFile.h"
#include "help.h"

#include <QAction>
#include <QTextEdit>

namespace {

// A small RTF guide written into the shared data folder; the help window must render it as the
// Polish sentence checked in GuidesAreReadFromTheSharedDataFolder.
const QByteArray kGuide = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                          "\\pard\\f0\\fs20 Wskaz\\'f3wki z katalogu danych.\\par}";

// Sets up the layout and the home folder; restores the environment afterwards.
class InstalledLayout {
public:
    // bin, share and home are declared before savedHome and savedConfig, so all five are
    // initialised in that order before this body runs. The old HOME and XDG_CONFIG_HOME are
    // therefore captured before the body overwrites them.
    explicit InstalledLayout(const QString &root)
        : bin(root + QStringLiteral("/usr/bin")), share(root + QStringLiteral("/usr/share/orlik")),
          home(root + QStringLiteral("/home"))
    {
        QDir().mkpath(bin);
        QDir().mkpath(share);
        QDir().mkpath(home);
        qputenv("HOME", QFile::encodeName(home));
        // With XDG_CONFIG_HOME gone, the settings path is expected under HOME alone, at
        // <home>/.config/orlik/Orlik.ini.
        qunsetenv("XDG_CONFIG_HOME");
        platform::setProgramFolder(bin);
    }
    ~InstalledLayout()
    {
        // Clears the program folder first, then puts HOME back, or unsets it if it was absent.
        // XDG_CONFIG_HOME needs restoring only if it had a value, since the constructor left it
        // unset.
        platform::setProgramFolder({});
        if (savedHome.isNull())
            qunsetenv("HOME");
        else
            qputenv("HOME", savedHome);
        if (!savedConfig.isNull())
            qputenv("XDG_CONFIG_HOME", savedConfig);
    }
    // Lets a test assert that nothing was written next to the executable.
    QStringList filesBesideTheProgram() const { return QDir(bin).entryList(QDir::Files); }

    const QString bin, share, home;

private:
    QByteArray savedHome = qgetenv("HOME");
    QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
};

class InstalledViewer : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        // Built after ViewerTest::SetUp because it needs the fixture's temporary dir for its root.
        layout = std::make_unique<InstalledLayout>(dir.path());
    }
    void TearDown() override
    {
        // The viewer is torn down first, so its windows close while the test's HOME and program
        // folder are still in force; only then is the environment restored.
        ViewerTest::TearDown();
        layout.reset();
    }
    std::unique_ptr<InstalledLayout> layout;
};

} // namespace

TEST_F(InstalledViewer, FirstStartOpensTheShippedLessonAndSettingsGoToTheUsersConfiguration)
{
    fixture::RawLesson l;
    l.records = {rec("001", "kot", "cat"), rec("002", "pies", "dog")};
    // The lesson is placed in the shared data folder only; start() is given no file and must still
    // open it there.
    QDir().mkpath(layout->share + "/lekcja");
    const QString lesson = layout->share + "/lekcja/angielski.db";
    fixture::writeLesson(bytes(lesson), l);

    start();
    EXPECT_EQ(FMain->Core().Buffer().lblBaza.toStdString(), lesson.toStdString());
    EXPECT_TRUE(FPliki->isVisible()) << "the list window shows once a lesson is open";

    // Hiding the windows is what saves the settings that are read back below.
    FMain->findChild<QAction *>(QStringLiteral("mnuUkryj_okna"))->trigger();
    const QString ini = layout->home + "/.config/orlik/Orlik.ini";
    platform::TIniFile saved(ini);
    EXPECT_EQ(saved.ReadString(QStringLiteral("Plik"), QStringLiteral("Nazwa"), {}).toStdString(),
              lesson.toStdString());
    EXPECT_EQ(saved.ReadString(QStringLiteral("Okno1"), QStringLiteral("Width"), {}).toStdString(),
              FMain->Layout().Okno(1).Szer.toStdString());
    // Joined with spaces, an empty string means the bin folder holds no file at all.
    EXPECT_EQ(layout->filesBesideTheProgram().join(' ').toStdString(), "");
    EXPECT_TRUE(dlg->messages.empty());
}

TEST(InstalledPrograms, GuidesAreReadFromTheSharedDataFolder)
{
    QTemporaryDir tmp;
    InstalledLayout layout(tmp.path());
    for (const QString name : {QStringLiteral("Orlik.rtf"), QStringLiteral("Czeladnik.rtf")}) {
        SCOPED_TRACE(name.toStdString());
        QFile f(layout.share + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kGuide);
        f.close();
        TFhelp w(name);
        w.show();
        EXPECT_EQ(w.RichEdit1->toPlainText().toStdString(), "Wskazówki z katalogu danych.");
    }
}

TEST(InstalledPrograms, NewLessonIsProposedInTheDocumentsFolder)
{
    QTemporaryDir tmp;
    InstalledLayout layout(tmp.path());
    ScopedScriptedDialogs d;
    struct Case {
        const char *name;
        bool documentsFolder;
        QString expected;
    } cases[] = {
        {"no documents folder yet", false, layout.home + '/'},
        {"documents folder", true, layout.home + "/Documents/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.documentsFolder)
            QDir().mkpath(layout.home + "/Documents");
        d->clear();
        // Cancel ends mnuNowaClick after it has asked for a file, so only the request's folder and
        // name are inspected.
        d->pushSaveCancel();
        TFEdycja w;
        w.show();
        w.mnuNowaClick();
        ASSERT_EQ(d->fileRequests.size(), 1u);
        EXPECT_EQ(d->fileRequests[0].dir.toStdString(), c.expected.toStdString());
        EXPECT_EQ(d->fileRequests[0].fileName, QStringLiteral("zerowa.db"));
    }
}

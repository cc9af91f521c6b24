// Fonts and colours of the presentation windows and panels, and the author message.
#include "ViewerFixture.h"

#include "Fonts.h"
#include "ProfileFile.h"

#include <QAction>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QRegularExpression>

using platform::TColor;

namespace {

// Describes one phrase window for the table-driven tests: a label for traces, the menu action that
// opens its font dialog, the number Layout().Okno takes, a getter for the live window, and the
// Orlik.ini section its font is saved under.
struct WindowCase {
    const char *what;
    const char *command;
    int number;
    // A getter rather than a stored pointer, because every start() after destroyViewerWindows()
    // makes new windows and the loops below read Form1 or Form2 afresh each time.
    TPhraseWindow *(*window)();
    const char *section;
};

const WindowCase windowCases[] = {
    {"window I", "mnuFonty_okna1", 1, []() -> TPhraseWindow * { return Form1; },
     "Font1"},
    {"window II", "mnuFonty_okna2", 2, []() -> TPhraseWindow * { return Form2; },
     "Font2"},
};

} // namespace

TEST_F(ViewerTest, FontCommandsChooseTheColourTooAndItIsSavedAndRestored)
{
    for (const WindowCase &c : windowCases) {
        SCOPED_TRACE(c.what);
        start();
        const TColor designed = FMain->Layout().Okno(c.number).Look.FontColor;
        QFont serif(QStringLiteral("DejaVu Serif"), 18);
        dlg->pushFont(serif);
        dlg->pushColor(QColor(255, 0, 0));
        ViewerTest::act(c.command)->trigger();
        // Choosing a font leads straight into one colour request, and that dialog opens on the
        // designed colour read before anything changed.
        ASSERT_EQ(dlg->colorRequests.size(), 1u) << "the colour is offered after the font";
        EXPECT_EQ(dlg->colorRequests[0], platform::toQColor(designed));
        // The red QColor(255, 0, 0) is stored as 0x0000FF, so red sits in the lowest byte of a
        // TColor. Both the layout and the live label must hold it.
        EXPECT_EQ(FMain->Layout().Okno(c.number).Look.FontColor, 0x0000FF);
        EXPECT_EQ(c.window()->LabelFontColor(), 0x0000FF);
        EXPECT_EQ(c.window()->LabelFont().family(), serif.family());

        // A cancelled colour keeps the colour; the font chosen before it still counts.
        dlg->pushFont(QFont(QStringLiteral("DejaVu Sans"), 22));
        dlg->pushColorCancel();
        ViewerTest::act(c.command)->trigger();
        EXPECT_EQ(FMain->Layout().Okno(c.number).Look.FontColor, 0x0000FF);
        EXPECT_EQ(c.window()->LabelFont().pointSize(), 22);

        // The hide-windows command is what writes Orlik.ini; any write failure would show as a
        // message, so there must be none.
        act("mnuUkryj_okna")->trigger();
        ASSERT_TRUE(dlg->messages.empty()) << dlg->lastText().toStdString();
        platform::TIniFile ini(path(QStringLiteral("Orlik.ini")));
        // The default of -1 makes a missing key fail rather than match by chance.
        EXPECT_EQ(ini.ReadInteger(QString::fromUtf8(c.section), QStringLiteral("FontColor"), -1), 0x0000FF);

        destroyViewerWindows();
        start();
        EXPECT_EQ(FMain->Layout().Okno(c.number).Look.FontColor, 0x0000FF);
        // Point size 22 comes from the second, colour-cancelled choice, so a font picked before a
        // cancelled colour survives the save and the restart.
        EXPECT_EQ(FMain->Layout().Okno(c.number).Look.Font.pointSize(), 22);
        destroyViewerWindows();
        QFile::remove(path(QStringLiteral("Orlik.ini")));
        // Clearing the queued answers and recorded requests keeps the next case's count of colour
        // requests at exactly its own.
        dlg->clear();
    }
}

TEST_F(ViewerTest, FontDialogOpensOnTheFontInUseAndOkUnchangedStoresItAsItWas)
{
    struct Case {
        const char *what;
        QString ini;   // settings read at start
        const WindowCase &window;
        int points;
        bool bold, italic;
        const char *storedName;
        int storedStyle;
    };
    // With no settings file the designed bold font is offered: 14 points in window I, 12 in window
    // II. FontStyle values read here are 1 for bold, 2 for italic and 3 for both.
    const Case cases[] = {
        {"designed MS Sans Serif bold", QString(), windowCases[0], 14, true, false, "MS Sans Serif", 1},
        {"designed MS Sans Serif bold", QString(), windowCases[1], 12, true, false, "MS Sans Serif", 1},
        {"Arial italic from the settings file",
         QStringLiteral("[Font2]\nFontName=Arial\nFontSize=12\nFontStyle=2\n"), windowCases[1], 12,
         false, true, "Arial", 2},
        {"Times New Roman bold italic from the settings file",
         QStringLiteral("[Font1]\nFontName=Times New Roman\nFontSize=20\nFontStyle=3\n"),
         windowCases[0], 20, true, true, "Times New Roman", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + c.window.what);
        if (!c.ini.isEmpty())
            writeIni(c.ini);
        start();
        // First look at what the dialog opens on, then answer OK without a change.
        dlg->pushFontCancel();
        ViewerTest::act(c.window.command)->trigger();
        ASSERT_EQ(dlg->fontRequests.size(), 1u);
        const QFont offered = dlg->fontRequests[0];
        EXPECT_TRUE(QFontDatabase::families().contains(offered.family()))
            << offered.family().toStdString() << " is not an installed family";
        EXPECT_EQ(offered.family(), platform::installedFamily(QString::fromUtf8(c.storedName)));
        EXPECT_EQ(offered.pointSize(), c.points);
        EXPECT_EQ(offered.bold(), c.bold);
        EXPECT_EQ(offered.italic(), c.italic);

        dlg->pushFont(offered);
        dlg->pushColorCancel();
        ViewerTest::act(c.window.command)->trigger();
        act("mnuUkryj_okna")->trigger();
        platform::TIniFile ini(path(QStringLiteral("Orlik.ini")));
        const QString section = QString::fromUtf8(c.window.section);
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("FontName"), {}).toStdString(), c.storedName);
        EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("FontStyle"), -1), c.storedStyle);
        EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("FontSize"), -1), c.points);
        destroyViewerWindows();
        QFile::remove(path(QStringLiteral("Orlik.ini")));
        dlg->clear();
    }
}

TEST_F(ViewerTest, BottomPanelFontColourColoursItsCaptionsOnly)
{
    start();
    FMain->BitAutoraClick();
    const QColor yellow(255, 255, 0);
    dlg->pushColor(yellow);
    act("mnuLitery")->trigger();
    int captions = 0;
    for (QWidget *panel : {static_cast<QWidget *>(ui<QFrame>(FMain, "pnlDolny")), static_cast<QWidget *>(ui<QFrame>(FMain, "pnlAutor"))}) {
        for (QWidget *w : panel->findChildren<QWidget *>()) {
            SCOPED_TRACE(w->metaObject()->className());
            // Only labels and check boxes count as captions. Every other child must hold yellow in
            // none of its palette roles.
            const bool caption = qobject_cast<QLabel *>(w) || qobject_cast<QCheckBox *>(w);
            if (caption) {
                ++captions;
                EXPECT_EQ(w->palette().color(QPalette::WindowText), yellow);
                continue;
            }
            // Spin box arrows, the volume bar, the buttons and the password field.
            for (int role = 0; role < QPalette::NColorRoles; ++role)
                EXPECT_NE(w->palette().color(QPalette::ColorRole(role)), yellow)
                    << w->objectName().toStdString() << " role " << role;
        }
    }
    // A lower bound, so that finding no captions at all cannot pass.
    EXPECT_GE(captions, 11);
}

TEST_F(ViewerTest, AuthorMessageNamesOnlyTheProgramItsVersionAndItsGuide)
{
    start();
    act("mnuAutor")->trigger();
    ASSERT_EQ(dlg->messages.size(), 1u);
    const QString text = dlg->messages[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Orlik wer. 1.0"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Orlik.rtf")));
    // The guide Orlik.rtf is named together with the program's folder, written with native
    // separators.
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(dir.path())));
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("://|www\\.|\\.(pl|com|org|net)\\b"))))
        << "no web address: " << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Autor programu:"))) << "no invented author";
}

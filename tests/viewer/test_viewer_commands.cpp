// Find, help, window commands, password field, volume and shortcuts.
#include "ViewerFixture.h"

#include "DurableFile.h"

#include "asfind.h"
#include "help.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QTest>

class ViewerCommandTest : public ViewerTest {
protected:
    // Record 001 holds "Ala ma kota", record 002 only "ala", and record 003 holds "Kot" first and
    // "Ala" second, so case, word and column choices each change which row is found.
    void openWords()
    {
        start();
        fixture::RawLesson l;
        l.records = {rec("001", "Ala ma kota", "x"), rec("002", "ala", "y"),
                     rec("003", "Kot", "Ala")};
        openLesson(l);
    }

    // Answers the next find dialog.
    void answerFind(const QString &text, bool caseSensitive, bool wholeWords, bool byColumns)
    {
        // Fills in and accepts only a find dialog and rejects any other modal. byColumns selects
        // the second radio item, otherwise the first.
        platform::setModalHook([=](QDialog *d) {
            auto *f = dynamic_cast<Tfinddlg *>(d);
            if (!f)
                return int(QDialog::Rejected);
            f->Search->setText(text);
            f->chkLitery->setChecked(caseSensitive);
            f->chkSlowa->setChecked(wholeWords);
            f->RadioGroup1Items[byColumns ? 1 : 0]->setChecked(true);
            return int(QDialog::Accepted);
        });
    }
};

TEST_F(ViewerCommandTest, FindChoicesChooseTheMatchingRecord)
{
    struct Case {
        const char *text;
        bool caseSensitive, wholeWords, byColumns;
        const char *row;   // expected lblRekord, or nullptr for no match
    };
    // Outcomes by case: "ALA" ignoring case finds row 1, "ala" matched by case skips "Ala ma kota"
    // and finds row 2, "Kot" matched by case and word finds row 3, the column search for "Ala"
    // finds row 3, and "zebra" finds nothing.
    const Case cases[] = {
        {"ALA", false, false, false, "1"},
        {"ala", true, false, false, "2"},
        {"ala", false, true, false, "2"},
        {"Kot", true, true, false, "3"},
        {"Ala", true, true, true, "3"},
        {"zebra", false, false, false, nullptr},
    };
    openWords();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        dlg->clear();
        grid()->setCol(2);   // start on the key column, which never matches
        grid()->setRow(1);
        // lblRekord and the spin box are set to values a found row must overwrite. The spin box
        // going back to 4 shows the row was chosen as a click would choose it.
        buf().lblRekord = QStringLiteral("00");
        ui<QSpinBox>(FMain, "SpinEdit1")->setValue(9);
        answerFind(QString::fromUtf8(c.text), c.caseSensitive, c.wholeWords, c.byColumns);
        act("mnuFind")->trigger();
        if (c.row) {
            EXPECT_TRUE(dlg->messages.empty()) << dlg->lastText().toStdString();
            EXPECT_EQ(buf().lblRekord, QString::fromLatin1(c.row));
            EXPECT_EQ(buf().edID, QString::fromLatin1(c.row));
            EXPECT_EQ(ui<QSpinBox>(FMain, "SpinEdit1")->value(), 4) << "the found row is chosen by a click";
            EXPECT_TRUE(act("mnuFind_Nast")->isEnabled());
            EXPECT_FALSE(FObraz->isVisible()) << "found, not shown";
        } else {
            // On no match exactly one message appears, naming the text searched for, and "find
            // next" in the main menu is switched off.
            ASSERT_EQ(dlg->messages.size(), 1u);
            EXPECT_TRUE(dlg->messages[0].text.contains(QStringLiteral("zebra")));
            EXPECT_FALSE(act("mnuFind_Nast")->isEnabled());
        }
    }
}

TEST_F(ViewerCommandTest, FindNextWalksToTheEnd)
{
    openWords();
    // "ala" ignoring case and position is expected in every row in turn, row 3 through its second
    // phrase. The fourth ask gets the "not found" message and disables only the main menu item.
    answerFind(QStringLiteral("ala"), false, false, false);
    act("pupFind")->trigger();
    EXPECT_EQ(buf().lblRekord, "1");
    act("mnuFind_Nast")->trigger();
    EXPECT_EQ(buf().lblRekord, "2");
    act("mnuFind_Nast")->trigger();
    EXPECT_EQ(buf().lblRekord, "3");
    EXPECT_TRUE(dlg->messages.empty());
    act("mnuFind_Nast")->trigger();
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(dlg->messages[0].text, QStringLiteral("Takiej frazy już nie znalazłem"));
    EXPECT_FALSE(act("mnuFind_Nast")->isEnabled());
    EXPECT_TRUE(act("pupFind_Nast")->isEnabled()) << "the pop-up item stays enabled";
}

TEST_F(ViewerCommandTest, FindBringsBackAHiddenList)
{
    openWords();
    FPliki->hide();
    answerFind(QStringLiteral("Kot"), true, true, false);
    act("mnuFind")->trigger();
    EXPECT_TRUE(dlg->messages.empty()) << dlg->lastText().toStdString();
    EXPECT_TRUE(FPliki->isVisible());
    EXPECT_EQ(buf().lblRekord, "3");
    // Column 3 of the grid holds the first phrase, so row 3 there is record 003's "Kot".
    EXPECT_EQ(grid()->Cells(3, 3), "Kot");
}

TEST_F(ViewerCommandTest, HelpShowsTheFileOrTheNotice)
{
    // While Orlik.rtf is absent, the help text names that file. Once the file is written, its RTF
    // with code-page escapes must read as the expected Polish text and raise no message.
    start();
    QString shown;
    platform::setModalHook([&shown](QDialog *d) {
        if (auto *h = dynamic_cast<TFhelp *>(d)) {
            h->FormShow();
            shown = h->RichEdit1->toPlainText();
        }
        return int(QDialog::Accepted);
    });
    act("mnuFAQ")->trigger();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.contains(QStringLiteral("Orlik.rtf"))) << shown.toStdString();

    ASSERT_TRUE(writeFileBytes(path(QStringLiteral("Orlik.rtf")),
                               QByteArray("{\\rtf1\\ansi\\ansicpg1250 Jak ogl\\'b9da\\'e6 lekcje\\par}")));
    shown.clear();
    act("mnuFAQ")->trigger();
    EXPECT_EQ(shown.trimmed(), QStringLiteral("Jak oglądać lekcje"));
    EXPECT_TRUE(dlg->messages.empty());
}

TEST_F(ViewerCommandTest, ListToggleNeedsTextInTheCurrentCell)
{
    openWords();
    ASSERT_TRUE(FPliki->isVisible());
    // The list toggles only while the current grid cell has text. Column 3, the first phrase, has
    // text. Showing the list again reloads it, with the header in row 0.
    act("mnuNastepny")->trigger();   // the current cell is now the empty sound column
    act("mnuUkryj1")->trigger();
    EXPECT_TRUE(FPliki->isVisible());
    grid()->setCol(3);
    act("mnuUkryj1")->trigger();
    EXPECT_FALSE(FPliki->isVisible());
    grid()->setCol(3);
    act("mnuUkryj1")->trigger();
    EXPECT_TRUE(FPliki->isVisible());
    EXPECT_EQ(grid()->Cells(3, 1), "Ala ma kota") << "the list is loaded again";
    EXPECT_EQ(grid()->Cells(3, 0), "   Fraza pierwsza");
}

TEST_F(ViewerCommandTest, ArrangeWindowsOnlyWithBothPhrases)
{
    start();
    fixture::RawLesson l;
    l.records = {rec("001", "Ala", ""), rec("002", "Kot", "Pies")};
    openLesson(l);
    act("mnuNastepny")->trigger();
    clock->advance(100000);
    FObraz->hide();
    act("mnuUstaw_okna")->trigger();
    EXPECT_FALSE(FObraz->isVisible());
    EXPECT_FALSE(Form1->isVisible());
    act("mnuNastepny")->trigger();
    clock->advance(100000);
    FObraz->hide();
    act("mnuUstaw_okna")->trigger();
    EXPECT_TRUE(FObraz->isVisible());
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_EQ(Form1->geometry(), QRect(10, 632, 630, 122));

    // Without a title bar a phrase window moves when dragged and sizes by its edge.
    auto drag = [](QWidget *w, QPoint from, QPoint by) {
        const QPoint g = w->mapToGlobal(from);
        QMouseEvent press(QEvent::MouseButtonPress, from, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent move(QEvent::MouseMove, from + by, g + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, from + by, g + by, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    };
    drag(ui<QLabel>(Form1, "lblNapis1"), ui<QLabel>(Form1, "lblNapis1")->rect().center(), QPoint(30, 40));
    EXPECT_EQ(Form1->geometry(), QRect(40, 672, 630, 122));
    drag(Form1, QPoint(Form1->width() - 2, Form1->height() - 2), QPoint(20, 10));
    EXPECT_EQ(Form1->geometry(), QRect(40, 672, 650, 132));

    Form2->move(50, 60);
    FObraz->move(70, 80);
    // Hiding the windows stores their positions as text in the layout and in Orlik.ini. Spaces are
    // stripped from the ini text so "Left=50" matches however the line is spaced.
    act("mnuUkryj_okna")->trigger();
    EXPECT_FALSE(FObraz->isVisible());
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(layout().Okno(2).Lewa, "50");
    EXPECT_EQ(layout().Okno(2).Top, "60");
    EXPECT_EQ(layout().lblLewoObraz, "70");
    EXPECT_EQ(layout().Okno(1).Lewa, "40");
    EXPECT_EQ(layout().Okno(1).Szer, "650");
    EXPECT_TRUE(readIni().remove(QLatin1Char(' ')).contains(QStringLiteral("Left=50")));
}

TEST_F(ViewerCommandTest, ColourCommandsChangeLayoutAndLabels)
{
    start();
    // Red (255,0,0) is stored as 0x0000FF and green (0,128,0) as 0x008000, so the stored number
    // carries red in its low byte, while the palettes get the QColor itself. A cancelled choice
    // leaves the screen at clBackground.
    dlg->pushColor(QColor(255, 0, 0));
    act("mnuKolor_okna1")->trigger();
    EXPECT_EQ(layout().Okno(1).Look.Color, 0x0000FF);
    EXPECT_EQ(Form1->LabelColor(), 0x0000FF);
    EXPECT_EQ(ui<QLabel>(Form1, "lblNapis1")->palette().color(QPalette::Window), QColor(255, 0, 0));
    dlg->pushColorCancel();
    act("mnuKolor_Ekranu")->trigger();
    EXPECT_EQ(FMain->Color(), platform::clBackground);
    dlg->pushColor(QColor(0, 128, 0));
    act("mnuKolor_Ekranu")->trigger();
    EXPECT_EQ(FMain->Color(), 0x008000);
    EXPECT_EQ(ui<QFrame>(FMain, "pnlDolny")->palette().color(QPalette::Window), QColor(0, 128, 0));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(30);
    dlg->pushFont(f);
    act("mnuFonty_okna1")->trigger();
    EXPECT_EQ(Form1->LabelFont().pointSize(), 30);
    EXPECT_EQ(layout().Okno(1).Look.Font.pointSize(), 30);
}

TEST_F(ViewerCommandTest, PanelPasswordVolumeAndAuthor)
{
    start();
    ui<QToolButton>(FMain, "BitAutora")->click();
    EXPECT_FALSE(ui<QFrame>(FMain, "pnlAutor")->isHidden());
    ui<QToolButton>(FMain, "BitAutora")->click();
    EXPECT_TRUE(ui<QFrame>(FMain, "pnlAutor")->isHidden());

    ui<QCheckBox>(FMain, "CheckHaslo")->click();
    EXPECT_EQ(ui<QLineEdit>(FMain, "edHaslo")->echoMode(), QLineEdit::Password);
    ui<QCheckBox>(FMain, "CheckHaslo")->click();
    EXPECT_EQ(ui<QLineEdit>(FMain, "edHaslo")->echoMode(), QLineEdit::Normal);

    // Each setValue gives exactly one volume call carrying the bar's value in both halves of the
    // pair: 0 and then 65535.
    ui<QScrollBar>(FMain, "SB1")->setValue(0);
    ui<QScrollBar>(FMain, "SB1")->setValue(65535);
    ASSERT_EQ(vol->calls.size(), 2u);
    EXPECT_EQ(vol->calls[0].first, 0);
    EXPECT_EQ(vol->calls[0].second, 0);
    EXPECT_EQ(vol->calls[1].first, 65535);
    EXPECT_EQ(vol->calls[1].second, 65535);

    act("mnuAutor")->trigger();
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(dlg->messages[0].kind, platform::MsgKind::Information);
}

TEST_F(ViewerCommandTest, ShortcutsWorkInMainAndPhraseWindows)
{
    openWords();
    FMain->activateWindow();
    QApplication::setActiveWindow(FMain);
    QTest::keyClick(FMain, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(buf().lblRekord, "1");
    ASSERT_TRUE(Form1->isVisible());
    QApplication::setActiveWindow(Form1);
    QTest::keyClick(Form1, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(buf().lblRekord, "2");
    QApplication::setActiveWindow(FPliki);
    QTest::keyClick(grid(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(buf().lblRekord, "1");
    // Keys of the main menu alone reach it from the other windows as well.
    ASSERT_TRUE(Form1->isVisible());
    QApplication::setActiveWindow(Form1);
    QTest::keyClick(Form1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_FALSE(FObraz->isVisible());
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Orlik.ini"))));
    grid()->setCol(3);
    QApplication::setActiveWindow(FPliki);
    QTest::keyClick(grid(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_FALSE(FPliki->isVisible());
    // The command keys win over the editing keys of the panel's fields.
    QApplication::setActiveWindow(FMain);
    ui<QSpinBox>(FMain, "SpinEdit1")->setFocus();
    // Even with the spin box focused, Ctrl+A starts Timer11 and F10 stops it, and neither raises a
    // message.
    QTest::keyClick(ui<QSpinBox>(FMain, "SpinEdit1"), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(core().Timer11().Enabled());
    QTest::keyClick(ui<QSpinBox>(FMain, "SpinEdit1"), Qt::Key_F10);
    EXPECT_FALSE(core().Timer11().Enabled());
    EXPECT_TRUE(dlg->messages.empty()) << dlg->lastText().toStdString();
}

TEST_F(ViewerCommandTest, RightClickOpensTheSharedPopupEverywhere)
{
    openWords();
    for (QWidget *w : {static_cast<QWidget *>(FMain), static_cast<QWidget *>(FPliki),
                       static_cast<QWidget *>(FObraz), static_cast<QWidget *>(Form1),
                       static_cast<QWidget *>(Form2)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        // The same right click at (5,5) is sent to each of the five windows, and every one must
        // open the single PopupMenu1 owned by the main window.
        QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(w, &ev);
        EXPECT_TRUE(ui<QMenu>(FMain, "PopupMenu1")->isVisible());
        ui<QMenu>(FMain, "PopupMenu1")->hide();
    }
    EXPECT_EQ(ui<QMenu>(FMain, "PopupMenu1")->actions().size(), 14);
    EXPECT_TRUE(Form1->actions().contains(act("pupNastepny")));
    EXPECT_TRUE(FMain->actions().contains(act("pupNastepny"))) << "the main window shows the pop-up too";
}

TEST_F(ViewerCommandTest, ExitClosesEveryWindow)
{
    openWords();
    act("mnuKoniec")->trigger();
    EXPECT_EQ(FPliki, nullptr);
    EXPECT_EQ(FObraz, nullptr);
    EXPECT_EQ(Form1, nullptr);
    EXPECT_FALSE(FMain->isVisible());
}

// The pop-up's F3 stays enabled when the main menu's "Znajdź następny" is not, and
// every window showing the pop-up takes its keys.
TEST_F(ViewerCommandTest, PopupFindNextKeyWorksInEveryWindowAfterAFailedSearch)
{
    openWords();
    act("mnuNastepny")->trigger();   // the picture and window I are on screen
    answerFind(QStringLiteral("zebra"), false, false, false);
    act("mnuFind")->trigger();
    ASSERT_EQ(dlg->messages.size(), 1u);
    ASSERT_FALSE(act("mnuFind_Nast")->isEnabled());
    for (QWidget *w : {static_cast<QWidget *>(FMain), static_cast<QWidget *>(FPliki),
                       static_cast<QWidget *>(FObraz), static_cast<QWidget *>(Form1)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        ASSERT_TRUE(w->isVisible());
        dlg->clear();
        QApplication::setActiveWindow(w);
        QTest::keyClick(w, Qt::Key_F3);
        ASSERT_EQ(dlg->messages.size(), 1u) << "find next ran once";
        EXPECT_EQ(dlg->messages[0].text, QStringLiteral("Takiej frazy już nie znalazłem"));
    }
}

// "Zapisz i ukryj okna programu" writes Orlik.ini once, whole, synced, with its folder
// synced after the rename: a cut or a kill never leaves a file with some keys.
TEST_F(ViewerCommandTest, SavingSettingsReplacesTheFileOnceDurably)
{
    using Kind = platform::FileEvent::Kind;
    start();
    std::vector<platform::FileEvent> events;
    // Every file event during the save is collected, and the observer is removed right after so
    // later saves are not recorded.
    platform::setFileEventObserver([&](const platform::FileEvent &e) { events.push_back(e); });
    act("mnuUkryj_okna")->trigger();
    platform::setFileEventObserver({});
    const std::string ini = QFile::encodeName(path(QStringLiteral("Orlik.ini"))).toStdString();
    // Exactly three events, in this order: sync of a file, rename of that same file onto
    // Orlik.ini, then sync of the folder.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, Kind::SyncFile);
    EXPECT_EQ(events[1].kind, Kind::Rename);
    EXPECT_EQ(events[1].path, events[0].path);
    EXPECT_EQ(events[1].to, ini);
    EXPECT_EQ(events[2].kind, Kind::SyncFolder);
    // Spaces are removed so each section and key is found whatever spacing the writer uses around
    // "=".
    const QString saved = readIni().remove(QLatin1Char(' '));
    for (const char *key : {"[Obraz]", "[Okno1]", "[Font1]", "[Okno2]", "[Font2]", "[Plansza]",
                            "Nazwa=", "Repetuj=", "Od_Tylu=", "Spin="})
        EXPECT_TRUE(saved.contains(QLatin1String(key))) << key;
}

// Orlik heard by a screen reader and driven by the keyboard alone: every control named,
// the list a table, the phrases said without taking the keyboard, strong colours on
// demand and a frame where the focus is.
#include "ViewerFixture.h"

#include "Access.h"
#include "AccessWalk.h"
#include "Main.h"
#include "Obraz.h"
#include "Pliki.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QDialog>
#include <QTest>
#include <map>

namespace {

// Events that assistive technology would hear, recorded while the test listens.
struct Heard {
    QAccessible::Event type;
    QObject *object;
    int child;
};
std::vector<Heard> *g_heard = nullptr;
void recordEvent(QAccessibleEvent *e)
{
    if (g_heard)
        g_heard->push_back({e->type(), e->object(), e->child()});
}

class ViewerAccessTest : public ViewerTest {
protected:
    std::vector<Heard> heard;

    void SetUp() override
    {
        ViewerTest::SetUp();
        g_heard = &heard;
        platform::setAccessRecorder(recordEvent);
    }
    void TearDown() override
    {
        platform::setAccessRecorder({});
        g_heard = nullptr;
        ViewerTest::TearDown();
    }

    void openSample()
    {
        fixture::RawLesson l;
        l.records = {rec("001", "To jest kot.", "This is a cat."), rec("002", "To jest pies.", "This is a dog."),
                     rec("003", "To jest dom.", "This is a house.")};
        start();
        openLesson(l);
    }

    bool heardAlertOn(QObject *o) const
    {
        for (const Heard &h : heard)
            if (h.type == QAccessible::Alert && h.object == o)
                return true;
        return false;
    }

    QLabel *napis(int window) const
    {
        return window == 1 ? Form1->findChild<QLabel *>(QStringLiteral("lblNapis1"))
                           : Form2->findChild<QLabel *>(QStringLiteral("lblNapis2"));
    }

    void activate(QWidget *w)
    {
        w->activateWindow();
        QApplication::setActiveWindow(w);
    }
};

} // namespace

// Every focusable control of every window has a name a listener can use; the table
// gives the names expected.
TEST_F(ViewerAccessTest, EveryFocusableControlHasItsName)
{
    openSample();
    act("mnuNastepny")->trigger();   // the picture and the phrase windows on screen
    ui<QToolButton>(FMain, "BitAutora")->click();   // the lesson-data panel too
    ASSERT_TRUE(FObraz->isVisible() && Form1->isVisible());

    const std::map<QString, QString> expected = {
        {"BitAutora", "Pokazuje/ukrywa panel danych"},
        {"BitPierwszy", "Pokaz pierwszego rekordu"},
        {"BitPoprzedni", "Pokaz poprzedniego obrazu"},
        {"BitKolejny", "Pokaz następnego obrazy"},
        {"BitOstatni", "Pokaz ostatniego rekordu"},
        {"BitAuto", "Uruchamia automatyczny pokaz"},
        {"BitStop", "Zatrzymuje automatyczny pokaz"},
        {"SpinEdit1", "Czas pokazu"},
        {"CheckRepetuj", "Powtarzaj"},
        {"CheckTyl", "Zmiana kolejności"},
        {"SB1", "Siła głosu"},
        {"edHaslo", "Obowiązujące hasło"},
        {"CheckHaslo", "Ukryj hasło"},
        {"G1", "Lista rekordów"},
        {"ScrollBox", "Obraz"},
    };
    int checked = 0;
    for (QWidget *w : {static_cast<QWidget *>(FMain), static_cast<QWidget *>(FPliki),
                       static_cast<QWidget *>(FObraz), static_cast<QWidget *>(Form1),
                       static_cast<QWidget *>(Form2)}) {
        const auto nameless = axs::namelessControls(w);
        EXPECT_TRUE(nameless.empty()) << w->objectName().toStdString() << " has nameless controls:\n"
                                      << axs::describe(nameless);
        for (const axs::Control &c : axs::focusableControls(w)) {
            const auto it = expected.find(c.object);
            if (it == expected.end())
                continue;
            ++checked;
            EXPECT_EQ(c.name, it->second) << c.object.toStdString();
        }
    }
    EXPECT_EQ(checked, int(expected.size())) << "a control was not reachable";
}

// No internal object name is heard: the "&Edycja" menu's leftover hint stays a hint,
// but assistive technology gets a description of its own.
TEST_F(ViewerAccessTest, NoInternalNameIsHeard)
{
    start();
    EXPECT_EQ(ui<QMenu>(FMain, "mnuEdycja")->toolTip(), QStringLiteral("mnuAutoPokaz"));
    EXPECT_TRUE(axs::internalNames(FMain).isEmpty()) << axs::internalNames(FMain).join(u'\n').toStdString();
    EXPECT_TRUE(axs::internalNames(ui<QMenu>(FMain, "PopupMenu1")).isEmpty());
}

// The picture is heard as the record's first phrase, or "brak obrazu" without one,
// whichever phrase the windows show first.
TEST_F(ViewerAccessTest, ThePictureIsNamedByPhraseOne)
{
    openSample();
    EXPECT_EQ(FObraz->PictureText(), QStringLiteral("brak obrazu"));
    act("mnuNastepny")->trigger();
    EXPECT_EQ(FObraz->PictureText(), QStringLiteral("To jest kot."));
    EXPECT_TRUE(heardAlertOn(FObraz->findChild<QLabel *>(QStringLiteral("Image11"))));
    ui<QCheckBox>(FMain, "CheckTyl")->setChecked(true);
    act("mnuNastepny")->trigger();
    EXPECT_EQ(FObraz->PictureText(), QStringLiteral("To jest pies."));
    QAccessibleInterface *pic =
        QAccessible::queryAccessibleInterface(FObraz->findChild<QLabel *>(QStringLiteral("Image11")));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->text(QAccessible::Name), QStringLiteral("To jest pies."));
}

// A phrase window appears in front, says its phrase, and leaves the keyboard where
// it was: a key pressed while it shows still reaches the main window's field. (The
// offscreen platform activates every window it shows; the window asks not to be.)
TEST_F(ViewerAccessTest, PhraseWindowsSpeakWithoutTakingTheKeyboard)
{
    openSample();
    activate(FMain);
    auto *spin = ui<QSpinBox>(FMain, "SpinEdit1");
    spin->setFocus();
    ASSERT_TRUE(spin->hasFocus());
    act("mnuNastepny")->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Form1->isVisible());
    EXPECT_TRUE(Form1->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(FObraz->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(FMain->focusWidget(), spin);
    EXPECT_EQ(napis(1)->text(), QStringLiteral("To jest kot."));
    EXPECT_TRUE(heardAlertOn(napis(1)));
    QAccessibleInterface *said = QAccessible::queryAccessibleInterface(napis(1));
    EXPECT_EQ(said->text(QAccessible::Name), QStringLiteral("To jest kot."));

    clock->advance(core().Timer22().Interval());
    ASSERT_TRUE(Form2->isVisible());
    EXPECT_EQ(napis(2)->text(), QStringLiteral("This is a cat."));
    EXPECT_TRUE(heardAlertOn(napis(2)));
    EXPECT_EQ(FMain->focusWidget(), spin);
}

// Enter on the list shows the chosen record, as a double click does.
TEST_F(ViewerAccessTest, EnterOnTheListShowsTheRecord)
{
    openSample();
    activate(FPliki);
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_Down);   // from row 1 to row 2: chosen, not shown
    EXPECT_EQ(buf().lblRekord, "2");
    EXPECT_FALSE(Form1->isVisible());
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_EQ(buf().Memo1(), QStringLiteral("To jest pies."));
    EXPECT_TRUE(Form1->isVisible());
    QTest::keyClick(grid(), Qt::Key_Up);
    QTest::keyClick(grid(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(buf().Memo1(), QStringLiteral("To jest kot."));
}

// F6 brings the record list forward with the keyboard in it, from the main window or a
// phrase window, and F6 in the list goes back to where it came from; a find that lands
// in the list makes the list the active window, so the keys and the reader follow.
TEST_F(ViewerAccessTest, F6GoesToTheListAndBack)
{
    openSample();
    QAction *lista = FMain->findChild<QAction *>(QStringLiteral("mnuLista"));
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->shortcut(), QKeySequence(Qt::Key_F6));
    FPliki->hide();
    for (QWidget *from : std::initializer_list<QWidget *>{FMain, Form1}) {
        SCOPED_TRACE(from->objectName().toStdString());
        from->show();
        activate(from);
        QTest::keyClick(from, Qt::Key_F6);
        QCoreApplication::processEvents();
        EXPECT_TRUE(FPliki->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), FPliki);
        EXPECT_EQ(QApplication::focusWidget(), grid());
        QTest::keyClick(grid(), Qt::Key_F6);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), from);
    }

    activate(FMain);
    platform::setModalHook([](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("Search"))->setText(QStringLiteral("dom"));
        return int(QDialog::Accepted);
    });
    FMain->findChild<QAction *>(QStringLiteral("mnuFind"))->trigger();
    platform::setModalHook({});
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), FPliki);
    EXPECT_EQ(QApplication::focusWidget(), grid());
}

// The volume bar takes the focus; Right and Up make it louder by its small step,
// Left and Down quieter, the page keys by a tenth, and each move sets the volume.
TEST_F(ViewerAccessTest, TheVolumeBarTakesTheKeyboard)
{
    start();
    activate(FMain);
    auto *sb = ui<QScrollBar>(FMain, "SB1");
    EXPECT_NE(sb->focusPolicy() & Qt::TabFocus, 0);
    sb->setFocus();
    ASSERT_TRUE(sb->hasFocus());
    const int start = sb->value();
    QTest::keyClick(sb, Qt::Key_Right);
    EXPECT_EQ(sb->value(), start + 10);
    QTest::keyClick(sb, Qt::Key_Left);
    QTest::keyClick(sb, Qt::Key_Left);
    EXPECT_EQ(sb->value(), start - 10);
    QTest::keyClick(sb, Qt::Key_Up);
    EXPECT_EQ(sb->value(), start);
    QTest::keyClick(sb, Qt::Key_PageUp);
    EXPECT_EQ(sb->value(), start + 6553);
    EXPECT_EQ(vol->calls.back().first, start + 6553);
    QTest::keyClick(sb, Qt::Key_PageDown);
    QTest::keyClick(sb, Qt::Key_Down);
    EXPECT_EQ(sb->value(), start - 10);
    QTest::keyClick(sb, Qt::Key_End);
    EXPECT_EQ(sb->value(), 65535);
}

// Tab goes through the panels in reading order: the lesson-data panel above, then
// the bottom panel from left to right.
TEST_F(ViewerAccessTest, TabFollowsTheReadingOrder)
{
    start();
    ui<QToolButton>(FMain, "BitAutora")->click();
    activate(FMain);
    ui<QLineEdit>(FMain, "edHaslo")->setFocus();
    const char *order[] = {"edHaslo", "CheckHaslo", "BitAutora", "BitPierwszy", "BitPoprzedni",
                           "BitKolejny", "BitOstatni", "BitAuto", "BitStop", "SpinEdit1",
                           "CheckRepetuj", "CheckTyl", "SB1"};
    for (const char *name : order) {
        QWidget *f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr) << name;
        if (qobject_cast<QAbstractSpinBox *>(f->parentWidget()))
            f = f->parentWidget();   // the spin box's own field
        EXPECT_EQ(f ? f->objectName().toStdString() : std::string(), name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

// A keyboard-only run through a lesson: find a phrase, show it with Enter, step on and
// back with Ctrl+N and Ctrl+P, run the show with Ctrl+A and stop it with F10.
TEST_F(ViewerAccessTest, KeyboardOnlyLessonRun)
{
    fixture::RawLesson l;
    l.records = {rec("001", "To jest kot.", "This is a cat."), rec("002", "To jest pies.", "This is a dog."),
                 rec("003", "To jest dom.", "This is a house.")};
    fixture::writeLesson(bytes(path(QStringLiteral("lekcja.db"))), l);
    start();
    activate(FMain);
    dlg->pushOpenFile(path(QStringLiteral("lekcja.db")));
    QTest::keyClick(FMain, Qt::Key_D, Qt::ControlModifier);             // Ctrl+D: the lesson
    ASSERT_EQ(grid()->RowCount(), 4);

    // Ctrl+F: the find dialog; type the word, Enter; the list gets the focus on it.
    platform::setModalHook([](QDialog *d) {
        auto *search = d->findChild<QLineEdit *>(QStringLiteral("Search"));
        QTest::keyClicks(search, QStringLiteral("dom"));
        return int(QDialog::Accepted);   // Enter: the dialog's OK (its own tests press it)
    });
    QTest::keyClick(FMain, Qt::Key_F, Qt::ControlModifier);
    platform::setModalHook([](QDialog *) { return int(QDialog::Rejected); });
    EXPECT_EQ(buf().lblRekord, "3");
    activate(FPliki);
    ASSERT_TRUE(grid()->hasFocus());
    QTest::keyClick(grid(), Qt::Key_Return);                            // Enter: shown
    EXPECT_EQ(napis(1)->text(), QStringLiteral("To jest dom."));

    activate(FMain);
    QTest::keyClick(FMain, Qt::Key_P, Qt::ControlModifier);             // Ctrl+P: back
    EXPECT_EQ(buf().Memo1(), QStringLiteral("To jest pies."));
    QTest::keyClick(FMain, Qt::Key_N, Qt::ControlModifier);             // Ctrl+N: on
    EXPECT_EQ(buf().Memo1(), QStringLiteral("To jest dom."));
    QTest::keyClick(FMain, Qt::Key_A, Qt::ControlModifier);             // Ctrl+A: the show
    EXPECT_TRUE(core().Timer11().Enabled() || core().Timer22().Enabled());
    QTest::keyClick(FMain, Qt::Key_F10);                                // F10: stop
    EXPECT_FALSE(core().Timer11().Enabled());
}

// The contrast of the designed look and of the strong pairs, measured as assistive
// checkers measure it.
TEST(ContrastRatio, MeasuresAsTheCheckersDo)
{
    struct Case {
        QColor a, b;
        double ratio;
    };
    const Case cases[] = {
        {Qt::black, Qt::white, 21.0},
        {QColor(0, 128, 128), QColor(128, 0, 0), 2.29},     // designed teal panel, maroon captions
        {Qt::white, QColor(0, 255, 0), 1.37},               // a selected lp cell as designed
        {Qt::black, QColor(0, 255, 0), 15.3},
        {Qt::white, QColor(0, 0, 128), 16.0},
        {QColor(192, 192, 192), Qt::black, 11.54},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(platform::contrastRatio(c.a, c.b), c.ratio, 0.05)
            << c.a.name().toStdString() << " " << c.b.name().toStdString();
    // The frame colour beats 3:1 against any single colour and against pairs.
    for (const QList<QColor> &around :
         {QList<QColor>{QColor(0, 128, 128)}, QList<QColor>{Qt::black, Qt::white},
          QList<QColor>{QColor(192, 192, 192), Qt::white}, QList<QColor>{QColor(0, 255, 0)}}) {
        const QColor f = platform::frameColourAgainst(around);
        for (const QColor &c : around)
            EXPECT_GE(platform::contrastRatio(f, c), 3.0) << c.name().toStdString();
    }
}

// "Wysoki kontrast" in the Ustawienia menu gives the bottom panels and the list pairs
// of at least 4.5:1, is remembered under the program's own key, and gives the
// designed look back when switched off.
TEST_F(ViewerAccessTest, HighContrastChoice)
{
    openSample();
    QAction *hc = act("mnuWysokiKontrast");
    ASSERT_NE(hc, nullptr);
    EXPECT_EQ(hc->text(), QStringLiteral("Wysoki kontrast"));
    EXPECT_TRUE(ui<QMenu>(FMain, "mnuUstaw")->actions().contains(hc));
    auto *panel = ui<QFrame>(FMain, "pnlDolny");
    auto *label = ui<QCheckBox>(FMain, "CheckRepetuj");
    const QColor designedPanel = panel->palette().color(QPalette::Window);
    const QColor designedCaption = label->palette().color(QPalette::WindowText);

    hc->trigger();
    ASSERT_TRUE(FMain->HighContrast());
    // As drawn: the panel black, its captions white.
    EXPECT_EQ(panel->grab().toImage().pixelColor(20, 20), QColor(Qt::black));
    for (const char *panelName : {"pnlDolny", "pnlAutor"}) {
        auto *p = ui<QFrame>(FMain, panelName);
        const QColor back = p->palette().color(QPalette::Window);
        for (QWidget *w : p->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!qobject_cast<QLabel *>(w) && !qobject_cast<QCheckBox *>(w))
                continue;
            EXPECT_GE(platform::contrastRatio(back, w->palette().color(QPalette::WindowText)), 4.5)
                << panelName << " " << w->objectName().toStdString();
        }
    }
    const QPalette g = grid()->palette();
    EXPECT_GE(platform::contrastRatio(grid()->Color(), g.color(QPalette::Text)), 4.5);
    EXPECT_GE(platform::contrastRatio(g.color(QPalette::Highlight), g.color(QPalette::HighlightedText)), 4.5);
    EXPECT_GE(platform::contrastRatio(grid()->FixedColor(), g.color(QPalette::ButtonText)), 4.5);

    // The selected lp cell as drawn: its text black on lime.
    FPliki->SelectRow(1);
    FPliki->resize(384, 417);
    const QImage shot = grid()->viewport()->grab().toImage();
    const QRect lp = grid()->CellRect(2, 1);
    ASSERT_FALSE(lp.isEmpty());
    QColor darkest = Qt::white;
    for (int y = lp.top(); y <= lp.bottom(); ++y)
        for (int x = lp.left(); x <= lp.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (platform::relativeLuminance(c) < platform::relativeLuminance(darkest))
                darkest = c;
        }
    EXPECT_GE(platform::contrastRatio(darkest, QColor(0, 255, 0)), 4.5);

    EXPECT_TRUE(readIni().contains(QStringLiteral("[Dostepnosc]")));
    EXPECT_TRUE(readIni().contains(QStringLiteral("WysokiKontrast=true"))
                || readIni().contains(QStringLiteral("WysokiKontrast=1")));
    // Remembered: a new start comes up with it.
    destroyViewerWindows();
    start();
    EXPECT_TRUE(FMain->HighContrast());
    EXPECT_TRUE(act("mnuWysokiKontrast")->isChecked());
    EXPECT_TRUE(FPliki->HighContrast());

    act("mnuWysokiKontrast")->trigger();
    EXPECT_FALSE(FMain->HighContrast());
    EXPECT_EQ(ui<QFrame>(FMain, "pnlDolny")->palette().color(QPalette::Window), designedPanel);
    EXPECT_EQ(ui<QCheckBox>(FMain, "CheckRepetuj")->palette().color(QPalette::WindowText), designedCaption);
}

// The focus frame: 2 pixels around the control that has the keyboard focus, at least
// 3:1 against what was there before, nothing else changed; a mouse press takes it away.
TEST_F(ViewerAccessTest, FocusFrameAroundTheKeyboardFocus)
{
    start();
    activate(FMain);
    FMain->resize(1100, 700);
    QCoreApplication::processEvents();
    auto *spin = ui<QSpinBox>(FMain, "SpinEdit1");
    auto *panel = ui<QFrame>(FMain, "pnlDolny");
    ui<QToolButton>(FMain, "BitStop")->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(5, 5));   // the mouse in use
    EXPECT_EQ(platform::focusFrame(), nullptr) << "no frame while the mouse is in use";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    ASSERT_TRUE(spin->hasFocus());
    QWidget *frame = platform::focusFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->geometry(), spin->geometry().adjusted(-2, -2, 2, 2));
    // Its resting look is the spin box's own.
    spin->clearFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(platform::focusFrame(), nullptr);
    spin->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_NE(platform::focusFrame(), nullptr);

    // Compare with the focus frame hidden: only the ring changed, and strongly.
    const QImage withFrame = panel->grab().toImage();
    platform::focusFrame()->hide();
    const QImage withoutFrame = panel->grab().toImage();
    const QRect ring = spin->geometry().adjusted(-2, -2, 2, 2);
    const QRect inside = spin->geometry();
    int ringPixels = 0;
    for (int y = 0; y < withFrame.height(); ++y)
        for (int x = 0; x < withFrame.width(); ++x) {
            const QPoint pt(x, y);
            const QColor a = withFrame.pixelColor(pt), b = withoutFrame.pixelColor(pt);
            if (ring.contains(pt) && !inside.contains(pt)) {
                ++ringPixels;
                EXPECT_GE(platform::contrastRatio(a, b), 3.0) << x << "," << y;
            } else if (!inside.contains(pt)) {
                ASSERT_EQ(a, b) << "changed outside the ring at " << x << "," << y;
            }
        }
    EXPECT_EQ(ringPixels, ring.width() * ring.height() - inside.width() * inside.height());

    // A mouse press ends the keyboard's frame.
    QTest::mouseClick(ui<QCheckBox>(FMain, "CheckTyl"), Qt::LeftButton);
    EXPECT_EQ(platform::focusFrame(), nullptr);
}

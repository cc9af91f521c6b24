// Every window of both programs on the screen a run is given (ORLIK_TEST_SCREEN and
// QT_SCALE_FACTOR, one ctest entry per screen of the table): each window lies in the
// screen's free area, every control in it can be reached, and where the designed
// place fits, it is kept.
#include "../viewer/ViewerFixture.h"

#include "Edycja.h"
#include "StringGrid.h"
#include "asfind.h"
#include "help.h"
#include "ScreenFit.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

namespace {

QRect freeArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Brings all of w into view in each scroll area around it, as scrolling to it does
// (moving the focus there shows only a text field's cursor).
void scrollTo(QWidget *w, QWidget *window)
{
    for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget()
                                                       && area->widget()->isAncestorOf(w)) {
            const QRect r(w->mapTo(area->widget(), QPoint()), w->size());
            area->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 1, r.height() / 2 + 1);
        }
}

// Whether all of w is drawn: no widget around it cuts any of it off.
bool shownWhole(const QWidget *w, const QWidget *window)
{
    QRect r = w->rect();
    for (const QWidget *c = w; c != window; c = c->parentWidget()) {
        r.translate(c->pos());
        if (!c->parentWidget()->rect().contains(r))
            return false;
    }
    return true;
}

// The controls of a window that a user cannot get to see whole, with where they are.
QStringList unreachableControls(QWidget *window)
{
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->isWindow() || !w->isVisibleTo(window))
            continue;
        const bool control = w->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton *>(w)
                             || qobject_cast<QAbstractSlider *>(w) || qobject_cast<QMenuBar *>(w);
        if (!control)
            continue;
        scrollTo(w, window);
        if (!shownWhole(w, window))
            out << nameOf(w) + QStringLiteral(" at ") + describe(QRect(w->mapTo(window, QPoint()), w->size()));
    }
    return out;
}

void expectOnScreen(QWidget *window)
{
    SCOPED_TRACE(nameOf(window).toStdString());
    ASSERT_TRUE(window->isVisible());
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(freeArea().contains(frame))
        << describe(frame).toStdString() << " outside " << describe(freeArea()).toStdString();
    EXPECT_EQ(unreachableControls(window).join(QStringLiteral(", ")).toStdString(), "");
}

bool fits(const QRect &clientRect, const QWidget *window)
{
    const QMargins m = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    return freeArea().contains(clientRect.marginsAdded(m));
}

// The scroll bars of the scroll areas that hold a window's controls, when shown.
int shownScrollBars(const QWidget *window)
{
    int shown = 0;
    for (const QScrollArea *a : window->findChildren<QScrollArea *>())
        shown += a->horizontalScrollBar()->isVisible() + a->verticalScrollBar()->isVisible();
    return shown;
}

class ScreenFit : public ViewerTest {
protected:
    // As the program starts: the main window fills the screen and reopens the last lesson.
    void startProgram()
    {
        createViewerWindows();
        showMainWindow();
        for (int i = 0; i < 100 && FMain->LastLessonPending(); ++i)
            QCoreApplication::processEvents();
        ASSERT_FALSE(FMain->LastLessonPending());
        QCoreApplication::processEvents();
    }

    // A lesson of two records with 640x480 pictures, named as the last lesson.
    QString writeLesson()
    {
        fixture::RawLesson l;
        for (const char *lp : {"001", "002"}) {
            fixture::RawRecord r = rec(lp, "Pierwsza fraza", "Druga fraza");
            r.picture = makeJpeg(640, 480).toStdString();
            l.records.push_back(r);
        }
        const QString p = path(QStringLiteral("lekcja.db"));
        fixture::writeLesson(bytes(p), l);
        return p;
    }

    // Shows the first record, then every presentation window at once, as the layout
    // command does, and the lesson-data panel.
    void showEveryWindow()
    {
        ASSERT_TRUE(FPliki->isVisible());
        act("mnuNastepny")->trigger();
        act("mnuUstaw_okna")->trigger();
        ui<QToolButton>(FMain, "BitAutora")->click();
        QCoreApplication::processEvents();
    }
};

} // namespace

// The run really has the screen of its table row, in the programs' scaled pixels.
TEST(ScreenOfTheRun, IsTheOneAskedFor)
{
    const QList<QByteArray> size = qgetenv("ORLIK_TEST_SCREEN").split('x');
    if (size.size() != 2)
        GTEST_SKIP() << "no screen asked for";
    const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                             ? qgetenv("QT_SCALE_FACTOR").toDouble() : 1.0;
    EXPECT_NEAR(freeArea().width(), size[0].toInt() / scale, 1.0);
    EXPECT_NEAR(freeArea().height(), size[1].toInt() / scale, 1.0);
}

TEST_F(ScreenFit, ViewerWindowsOnTheScreenKeepTheirDesignedPlacesWhereTheyFit)
{
    writeIni(QStringLiteral("[Plik]\r\nNazwa=%1\r\n").arg(writeLesson()));
    startProgram();
    showEveryWindow();
    for (QWidget *w : {static_cast<QWidget *>(FMain), static_cast<QWidget *>(FPliki),
                       static_cast<QWidget *>(FObraz), static_cast<QWidget *>(Form1),
                       static_cast<QWidget *>(Form2)})
        expectOnScreen(w);
    // The phrase windows are placed by their inside, the picture window by its frame.
    for (const auto &[window, designed] : {std::pair<QWidget *, QRect>{Form1, {10, 632, 630, 122}},
                                           {Form2, {431, 265, 312, 112}}})
        if (fits(designed, window))
            EXPECT_EQ(window->geometry(), designed) << nameOf(window).toStdString();
    if (freeArea().contains(QRect(QPoint(10, 20), FObraz->frameGeometry().size())))
        EXPECT_EQ(FObraz->pos(), QPoint(10, 20));
    // Sized to its picture, and cut (with scroll bars) only on a screen too small for it.
    const QSize frameOfPicture = QSize(640, 480).grownBy(FObraz->windowHandle()->frameMargins());
    if (frameOfPicture.height() <= freeArea().height())
        EXPECT_EQ(FObraz->size(), QSize(640, 480));
    else
        EXPECT_EQ(FObraz->frameGeometry().height(), freeArea().height());
    // The main window's panels show no scroll bar where the screen holds them.
    if (freeArea().width() >= 1024)
        EXPECT_EQ(shownScrollBars(FMain), 0);
}

TEST_F(ScreenFit, ViewerWindowsPlacedOnABiggerScreenComeOntoThisOne)
{
    // Saved on a 3840x2160 monitor, read on this screen.
    writeIni(QStringLiteral("[Obraz]\r\nLeft=3200\r\nTop=100\r\n"
                            "[Okno1]\r\nLeft=2400\r\nTop=1900\r\nWidth=1200\r\nHeight=200\r\n"
                            "[Okno2]\r\nLeft=3000\r\nTop=1200\r\nWidth=800\r\nHeight=150\r\n"
                            "[Plik]\r\nNazwa=%1\r\n")
                 .arg(writeLesson()));
    startProgram();
    showEveryWindow();
    for (QWidget *w : {static_cast<QWidget *>(FMain), static_cast<QWidget *>(FPliki),
                       static_cast<QWidget *>(FObraz), static_cast<QWidget *>(Form1),
                       static_cast<QWidget *>(Form2)})
        expectOnScreen(w);
    // Moved, and made smaller only where the screen is narrower than the window.
    EXPECT_EQ(Form1->width(), std::min(1200, freeArea().width()));
    EXPECT_EQ(Form1->height(), 200);
    EXPECT_EQ(Form2->size(), QSize(800, 150));
    // The settings keep what the file said until the user saves the layout.
    EXPECT_EQ(layout().Okno(1).Lewa, QStringLiteral("2400"));
}

// Scrolls every scroll area of a window to one end (or the other) of both its sides.
void scrollEverything(QWidget *window, bool toEnd)
{
    for (QScrollArea *a : window->findChildren<QScrollArea *>())
        for (QScrollBar *bar : {a->horizontalScrollBar(), a->verticalScrollBar()})
            bar->setValue(toEnd ? bar->maximum() : bar->minimum());
}

TEST_F(ScreenFit, EditorWindowIsOnTheScreenWithItsMenuAndEveryControl)
{
    TFEdycja editor;
    editor.show();
    QCoreApplication::processEvents();
    // The command bar and the list are in view without any scrolling, wherever the
    // fields are scrolled to, on a screen from 540 points high (1920x1080 at 2).
    if (freeArea().height() >= 540 && freeArea().width() >= 960) {
        const char *const always[] = {"bitPierwszy", "bitPoprzedni", "bitNastepny", "bitOstatni", "bitDodaj",
                                      "btnWstaw",    "bitDelete",    "btnZeruj",    "btnZamknij", "G1"};
        for (bool toEnd : {false, true}) {
            scrollEverything(&editor, toEnd);
            for (const char *name : always) {
                const QWidget *w = editor.findChild<QWidget *>(QLatin1String(name));
                ASSERT_NE(w, nullptr) << name;
                EXPECT_TRUE(shownWhole(w, &editor)) << name << (toEnd ? " (scrolled to the end)" : "");
            }
        }
        const auto *grid = editor.findChild<TStringGrid *>(QStringLiteral("G1"));
        ASSERT_NE(grid, nullptr);
        EXPECT_GE(grid->viewport()->height(), 5 * grid->DefaultRowHeight()) << "the list shows a few records at once";
        scrollEverything(&editor, false);
    }
    expectOnScreen(&editor);
    EXPECT_TRUE(shownWhole(editor.menuBar(), &editor));
    if (fits(QRect(QPoint(0, 0), QSize(720, 715)), &editor)) {
        EXPECT_EQ(editor.size(), QSize(720, 715));
        EXPECT_EQ(shownScrollBars(&editor), 0) << "the designed look stays where it fits";
    }
}

TEST_F(ScreenFit, FindDialogAndHelpWindowAreOnTheScreen)
{
    Tfinddlg find(nullptr);
    find.show();
    QCoreApplication::processEvents();
    expectOnScreen(&find);
    TFhelp help(QStringLiteral("Orlik.rtf"));
    help.show();
    QCoreApplication::processEvents();
    expectOnScreen(&help);
}

// The study window, its options and "Postępy" on every screen of the table; and any
// window the program shows later (a dialog made too big) is fitted as it is shown.
TEST_F(ScreenFit, StudyWindowsAndAnyLaterWindowAreOnTheScreen)
{
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("dane")).toUtf8());
    platform::fitEveryWindowWhenShown();
    fixture::RawLesson l;
    for (int i = 1; i <= 3; ++i)
        l.records.push_back(rec("00" + std::to_string(i), "Kot", "Cat"));
    startProgram();
    openLesson(l);
    act("mnuUcz")->trigger();
    QWidget *study = FMain->findChild<QWidget *>(QStringLiteral("FNauka"));
    ASSERT_NE(study, nullptr);
    QCoreApplication::processEvents();
    expectOnScreen(study);
    study->close();
    QCoreApplication::processEvents();

    QDialog huge;
    huge.setObjectName(QStringLiteral("huge"));
    huge.resize(6000, 4000);
    huge.show();
    QCoreApplication::processEvents();
    expectOnScreen(&huge);
    qunsetenv("XDG_DATA_HOME");
}

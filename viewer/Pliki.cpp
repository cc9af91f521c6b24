/*
 * A tool window listing the open lesson's records in the grid G1. The core hands it rows or a read
 * failure and selects and scrolls rows through it. The window passes the user's clicks, double
 * clicks and Enter keys back to the core with the grid's current row. Each show the program asks
 * for runs FormShow, which sets the lesson folder and the column headers and places the window in
 * the anchor's lower right corner; ShowAgain skips that. Closing the window closes the core's
 * player.
 */
#include "Pliki.h"

#include "ViewerCore.h"

#include "Application.h"
#include "Colors.h"
#include "Dialogs.h"
#include "Fajny.h"
#include "ListLook.h"
#include "ListSource.h"
#include "ProgramFolder.h"
#include "ScreenFit.h"
#include "TextCodec.h"
#include "asfind.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QFileInfo>
#include <QShowEvent>
#include <QVBoxLayout>

TFPliki *FPliki = nullptr;

namespace {

// The list sits in the main window's lower right corner, inside its border and
// above its bottom panel.
constexpr int kCornerRightGap = 12;
constexpr int kCornerBottomGap = 60;

// Holds a widget's repaints back while it is filled; one repaint follows.
struct UpdatesHeld {
    // Repaints stay off for the holder's lifetime and come back on when it leaves scope, even if
    // filling throws. Copying is forbidden so they are turned back on once only.
    QWidget *w;
    explicit UpdatesHeld(QWidget *widget) : w(widget) { w->setUpdatesEnabled(false); }
    ~UpdatesHeld() { w->setUpdatesEnabled(true); }
    UpdatesHeld(const UpdatesHeld &) = delete;
    UpdatesHeld &operator=(const UpdatesHeld &) = delete;
};

} // namespace

TFPliki::TFPliki(viewer::ViewerCore &core, QWidget *anchor)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), FCore(core), FAnchor(anchor)
{
    setObjectName(QStringLiteral("FPliki"));
    setWindowTitle(QStringLiteral("Pliki katalogu"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, platform::toQColor(platform::clSilver));
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);
    resize(384, 417);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    G1 = new TFajny(this);
    G1->setObjectName(QStringLiteral("G1"));
    G1->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
    G1->setFixedColor(platform::toQColor(platform::clSilver));
    G1->setContextMenuPolicy(Qt::NoContextMenu);
    G1->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    lay->addWidget(G1);
    G1->OnClick = [this](TStringGrid *) { platform::guarded([this] { G1Click(); }); };
    G1->OnDblClick = [this](TStringGrid *) { platform::guarded([this] { G1DblClick(); }); };
    G1->OnDrawCell = [this](TStringGrid *, int c, int r, const QRect &rect, TGridDrawState) {
        G1DrawCell(c, r, rect);
    };
    G1->setAccessibleName(QStringLiteral("Lista rekordów"));
    // Enter shows the chosen record as a double click does, while Enter means
    // nothing else to the grid (no cell editing here).
    G1->OnKeyPressed = [this](TStringGrid *g, QKeyEvent *e) {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // The keypad modifier is dropped so keypad Enter counts the same as Return. Any other
        // modifier held leaves the key to the grid.
        const auto mods = e->modifiers() & ~Qt::KeypadModifier;
        if (enter && mods == Qt::NoModifier && !(g->Options() & goEditing))
            platform::guarded([this] { G1DblClick(); });
    };
    // The look as built is kept so that turning high contrast off restores it exactly.
    FDesignedPalette = G1->palette();
    FDesignedColor = G1->Color();
}

void TFPliki::SetHighContrast(bool on)
{
    FHighContrast = on;
    if (!on) {
        G1->setPalette(FDesignedPalette);
        G1->setColor(FDesignedColor);
        return;
    }
    // High contrast starts from the built palette and changes only the base, text, button text and
    // selection colours.
    QPalette p = FDesignedPalette;
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0, 0, 128));
    p.setColor(QPalette::HighlightedText, Qt::white);
    G1->setPalette(p);
    G1->setColor(Qt::white);
}

void TFPliki::ChooseLesson()
{
    const auto chosen = platform::dialogs().openFile(
        FAnchor, QStringLiteral("Otwórz"), FCore.ChooseStart(),
        lessonlist::LessonFileFilter());
    // A cancelled dialog or an empty name opens nothing.
    if (!chosen || chosen->isEmpty())
        return;
    // The core always gets an absolute path, even if the dialog returns a relative one.
    FCore.OpenChosen(QFileInfo(*chosen).absoluteFilePath());
}

// The variant headers are those the window shows before its first list.
void TFPliki::SetUpColumns(bool showVariant)
{
    // There are nine columns, and the ID column gets width 0. The two sets differ only in the
    // spaces before the two phrase headers.
    static const lessonlist::ListColumns plain{
        {"Nr", "ID", "  Lp.", "   Fraza pierwsza", "    Fraza druga", " Plik dźwiękowy 1",
         " Plik dźwiękowy 2", "zn1", "zn2"},
        {30, 0, 40, 140, 130, 110, 110, 20, 20},
        5};
    static const lessonlist::ListColumns variant{
        {"Nr", "ID", "  Lp.", "    Fraza pierwsza", "     Fraza druga", " Plik dźwiękowy 1",
         " Plik dźwiękowy 2", "zn1", "zn2"},
        {30, 0, 40, 140, 130, 110, 110, 20, 20},
        5};
    lessonlist::SetUpColumns(*G1, showVariant ? variant : plain);
}

void TFPliki::ShowList(const std::shared_ptr<const lesson::ListRows> &rows)
{
    SetUpColumns(false);
    // One row more than the data, for the header row. An empty list leaves just the header, and
    // the window is not shown.
    G1->setRowCount(rows->size() + 1);
    // Showing the window sets its columns up afresh, so the rows come after it.
    if (G1->RowCount() > 1 && !isVisible())
        show();
    G1->setSortOnClick(false);
    {
        const UpdatesHeld held(G1);
        // The grid shows the core's rows as they are: the text is held once.
        ShowListRows(*G1, rows);
    }
    // Repaints were off while the rows were filled, so the viewport is repainted once here.
    G1->viewport()->update();
}

void TFPliki::ShowListFailed()
{
    SetUpColumns(false);
    platform::dialogs().message(this, platform::MsgKind::Warning, QStringLiteral("Orlik"),
                                lessonlist::ReadErrorText(), platform::MsgButtons::Ok);
    G1->HideColumns(5, 8);
}

void TFPliki::SelectRow(int row)
{
    G1->setSelection(TGridRect{2, row, 6, row});
}

void TFPliki::ScrollIntoView(int row)
{
    const int visible = G1->VisibleRowCount();
    // Example with 10 visible rows: row 25 gives top row 16, so rows 16 to 25 show with 25 last.
    // Row 7 goes back to top row 1, the first row below the header.
    if (visible < row)
        G1->setTopRow(row - visible + 1);
    else if (G1->RowCount() > 1)
        G1->setTopRow(1);
}

int TFPliki::ListRow() const
{
    return G1->Row();
}

void TFPliki::SetListRow(int row)
{
    G1->setRow(row);
}

void TFPliki::ShowIfHidden()
{
    // A row count of 1 is the header alone, so an empty list or no open lesson keeps the window
    // hidden.
    if (isVisible() || G1->RowCount() <= 1 || !FCore.HasLesson())
        return;
    show();
    FCore.LoadGrid();
}

void TFPliki::ToggleShown()
{
    // An empty current cell, as in a list without records, leaves the window as it is.
    if (G1->Cells(G1->Col(), G1->Row()).isEmpty())
        return;
    if (isVisible()) {
        hide();
    } else {
        show();
        FCore.LoadGrid();
    }
}

void TFPliki::ShowAgain()
{
    FShowingAgain = true;
    show();
    FShowingAgain = false;
}

void TFPliki::Find(QWidget *parent, QAction *findNext)
{
    ShowIfHidden();
    RunFind(parent, G1, findNext);
}

void TFPliki::FindNext(QWidget *parent, QAction *findNext)
{
    ShowIfHidden();
    RunFindNext(parent, G1, findNext);
}

void TFPliki::G1Click()
{
    FCore.ListClick(G1->Row());
}

void TFPliki::G1DblClick()
{
    FCore.ListDoubleClick(G1->Row());
}

void TFPliki::G1DrawCell(int col, int row, const QRect &rect)
{
    lessonlist::DrawListCell(*G1, col, row, rect, FHighContrast);
}

void TFPliki::FormShow()
{
    FCore.SetLessonDir(platform::programFolder());
    SetUpColumns(true);
    if (FAnchor) {
        const QRect g = FAnchor->frameGeometry();
        // Example: an anchor at x 100 and 800 wide, with the list frame 384 wide, puts the list at
        // x 100 + 800 − 384 − 12 = 504. The heights and the 60-pixel gap set y the same way.
        move(g.x() + g.width() - frameGeometry().width() - kCornerRightGap,
             g.y() + g.height() - frameGeometry().height() - kCornerBottomGap);
    }
    platform::fitOnScreen(this);
}

void TFPliki::FormClose()
{
    FCore.Player().close();
}

void TFPliki::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous() && !FShowingAgain)
        platform::guarded([this] { FormShow(); });
}

void TFPliki::closeEvent(QCloseEvent *e)
{
    // FormClose runs before the base handler, so the player is closed on every close event the
    // window gets.
    platform::guarded([this] { FormClose(); });
    QWidget::closeEvent(e);
}

// The grid under the offscreen platform: mouse, keyboard, focus, painting.
#include "Fajny.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets its own window holding a TFajny grid and a QLineEdit, so focus can be moved off
// the grid and back. The clicks field counts the grid's OnClick calls; tests reset it to zero
// before the step they measure.
struct WidgetFixture : ::testing::Test {
    QWidget window;
    TFajny *g = nullptr;
    QLineEdit *other = nullptr;
    int clicks = 0;

    // The grid has 4 columns and 6 rows, and row 0 holds the headers "H0" to "H3". Data rows hold
    // (7*r) % 5, so rows 1 to 5 read 2, 4, 1, 3, 0 in every column. The sort tests rely on those
    // values.
    void SetUp() override
    {
        window.resize(500, 400);
        g = new TFajny(&window);
        g->setGeometry(0, 0, 400, 300);
        other = new QLineEdit(&window);
        other->setGeometry(410, 0, 80, 20);
        g->setColCount(4);
        g->setRowCount(6);
        g->setDefaultRowHeight(20);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c)
                g->setCells(c, r, r == 0 ? QStringLiteral("H%1").arg(c) : QString::number((7 * r) % 5));
        g->OnClick = [this](TStringGrid *) { ++clicks; };
        window.show();
        // Focus and keyboard tests need an active window. The ASSERT stops the test early if the
        // offscreen platform never activates it.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The focus-in event is processed before the test body runs, so the grid already counts as
        // entered, and the focus test's first change is the loss.
        g->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Closing the window takes the focus away; handlers of a finished test must not run.
        g->OnClick = g->OnEnter = g->OnExit = g->OnDblClick = nullptr;
        // These handlers capture locals of a test body by reference, so they must not be called
        // once that body has returned.
        g->OnCellValidate = nullptr;
        g->OnDrawCell = nullptr;
        g->OnGetCellFormat = nullptr;
    }
    // Mouse events go to the viewport, and this point is the centre of the cell's rectangle in the
    // coordinates those events use.
    QPoint At(int col, int row) { return g->CellRect(col, row).center(); }
    void Click(int col, int row, Qt::KeyboardModifiers m = {}, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseClick(g->viewport(), b, m, At(col, row));
    }
    // Starts at row 1, so the header row is never part of the compared column.
    QStringList Column(int col)
    {
        QStringList r;
        for (int i = 1; i < g->RowCount(); ++i)
            r << g->Cells(col, i);
        return r;
    }
};

} // namespace

using HeaderClick = WidgetFixture;

// Column 1 reads {2,4,1,3,0} before and {0,1,2,3,4} after the first left click. A second left
// click leaves it ascending, and a right click reverses it. OnClickSort fires once per header
// click, three times in all, each time with column 1 and row 0.
TEST_F(HeaderClick, LeftSortsAscendingRightDescending)
{
    const QStringList before = Column(1);
    QStringList asc = before;
    // The values are single digits, so sorting them as strings gives the same order as sorting
    // them as numbers.
    std::sort(asc.begin(), asc.end());
    int clickSorts = 0;
    g->OnClickSort = [&](TFajny *, int c, int r, TSortOptions &) {
        ++clickSorts;
        EXPECT_EQ(c, 1);
        EXPECT_EQ(r, 0);
    };
    Click(1, 0);
    EXPECT_EQ(Column(1), asc);
    Click(1, 0); // no toggling
    EXPECT_EQ(Column(1), asc);
    Click(1, 0, {}, Qt::RightButton);
    QStringList desc = asc;
    std::reverse(desc.begin(), desc.end());
    EXPECT_EQ(Column(1), desc);
    EXPECT_EQ(clickSorts, 3);
}

// Header clicks with Ctrl or Shift and a click on data row 2 must leave the column unchanged, and
// so must a plain header click after setSortOnClick(false).
TEST_F(HeaderClick, NoSortWithModifierOnDataRowOrWhenSwitchedOff)
{
    const QStringList before = Column(1);
    Click(1, 0, Qt::ControlModifier);
    Click(1, 0, Qt::ShiftModifier);
    Click(1, 2);
    EXPECT_EQ(Column(1), before);
    g->setSortOnClick(false);
    Click(1, 0);
    EXPECT_EQ(Column(1), before);
}

// The focused grid follows its record to the new row; the cell that now holds another
// record was not edited, so a refusing handler is not asked and no record is lost.
TEST_F(HeaderClick, SortRaisesNoValidationForMovedCells)
{
    // This leaves four data rows, and column 1 holds 4, 3, 2, 1 from the top.
    g->setRowCount(5);
    int r = 1;
    for (const char *t : {"4", "3", "2", "1"})
        g->setCells(1, r++, QString::fromLatin1(t));
    g->setCol(1);
    g->setRow(1); // on "4"
    ASSERT_TRUE(g->Entered());
    int validations = 0;
    // This handler refuses every value, so if it ran at all it would block a cell change; the
    // count must stay at zero.
    g->OnCellValidate = [&](TFajny *, int, int, QString &, bool &valid) {
        ++validations;
        valid = false;
    };
    Click(1, 0);
    EXPECT_EQ(Column(1), (QStringList{"1", "2", "3", "4"}));
    // After the ascending sort, "4" ends up in the last data row, and the current row follows it
    // there.
    EXPECT_EQ(g->Row(), 4);
    EXPECT_EQ(validations, 0);
    Click(1, 0, {}, Qt::RightButton);
    EXPECT_EQ(Column(1), (QStringList{"4", "3", "2", "1"}));
    // The descending sort puts "4" back in row 1, and the current row follows again.
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(validations, 0);
}

TEST_F(HeaderClick, ResizingAColumnDoesNotSort)
{
    g->setOptions(g->Options() | goColSizing);
    const QStringList before = Column(1);
    const QRect r = g->CellRect(1, 0);
    // This point is one pixel right of column 1's rectangle, on the line between columns 1 and 2,
    // where goColSizing starts a resize instead of a click.
    const QPoint line(r.right() + 1, r.center().y());
    const int w = g->ColWidths(1);
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, line);
    QTest::mouseMove(g->viewport(), line + QPoint(25, 0));
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, line + QPoint(25, 0));
    EXPECT_EQ(g->ColWidths(1), w + 25);
    EXPECT_EQ(Column(1), before);
}

using MouseSelection = WidgetFixture;

TEST_F(MouseSelection, PlainCtrlShiftAndDrag)
{
    g->setOptions(g->Options() | goRangeSelect | goRowSelect);
    Click(1, 3);
    EXPECT_EQ(g->SelectedRows(), std::vector<int>{3});
    // Shift extends from the anchor, row 3, to the clicked row 5.
    Click(1, 5, Qt::ShiftModifier);
    EXPECT_EQ(g->SelectedRows(), (std::vector<int>{3, 4, 5}));
    // Ctrl toggles only the clicked row, so row 4 drops out and rows 3 and 5 stay.
    Click(1, 4, Qt::ControlModifier);
    EXPECT_EQ(g->SelectedRows(), (std::vector<int>{3, 5}));
    Click(1, 0); // header: selection stays
    EXPECT_EQ(g->SelectedRows(), (std::vector<int>{3, 5}));

    // A plain press replaces the earlier selection. Dragging from row 1 to row 4 selects every row
    // in between.
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, At(1, 1));
    QTest::mouseMove(g->viewport(), At(1, 2));
    QTest::mouseMove(g->viewport(), At(1, 4));
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, At(1, 4));
    EXPECT_EQ(g->SelectedRows(), (std::vector<int>{1, 2, 3, 4}));
    // Dragging back toward the anchor unselects the rows left behind, and the row
    // under the pointer too unless it is the anchor.
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, At(1, 2));
    QTest::mouseMove(g->viewport(), At(1, 5));
    QTest::mouseMove(g->viewport(), At(1, 3));
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, At(1, 3));
    // The anchor is row 2. The drag first reaches row 5, selecting 2 to 5, then returns to row 3,
    // which drops 4, 5 and 3, leaving only the anchor.
    EXPECT_EQ(g->SelectedRows(), (std::vector<int>{2}));
}

TEST_F(MouseSelection, ClickRaisesOneClickAndDoubleClickFollows)
{
    // These options leave out goRangeSelect, and the expected selection covers the whole clicked
    // row from column 1 to column 3. Column 0 is fixed and is not part of it.
    g->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
    int dbl = 0;
    g->OnDblClick = [&](TStringGrid *) { ++dbl; };
    clicks = 0;
    Click(2, 4);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(g->Row(), 4);
    EXPECT_EQ(g->Selection(), (TGridRect{1, 4, 3, 4}));
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, At(2, 4));
    EXPECT_EQ(dbl, 1);
    clicks = 0;
    // Setting the selection from code gives no OnClick call. The test expects the current cell to
    // become column 3, row 2.
    g->setSelection(TGridRect{2, 2, 3, 2}); // no click from the program's selection
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(g->Col(), 3);
}

TEST_F(MouseSelection, ZeroWidthColumnsTakeNoClicks)
{
    g->setOptions(g->Options() & ~goRangeSelect);
    const QRect c1 = g->CellRect(1, 2);
    g->HideColumns(2, 2);
    const QRect c3 = g->CellRect(3, 2);
    // The hidden column takes no width, so column 3 starts one grid line after column 1 ends.
    EXPECT_EQ(c3.left(), c1.right() + 1 + g->GridLineWidth()); // no space taken
    int col, row;
    // Every x pixel from column 1's left edge to column 3's right edge is mapped, and none of them
    // may land in column 2.
    for (int x = c1.left(); x <= c3.right(); ++x) {
        g->MouseToCell(x, c1.center().y(), col, row);
        EXPECT_NE(col, 2) << x;
    }
    Click(3, 2);
    EXPECT_EQ(g->Col(), 3);
    g->setCol(1);
    QTest::keyClick(g, Qt::Key_Right);
    EXPECT_EQ(g->Col(), 3); // keys skip it too
}

using Keyboard = WidgetFixture;

TEST_F(Keyboard, NavigationKeysMoveAndRaiseClick)
{
    g->setRowCount(200);
    g->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
    g->setRow(1);
    clicks = 0;
    QTest::keyClick(g, Qt::Key_Down);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(clicks, 1);
    QTest::keyClick(g, Qt::Key_Up);
    // Row 0 is the fixed header, so Up on row 1 does not move the current row.
    QTest::keyClick(g, Qt::Key_Up); // stays on the first data row
    EXPECT_EQ(g->Row(), 1);
    // PageDown moves by the number of visible rows, so from row 1 it lands on 1 + page.
    const int page = g->VisibleRowCount();
    QTest::keyClick(g, Qt::Key_PageDown);
    EXPECT_EQ(g->Row(), 1 + page);
    QTest::keyClick(g, Qt::Key_End);
    EXPECT_EQ(g->Row(), 199);
    EXPECT_GE(199, g->TopRow());
    EXPECT_LT(199, g->TopRow() + g->VisibleRowCount() + 1); // scrolled into view
    // The scroll bar's value is the top row counted from the first data row, which is TopRow() -
    // 1.
    EXPECT_EQ(g->verticalScrollBar()->value(), g->TopRow() - 1);
    QTest::keyClick(g, Qt::Key_Home);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->TopRow(), 1);
    QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(g->Row(), 199);
    QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(g->Row(), 1);
    // Rows 2 and 3 are hidden, so Down from row 1 goes straight to row 4.
    g->HideRows(2, 3);
    QTest::keyClick(g, Qt::Key_Down);
    EXPECT_EQ(g->Row(), 4); // hidden rows are skipped
}

// Moves of the current cell by key on a grid that selects cells and takes Tab.
TEST_F(Keyboard, TabHomeEndAndPageMoves)
{
    // Tab moves right and wraps to column 1 of the next row, and Backtab moves the other way.
    // Neither moves past the last or first data cell. PageUp from row 5 reaches row 1, because all
    // five data rows fit in one page.
    g->setOptions(g->Options() | goTabs);
    struct {
        const char *name;
        int col, row;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int toCol, toRow;
    } cases[] = {
        {"Tab", 1, 1, Qt::Key_Tab, {}, 2, 1},
        {"Tab past the last column", 3, 1, Qt::Key_Tab, {}, 1, 2},
        {"Tab in the last cell", 3, 5, Qt::Key_Tab, {}, 3, 5},
        {"Backtab past the first column", 1, 2, Qt::Key_Backtab, {}, 3, 1},
        {"Shift+Tab", 2, 2, Qt::Key_Backtab, Qt::ShiftModifier, 1, 2},
        {"Backtab in the first cell", 1, 1, Qt::Key_Backtab, {}, 1, 1},
        {"Home", 3, 2, Qt::Key_Home, {}, 1, 2},
        {"End", 1, 2, Qt::Key_End, {}, 3, 2},
        {"Ctrl+End", 1, 1, Qt::Key_End, Qt::ControlModifier, 3, 5},
        {"Ctrl+Home", 3, 4, Qt::Key_Home, Qt::ControlModifier, 1, 1},
        {"PageUp", 2, 5, Qt::Key_PageUp, {}, 2, 1},
        {"Left", 2, 3, Qt::Key_Left, {}, 1, 3},
        {"Right", 2, 3, Qt::Key_Right, {}, 3, 3},
    };
    for (const auto &cs : cases) {
        g->setCol(cs.col);
        g->setRow(cs.row);
        QTest::keyClick(g, cs.key, cs.mods);
        EXPECT_EQ(std::pair(g->Col(), g->Row()), std::pair(cs.toCol, cs.toRow)) << cs.name;
    }
}

// Left and Right on a grid that selects whole rows scroll the view sideways and do
// nothing more: no cell moves, no click, no key event to the handler.
TEST_F(Keyboard, SidewaysKeysOfARowSelectingGridOnlyScroll)
{
    // With 20 columns the grid is wider than the view, so there is room to scroll sideways.
    g->setColCount(20);
    g->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
    g->setRow(2);
    int keys = 0;
    g->OnKeyPressed = [&](TStringGrid *, QKeyEvent *) { ++keys; };
    clicks = 0;
    const int col = g->Col();
    QTest::keyClick(g, Qt::Key_Right);
    // Right moves the first visible scrolling column from 1 to 2, and Left brings it back to 1.
    EXPECT_EQ(g->LeftCol(), 2);
    QTest::keyClick(g, Qt::Key_Left);
    EXPECT_EQ(g->LeftCol(), 1);
    EXPECT_EQ(g->Col(), col);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(keys, 0);
    // Down is not one of the sideways keys, so it does reach OnKeyPressed.
    QTest::keyClick(g, Qt::Key_Down);
    EXPECT_EQ(keys, 1);
    g->OnKeyPressed = nullptr;
}

TEST_F(Keyboard, EscapeClosesTheEditorUnlessItAlwaysShows)
{
    g->setOptions(g->Options() | goEditing);
    g->setCol(1);
    g->setRow(1);
    QTest::keyClick(g, Qt::Key_F2);
    ASSERT_TRUE(g->EditorMode());
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Escape);
    EXPECT_FALSE(g->EditorMode());
    // Turning on goAlwaysShowEditor opens the editor at once, before any key is pressed. With it
    // on, Escape no longer closes the editor.
    g->setOptions(g->Options() | goAlwaysShowEditor);
    ASSERT_TRUE(g->EditorMode());
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Escape);
    EXPECT_TRUE(g->EditorMode());
}

TEST_F(Keyboard, WheelScrollsTheView)
{
    g->setRowCount(100);
    // An angle delta of -120 is one wheel notch downwards. The test expects TopRow to go from 1 to
    // 4, three rows, while the current row stays on 1.
    QWheelEvent down(QPointF(50, 50), g->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(g->viewport(), &down);
    EXPECT_EQ(g->TopRow(), 4);
    EXPECT_EQ(g->Row(), 1);
}

TEST_F(Keyboard, ExtraKeysInsertAndRemove)
{
    g->setExtendedKeys(true);
    g->setRow(2);
    // Ctrl+Insert adds an empty row at the current row 2, and Ctrl+Delete removes the current row.
    // Adding Shift does the same for columns.
    QTest::keyClick(g, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(g->RowCount(), 7);
    EXPECT_TRUE(g->Cells(1, 2).isEmpty());
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(g->RowCount(), 6);
    QTest::keyClick(g, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(g->ColCount(), 5);
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(g->ColCount(), 4);
    QTest::keyClick(g, Qt::Key_Insert, Qt::AltModifier | Qt::ControlModifier); // other modifiers: nothing
    EXPECT_EQ(g->RowCount(), 6);

    // With only one data row left, Ctrl+Delete must keep it.
    g->setRowCount(2); // one data row
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(g->RowCount(), 2);
    g->setExtendedKeys(false);
    QTest::keyClick(g, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(g->RowCount(), 2);
}

TEST_F(Keyboard, EnterValidatesChangedCellOnly)
{
    g->setOptions(g->Options() | goEditing);
    g->setRow(1);
    g->setCol(1);
    // The remembered value is what Enter compares against. Since the cell has not changed, the
    // first Enter gives the handler nothing to validate.
    g->RememberCurrentCell();
    QStringList seen;
    g->OnCellValidate = [&](TFajny *, int, int, QString &v, bool &) { seen << v; };
    QTest::keyClick(g, Qt::Key_Return); // unchanged: nothing
    EXPECT_TRUE(seen.isEmpty());
    g->setCells(1, 1, QStringLiteral("nowy"));
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(seen, QStringList{QStringLiteral("nowy")});
}

TEST_F(Keyboard, InPlaceEditorWritesTheCell)
{
    g->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goEditing);
    g->setRow(2);
    g->setCol(2);
    QTest::keyClick(g, Qt::Key_F2);
    ASSERT_TRUE(g->EditorMode());
    ASSERT_NE(g->InplaceEditor(), nullptr);
    // Selecting all first makes the typed text replace the cell's old contents, and the cell takes
    // the text while the editor is still open.
    g->InplaceEditor()->selectAll();
    QTest::keyClicks(g->InplaceEditor(), QStringLiteral("abc"));
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("abc"));
    // Down in the editor moves the current row and closes the editor.
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Down);
    EXPECT_EQ(g->Row(), 3);
    EXPECT_FALSE(g->EditorMode());
}

using Focus = WidgetFixture;

TEST_F(Focus, ClickBeforeExitOnFocusLoss)
{
    QStringList order;
    g->OnClick = [&](TStringGrid *) { order << QStringLiteral("click"); };
    g->OnExit = [&](TStringGrid *) { order << QStringLiteral("exit"); };
    g->OnEnter = [&](TStringGrid *) { order << QStringLiteral("enter"); };
    // When focus moves to the line edit, the grid raises OnClick before OnExit, and OnEnter does
    // not fire until focus returns.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(order, (QStringList{"click", "exit"}));
    EXPECT_FALSE(g->Entered());
    g->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(order.last(), QStringLiteral("enter"));
    EXPECT_TRUE(g->Entered());
}

using Painting = WidgetFixture;

TEST_F(Painting, DrawCellGetsSelectedStateFromSelectedRowsAndOnlyVisibleCells)
{
    // With 100000 rows, painting every row would far exceed the bound checked below. That bound is
    // four columns times the visible rows plus two.
    g->setRowCount(100000);
    g->setOptions(g->Options() | goRangeSelect);
    g->SetRowSelected(1, false);
    g->SetRowSelected(3, true);
    std::map<int, TGridDrawState> states;
    int calls = 0;
    // Only column 1 is recorded, keyed by row, so each row's draw state can be read back after
    // rendering.
    g->OnDrawCell = [&](TStringGrid *grid, int c, int r, const QRect &, TGridDrawState s) {
        ++calls;
        EXPECT_NE(grid->Canvas(), nullptr);
        if (c == 1)
            states[r] = s;
    };
    QImage img(g->viewport()->size(), QImage::Format_ARGB32);
    g->viewport()->render(&img);
    EXPECT_TRUE(states.at(3) & gdSelected);
    EXPECT_FALSE(states.at(1) & gdSelected);
    EXPECT_FALSE(states.at(2) & gdSelected);
    EXPECT_LE(calls, 4 * (g->VisibleRowCount() + 2)); // only the cells on screen

    // With default drawing turned off, the handler still receives gdSelected for the selected row.
    g->setDefaultDrawing(false);
    states.clear();
    g->viewport()->render(&img);
    EXPECT_TRUE(states.at(3) & gdSelected);
}

TEST_F(Painting, FooterAndSortGlyphAreDrawn)
{
    // With one footer row, row 5, the last row, becomes the footer, and a pixel inside its
    // bottom-right corner must show the footer colour.
    g->setFooterRows(1);
    g->setFooterColor(QColor(255, 0, 255));
    g->setSortSymbol(sgGlyph);
    QImage img(g->viewport()->size(), QImage::Format_ARGB32);
    g->viewport()->render(&img);
    const QRect footer = g->CellRect(2, 5);
    EXPECT_EQ(img.pixelColor(footer.right() - 1, footer.bottom() - 1), QColor(255, 0, 255));
    const QRect head = g->CellRect(1, 0);
    // Header text is taken to start 2 pixels into the cell. The search for navy pixels begins
    // where the text "H1" ends, so only the glyph can match.
    const int textEnd = head.left() + 2 + QFontMetrics(g->font()).horizontalAdvance(QStringLiteral("H1"));
    bool navy = false;
    for (int x = textEnd; x < head.right(); ++x)
        for (int y = head.top(); y < head.bottom(); ++y)
            navy |= img.pixelColor(x, y) == QColor(0, 0, 128);
    EXPECT_TRUE(navy); // the arrow of the A-Z glyph
}

TEST(FocusOnClose, ClosingTheWindowRaisesNoClickOrExit)
{
    // The counter lives in a shared_ptr copied into the handler, so the count can still be read
    // after the window and grid are destroyed at the end of the block.
    auto events = std::make_shared<int>(0);
    {
        QWidget w;
        auto *g = new TFajny(&w);
        new QLineEdit(&w);
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        g->setFocus();
        QApplication::processEvents();
        g->OnClick = g->OnExit = [events](TStringGrid *) { ++*events; };
        // Hiding the window takes the focus from the grid, and neither OnClick nor OnExit may fire
        // as a result.
        w.hide();
        QApplication::processEvents();
    }
    EXPECT_EQ(*events, 0);
}

TEST_F(Painting, FooterLookHiddenTextAndBevels)
{
    g->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect);
    // Two footer rows make rows 4 and 5 the footer. Selecting row 5 must not replace the footer
    // colour.
    g->setFooterRows(2);
    g->setFooterColor(QColor(255, 0, 255));
    g->SetRowSelected(5, true); // a footer row stays in the footer colour
    g->setRow(3);               // the focus frame stays away from the cells looked at
    g->setFooterBevelStyle(cbLowered);
    // Cell (1,1) gets a hidden text and its own brush, so every pixel of its rectangle must show
    // that brush's colour.
    g->OnGetCellFormat = [](TFajny *, int c, int r, TGridDrawState, TFormatOptions &f) {
        if (c == 1 && r == 1) {
            f.HideText = true;
            *f.Brush = QBrush(QColor(1, 2, 3));
        }
    };
    QImage img(g->viewport()->size(), QImage::Format_ARGB32);
    g->viewport()->render(&img);
    const QRect footer = g->CellRect(2, 5);
    EXPECT_EQ(img.pixelColor(footer.center().x(), footer.bottom() - 2), QColor(255, 0, 255));
    const QColor dark = g->palette().color(QPalette::Dark);
    // A lowered bevel draws the left and top edges of the footer cell in the palette's Dark
    // colour.
    EXPECT_EQ(img.pixelColor(footer.left(), footer.center().y()).rgb(), dark.rgb()); // left edge
    EXPECT_EQ(img.pixelColor(footer.center().x(), footer.top()).rgb(), dark.rgb());  // top edge
    const QRect hidden = g->CellRect(1, 1);
    for (int x = hidden.left(); x <= hidden.right(); ++x)
        for (int y = hidden.top(); y <= hidden.bottom(); ++y)
            ASSERT_EQ(img.pixelColor(x, y), QColor(1, 2, 3)) << x << "," << y;

    // Without the fixed line options no bevel is drawn even on data cells.
    g->setOptions(goVertLine | goHorzLine);
    g->setBevelStyle(cbRaised);
    g->viewport()->render(&img);
    const QRect data = g->CellRect(2, 2);
    // The left edge pixel matches an inner pixel of the cell, which shows that no raised bevel
    // line was drawn there.
    EXPECT_EQ(img.pixelColor(data.left(), data.center().y()), img.pixelColor(data.center().x(), data.center().y() + 6));
}

/*
 * Shows and edits a table of strings on a Qt scroll area. Cell text lives in FCells, and the
 * column widths and row heights live in two vectors that are resized with the store's column and
 * row counts. The fixed header rows and columns always paint at the top and left. The other rows
 * and columns scroll, starting at FTopRow and FLeftCol, and each scroll bar's value is that index
 * minus the fixed count. The current cell (FCol, FRow) and an anchor cell together define the
 * selection. Moves go through MoveCurrent, which asks OnSelectCell, scrolls the cell into view and
 * repositions a QLineEdit that is created on first use. Every change to contents, the current cell
 * or the selection is reported to gridaccess, and to the On... callbacks where one is set.
 */
#include "StringGrid.h"

#include "GridAccess.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <stdexcept>

namespace {
constexpr int kSizingMargin = 3; // pixels either side of a header line that start a resize

// Shared throw for every index check below; [[noreturn]] lets a guard call it with no return after
// it.
[[noreturn]] void indexError()
{
    throw std::out_of_range("Indeks siatki poza zakresem");
}
} // namespace

TStringGrid::TStringGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    // Runs before any state is set, so the grid can answer as a table from its first event.
    gridaccess::install();
    setFocusPolicy(Qt::StrongFocus);
    // Tracking makes mouseMoveEvent fire with no button held, so the cursor can turn into a split
    // cursor over a header line.
    viewport()->setMouseTracking(true);
    // paintEvent fills every pixel itself, including the area past the last row and column, so Qt
    // need not clear the background first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    FFixedColor = palette().color(QPalette::Button);
    FColor = palette().color(QPalette::Base);
    // Both vectors start at the store's counts, so every index that is valid in FCells is also
    // valid in FColWidths and FRowHeights; the resize functions keep this true.
    FColWidths.assign(FCells.ColCount(), FDefaultColWidth);
    FRowHeights.assign(FCells.RowCount(), FDefaultRowHeight);
    // Scroll bar values count rows and columns, not pixels.
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    // Called last because it reads the sizes and counts set above.
    UpdateScrollRanges();
}

TStringGrid::~TStringGrid() = default;

// ---------------------------------------------------------------- cell store

QString TStringGrid::Cells(int col, int row) const
{
    // Out-of-range reads give an empty string instead of throwing, unlike setCells; Rows and Cols
    // rely on this.
    if (row < 0 || row >= FCells.RowCount() || col < 0 || col >= FCells.ColCount())
        return {};
    // Numbers the data rows from 1 without storing anything. For example, with two fixed rows, row
    // 2 reads "1" and row 5 reads "4", while the header cells in that column keep their stored
    // text.
    if (col == FNumberedCol && row >= FFixedRows)
        return QString::number(row - FFixedRows + 1);
    return FCells.Cell(col, row);
}

void TStringGrid::setCellSource(std::shared_ptr<const TGridCellSource> source, int firstCol,
                                int firstRow)
{
    // A negative origin throws. If setSource reports false, the grid skips both the repaint and
    // the contents event.
    if (firstCol < 0 || firstRow < 0)
        indexError();
    if (!FCells.setSource(std::move(source), firstCol, firstRow))
        return;
    viewport()->update();
    gridaccess::contentsChanged(this);
}

void TStringGrid::setNumberedColumn(int col)
{
    if (col == FNumberedCol)
        return;
    // Only the index is stored; Cells produces the numbers on every read, so no contents event is
    // sent here.
    FNumberedCol = col;
    viewport()->update();
}

void TStringGrid::setCells(int col, int row, const QString &text)
{
    if (row < 0 || row >= FCells.RowCount() || col < 0 || col >= FCells.ColCount())
        indexError();
    FCells.setCell(col, row, text);
    // Repaints only this cell's rectangle, not the whole viewport.
    InvalidateCell(col, row);
    gridaccess::cellChanged(this, col, row);
    // Keeps an open editor in step when code writes the current cell. The text comparison avoids
    // resetting the editor's text and cursor when the text already matches.
    if (FEditor && FEditor->isVisible() && col == FCol && row == FRow && FEditor->text() != text)
        FEditor->setText(text);
}

QStringList TStringGrid::Rows(int row) const
{
    QStringList r;
    r.reserve(FCells.ColCount());
    for (int c = 0; c < FCells.ColCount(); ++c)
        r << Cells(c, row);
    return r;
}

void TStringGrid::setRows(int row, const QStringList &texts)
{
    // Clearing first leaves empty any column past the end of texts. For example, with 5 columns
    // and 3 texts, columns 3 and 4 end up empty; texts past ColCount are dropped.
    ClearRow(row);
    for (int c = 0; c < texts.size() && c < FCells.ColCount(); ++c)
        setCells(c, row, texts[c]);
}

QStringList TStringGrid::Cols(int col) const
{
    QStringList r;
    r.reserve(FCells.RowCount());
    for (int row = 0; row < FCells.RowCount(); ++row)
        r << Cells(col, row);
    return r;
}

void TStringGrid::setCols(int col, const QStringList &texts)
{
    // Same pattern as setRows, applied down a column.
    ClearCol(col);
    for (int r = 0; r < texts.size() && r < FCells.RowCount(); ++r)
        setCells(col, r, texts[r]);
}

void TStringGrid::ClearRow(int row)
{
    if (row < 0 || row >= FCells.RowCount())
        indexError();
    FCells.ClearRow(row);
    // Only a row on screen needs a repaint; clearing a long list row by row would
    // otherwise ask for one per row.
    if (viewport()->isVisible() && viewport()->updatesEnabled() && RowTop(row) >= 0)
        viewport()->update();
    // Sent even when the cleared row is off screen, because the table's contents changed either
    // way.
    gridaccess::contentsChanged(this);
}

void TStringGrid::ClearCol(int col)
{
    if (col < 0 || col >= FCells.ColCount())
        indexError();
    FCells.ClearCol(col);
    // The whole viewport repaints, because a column crosses every visible row.
    viewport()->update();
    gridaccess::contentsChanged(this);
}

// Does no range check of its own, unlike setObjects.
void *TStringGrid::Objects(int col, int row) const { return FCells.Object(col, row); }

void TStringGrid::setObjects(int col, int row, void *obj)
{
    if (row < 0 || row >= FCells.RowCount() || col < 0 || col >= FCells.ColCount())
        indexError();
    // There is no repaint and no event, because objects are neither drawn nor exposed to the
    // table.
    FCells.setObject(col, row, obj);
}

void TStringGrid::PermuteRows(int first, const std::vector<int> &source)
{
    // One repaint and one contents event cover the whole reorder.
    FCells.PermuteRows(first, source);
    viewport()->update();
    gridaccess::contentsChanged(this);
}

// ---------------------------------------------------------------- dimensions

int TStringGrid::RowCount() const { return FCells.RowCount(); }
int TStringGrid::ColCount() const { return FCells.ColCount(); }
int TStringGrid::FixedRows() const { return FFixedRows; }
int TStringGrid::FixedCols() const { return FFixedCols; }

void TStringGrid::setRowCount(int n)
{
    // A grid always keeps at least one row. Fixed rows drop to n - 1 so that one scrollable row
    // remains; for example, 3 fixed rows with setRowCount(2) leaves 1 fixed row.
    n = std::max(n, 1);
    if (n == FCells.RowCount())
        return;
    const int oldRows = FCells.RowCount();
    if (FFixedRows >= n)
        FFixedRows = n - 1;
    FCells.setRowCount(n);
    // New rows get the current default height.
    FRowHeights.resize(n, FDefaultRowHeight);
    // ClampCurrent pulls the current cell, anchor and top row back inside the new count before the
    // scroll ranges are recomputed.
    ClampCurrent();
    UpdateScrollRanges();
    viewport()->update();
    gridaccess::contentsChanged(this);
    // Receives the old row count with the unchanged column count.
    SizeChanged(FCells.ColCount(), oldRows);
}

void TStringGrid::setColCount(int n)
{
    n = std::max(n, 1);
    if (n == FCells.ColCount())
        return;
    const int oldCols = FCells.ColCount();
    // Same rule as setRowCount: at least one scrollable column remains.
    if (FFixedCols >= n)
        FFixedCols = n - 1;
    FCells.setColCount(n);
    FColWidths.resize(n, FDefaultColWidth);
    ClampCurrent();
    UpdateScrollRanges();
    viewport()->update();
    gridaccess::contentsChanged(this);
    // Receives the old column count with the unchanged row count.
    SizeChanged(oldCols, FCells.RowCount());
}

void TStringGrid::setFixedRows(int n)
{
    // Unlike setRowCount, which adjusts the fixed count, this throws; n equal to RowCount would
    // leave no scrollable row.
    if (n < 0 || n >= FCells.RowCount())
        throw std::out_of_range("Liczba stałych wierszy musi być mniejsza od liczby wierszy");
    FFixedRows = n;
    ClampCurrent();
    UpdateScrollRanges();
    viewport()->update();
    gridaccess::contentsChanged(this);
}

void TStringGrid::setFixedCols(int n)
{
    if (n < 0 || n >= FCells.ColCount())
        throw std::out_of_range("Liczba stałych kolumn musi być mniejsza od liczby kolumn");
    FFixedCols = n;
    ClampCurrent();
    UpdateScrollRanges();
    viewport()->update();
    gridaccess::contentsChanged(this);
}

void TStringGrid::ClampCurrent()
{
    // Keeps the current cell, the anchor and the top-left inside the scrollable area. For example,
    // shrinking from 100 rows to 10 with FRow = 50 gives FRow = 9.
    auto clamp = [](int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); };
    FRow = clamp(FRow, FFixedRows, FCells.RowCount() - 1);
    FCol = clamp(FCol, FFixedCols, FCells.ColCount() - 1);
    FAnchorRow = clamp(FAnchorRow, FFixedRows, FCells.RowCount() - 1);
    FAnchorCol = clamp(FAnchorCol, FFixedCols, FCells.ColCount() - 1);
    // Using MaxTopRow as the upper bound keeps the last rows filling the view instead of leaving
    // blank space under them.
    FTopRow = clamp(FTopRow, FFixedRows, std::max(FFixedRows, MaxTopRow()));
    FLeftCol = clamp(FLeftCol, FFixedCols, std::max(FFixedCols, MaxLeftCol()));
    if (FEditorMode)
        UpdateEditor();
}

int TStringGrid::ColWidths(int col) const
{
    if (col < 0 || col >= FCells.ColCount())
        indexError();
    return FColWidths[col];
}

void TStringGrid::setColWidths(int col, int w)
{
    if (col < 0 || col >= FCells.ColCount())
        indexError();
    // A negative width becomes 0, and 0 hides the column: span gives it no space, painting and
    // ColAtX skip it, and keyboard moves step over it.
    w = std::max(w, 0);
    if (FColWidths[col] == w)
        return;
    // A column hidden or shown again changes the table's columns.
    const bool shownChanged = (FColWidths[col] == 0) != (w == 0);
    FColWidths[col] = w;
    if (shownChanged)
        gridaccess::contentsChanged(this);
    UpdateScrollRanges();
    viewport()->update();
    if (FEditorMode)
        UpdateEditor();
    // Called after the geometry and the editor are updated.
    ColWidthsChanged();
}

int TStringGrid::RowHeights(int row) const
{
    if (row < 0 || row >= FCells.RowCount())
        indexError();
    return FRowHeights[row];
}

void TStringGrid::setRowHeights(int row, int h)
{
    if (row < 0 || row >= FCells.RowCount())
        indexError();
    // A height of 0 hides the row, the same way a zero width hides a column.
    h = std::max(h, 0);
    if (FRowHeights[row] == h)
        return;
    FRowHeights[row] = h;
    UpdateScrollRanges();
    viewport()->update();
    if (FEditorMode)
        UpdateEditor();
    RowHeightsChanged();
}

int TStringGrid::DefaultRowHeight() const { return FDefaultRowHeight; }

void TStringGrid::setDefaultRowHeight(int h)
{
    h = std::max(h, 0);
    if (h == FDefaultRowHeight)
        return;
    FDefaultRowHeight = h;
    // Overwrites every row's height, including heights set one by one; rows added later also get
    // this default.
    std::fill(FRowHeights.begin(), FRowHeights.end(), h);
    UpdateScrollRanges();
    viewport()->update();
    RowHeightsChanged();
}

int TStringGrid::DefaultColWidth() const { return FDefaultColWidth; }

void TStringGrid::setDefaultColWidth(int w)
{
    w = std::max(w, 0);
    if (w == FDefaultColWidth)
        return;
    FDefaultColWidth = w;
    // Overwrites every column width, including columns hidden with 0.
    std::fill(FColWidths.begin(), FColWidths.end(), w);
    UpdateScrollRanges();
    viewport()->update();
    ColWidthsChanged();
}

int TStringGrid::GridLineWidth() const { return FGridLineWidth; }

void TStringGrid::setGridLineWidth(int w)
{
    w = std::max(w, 0);
    if (w == FGridLineWidth)
        return;
    // The line width is added after every visible cell, both to the right and below.
    FGridLineWidth = w;
    UpdateScrollRanges();
    viewport()->update();
    if (FEditorMode)
        UpdateEditor();
}

// ---------------------------------------------------------------- geometry

int TStringGrid::ClientWidth() const { return viewport()->width(); }
int TStringGrid::ClientHeight() const { return viewport()->height(); }

// A zero size takes no space: no cell and no line.
static inline int span(int size, int line) { return size > 0 ? size + line : 0; }

int TStringGrid::MaxTopRow() const
{
    // Walks up from the last row, adding spans until they exceed the space under the fixed rows.
    // For example, with a client height of 100, one fixed row of 20 and a line width of 1, 79
    // pixels remain. With rows of 20 (span 21) the sums are 21, 42, 63, 84, so the result is
    // RowCount - 3 and three rows show. Hidden rows never stop the walk.
    int avail = ClientHeight();
    for (int r = 0; r < FFixedRows; ++r)
        avail -= span(FRowHeights[r], FGridLineWidth);
    int top = FCells.RowCount() - 1;
    int used = 0;
    for (int r = FCells.RowCount() - 1; r >= FFixedRows; --r) {
        used += span(FRowHeights[r], FGridLineWidth);
        if (used > avail && FRowHeights[r] > 0)
            break;
        top = r;
    }
    return std::max(top, FFixedRows);
}

int TStringGrid::MaxLeftCol() const
{
    // Same walk as MaxTopRow, applied to columns and the client width.
    int avail = ClientWidth();
    for (int c = 0; c < FFixedCols; ++c)
        avail -= span(FColWidths[c], FGridLineWidth);
    int left = FCells.ColCount() - 1;
    int used = 0;
    for (int c = FCells.ColCount() - 1; c >= FFixedCols; --c) {
        used += span(FColWidths[c], FGridLineWidth);
        if (used > avail && FColWidths[c] > 0)
            break;
        left = c;
    }
    return std::max(left, FFixedCols);
}

int TStringGrid::ColLeft(int col) const
{
    // Returns the viewport x of the column's left edge, or -1 when the column is scrolled off to
    // the left or starts at or past the right edge. For example, after a single fixed column of 64
    // with a line width of 1, FLeftCol starts at 65.
    if (col < 0 || col >= FCells.ColCount())
        return -1;
    int x = 0;
    if (col < FFixedCols) {
        for (int c = 0; c < col; ++c)
            x += span(FColWidths[c], FGridLineWidth);
        return x;
    }
    if (col < FLeftCol)
        return -1;
    for (int c = 0; c < FFixedCols; ++c)
        x += span(FColWidths[c], FGridLineWidth);
    const int w = ClientWidth();
    for (int c = FLeftCol; c < col; ++c) {
        x += span(FColWidths[c], FGridLineWidth);
        // Stops early, so a far-off column index does not walk the whole list.
        if (x >= w)
            return -1;
    }
    return x < w ? x : -1;
}

int TStringGrid::RowTop(int row) const
{
    // Same rules as ColLeft: a partly visible row still gives its top; a row scrolled away gives
    // -1.
    if (row < 0 || row >= FCells.RowCount())
        return -1;
    int y = 0;
    if (row < FFixedRows) {
        for (int r = 0; r < row; ++r)
            y += span(FRowHeights[r], FGridLineWidth);
        return y;
    }
    if (row < FTopRow)
        return -1;
    for (int r = 0; r < FFixedRows; ++r)
        y += span(FRowHeights[r], FGridLineWidth);
    const int h = ClientHeight();
    for (int r = FTopRow; r < row; ++r) {
        y += span(FRowHeights[r], FGridLineWidth);
        if (y >= h)
            return -1;
    }
    return y < h ? y : -1;
}

QRect TStringGrid::CellRect(int col, int row) const
{
    const int x = ColLeft(col), y = RowTop(row);
    // An off-screen cell gives an empty QRect; InvalidateCell and UpdateEditor test for that with
    // isEmpty. A hidden column or row also gives an empty rect.
    if (x < 0 || y < 0)
        return {};
    return QRect(x, y, FColWidths[col], FRowHeights[row]);
}

int TStringGrid::ColAtX(int x) const
{
    // Gives -1 on a grid line, on a hidden column and past the last column. For example, with a
    // fixed column of 64 and a line width of 1: x = 63 gives column 0, x = 64 is on the line and
    // gives -1, and x = 65 gives FLeftCol.
    if (x < 0)
        return -1;
    int pos = 0;
    for (int c = 0; c < FFixedCols; ++c) {
        const int w = FColWidths[c];
        if (w > 0 && x >= pos && x < pos + w)
            return c;
        pos += span(w, FGridLineWidth);
        if (x < pos)
            return -1; // on the line
    }
    const int cw = ClientWidth();
    for (int c = FLeftCol; c < FCells.ColCount() && pos < cw; ++c) {
        const int w = FColWidths[c];
        if (w > 0 && x >= pos && x < pos + w)
            return c;
        pos += span(w, FGridLineWidth);
        if (x < pos)
            return -1;
    }
    return -1;
}

int TStringGrid::RowAtY(int y) const
{
    // Mirrors ColAtX for rows.
    if (y < 0)
        return -1;
    int pos = 0;
    for (int r = 0; r < FFixedRows; ++r) {
        const int h = FRowHeights[r];
        if (h > 0 && y >= pos && y < pos + h)
            return r;
        pos += span(h, FGridLineWidth);
        if (y < pos)
            return -1;
    }
    const int ch = ClientHeight();
    for (int r = FTopRow; r < FCells.RowCount() && pos < ch; ++r) {
        const int h = FRowHeights[r];
        if (h > 0 && y >= pos && y < pos + h)
            return r;
        pos += span(h, FGridLineWidth);
        if (y < pos)
            return -1;
    }
    return -1;
}

void TStringGrid::MouseToCell(int x, int y, int &col, int &row) const
{
    col = ColAtX(x);
    row = RowAtY(y);
    // Both results become -1 when either misses, so a caller need test only one.
    if (col < 0 || row < 0)
        col = row = -1;
}

int TStringGrid::VisibleRowCount() const
{
    // Counts the rows from FTopRow that fit, allowing the last row's bottom line to be cut off.
    // With 79 pixels and spans of 21, the sums 21, 42, 63 fit and 84 - 1 = 83 stops, giving 3.
    // With 83 pixels the count is 4. Hidden rows count too.
    int avail = ClientHeight();
    for (int r = 0; r < FFixedRows; ++r)
        avail -= span(FRowHeights[r], FGridLineWidth);
    int n = 0, used = 0;
    for (int r = FTopRow; r < FCells.RowCount(); ++r) {
        used += span(FRowHeights[r], FGridLineWidth);
        if (used - FGridLineWidth > avail && FRowHeights[r] > 0)
            break;
        ++n;
    }
    return n;
}

int TStringGrid::VisibleColCount() const
{
    // Same count as VisibleRowCount, applied to columns.
    int avail = ClientWidth();
    for (int c = 0; c < FFixedCols; ++c)
        avail -= span(FColWidths[c], FGridLineWidth);
    int n = 0, used = 0;
    for (int c = FLeftCol; c < FCells.ColCount(); ++c) {
        used += span(FColWidths[c], FGridLineWidth);
        if (used - FGridLineWidth > avail && FColWidths[c] > 0)
            break;
        ++n;
    }
    return n;
}

int TStringGrid::TopRow() const { return FTopRow; }
void TStringGrid::setTopRow(int r) { SetTopLeft(r, FLeftCol); }
int TStringGrid::LeftCol() const { return FLeftCol; }
void TStringGrid::setLeftCol(int c) { SetTopLeft(FTopRow, c); }

void TStringGrid::SetTopLeft(int top, int left)
{
    // Both indexes are clamped into [fixed count, maximum], so callers may pass any value; for
    // example, PageDown passes FTopRow + page unchecked.
    top = std::max(FFixedRows, std::min(top, std::max(FFixedRows, MaxTopRow())));
    left = std::max(FFixedCols, std::min(left, std::max(FFixedCols, MaxLeftCol())));
    if (top == FTopRow && left == FLeftCol)
        return;
    FTopRow = top;
    FLeftCol = left;
    // setValue makes Qt call scrollContentsBy; the flag stops that call from re-entering
    // SetTopLeft. A bar's value is the index minus the fixed count, so FTopRow 5 with 2 fixed rows
    // gives value 3.
    FInScrollUpdate = true;
    verticalScrollBar()->setValue(FTopRow - FFixedRows);
    horizontalScrollBar()->setValue(FLeftCol - FFixedCols);
    FInScrollUpdate = false;
    viewport()->update();
    if (FEditorMode)
        UpdateEditor();
    TopLeftChanged();
}

void TStringGrid::UpdateScrollRanges()
{
    FInScrollUpdate = true;
    auto *vb = verticalScrollBar();
    auto *hb = horizontalScrollBar();
    setVerticalScrollBarPolicy(FScrollBars == ssVertical || FScrollBars == ssBoth ? Qt::ScrollBarAsNeeded
                                                                                  : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(FScrollBars == ssHorizontal || FScrollBars == ssBoth ? Qt::ScrollBarAsNeeded
                                                                                      : Qt::ScrollBarAlwaysOff);
    // Ranges count rows and columns; the page step is the number that fit fully, and at least 1.
    vb->setRange(0, std::max(0, MaxTopRow() - FFixedRows));
    vb->setPageStep(std::max(1, VisibleRowCount()));
    hb->setRange(0, std::max(0, MaxLeftCol() - FFixedCols));
    hb->setPageStep(std::max(1, VisibleColCount()));
    FInScrollUpdate = false;
    // The counts or the client size may have lowered the maximum, so the top-left is clamped again
    // here. TopLeftChanged is called directly, without SetTopLeft's repaint.
    const int top = std::max(FFixedRows, std::min(FTopRow, std::max(FFixedRows, MaxTopRow())));
    const int left = std::max(FFixedCols, std::min(FLeftCol, std::max(FFixedCols, MaxLeftCol())));
    if (top != FTopRow || left != FLeftCol) {
        FTopRow = top;
        FLeftCol = left;
        TopLeftChanged();
    }
    // Puts the clamped values back into the bars without starting the feedback loop.
    FInScrollUpdate = true;
    vb->setValue(FTopRow - FFixedRows);
    hb->setValue(FLeftCol - FFixedCols);
    FInScrollUpdate = false;
}

void TStringGrid::scrollContentsBy(int, int)
{
    // The pixel deltas are ignored; the grid always moves by whole rows and columns, taken from
    // the bars' values.
    if (FInScrollUpdate)
        return;
    SetTopLeft(verticalScrollBar()->value() + FFixedRows, horizontalScrollBar()->value() + FFixedCols);
}

void TStringGrid::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    // A new viewport size changes MaxTopRow, MaxLeftCol and the page steps.
    UpdateScrollRanges();
    if (FEditorMode)
        UpdateEditor();
}

// ---------------------------------------------------------------- current cell, selection

int TStringGrid::Col() const { return FCol; }
int TStringGrid::Row() const { return FRow; }

void TStringGrid::setCol(int c)
{
    if (c < 0 || c >= FCells.ColCount())
        indexError();
    // FocusCell also moves the anchor, so the selection collapses to the new cell and Click fires.
    if (c != FCol)
        FocusCell(c, FRow, true);
}

void TStringGrid::setRow(int r)
{
    if (r < 0 || r >= FCells.RowCount())
        indexError();
    if (r != FRow)
        FocusCell(FCol, r, true);
}

void TStringGrid::FocusCell(int col, int row, bool moveAnchor)
{
    // The public setters and the keyboard go through here; the selection setter and the mouse call
    // MoveCurrent directly.
    MoveCurrent(col, row, moveAnchor, true);
    Click();
}

bool TStringGrid::SelectCell(int col, int row)
{
    // The default allows the move; an OnSelectCell handler vetoes it by setting can to false.
    bool can = true;
    if (OnSelectCell)
        OnSelectCell(this, col, row, can);
    return can;
}

void TStringGrid::MoveCurrent(int col, int row, bool moveAnchor, bool show)
{
    if (col < 0 || row < 0 || col >= FCells.ColCount() || row >= FCells.RowCount())
        indexError();
    // The veto is checked first, so a refused move changes nothing at all.
    if (!SelectCell(col, row))
        return;
    const bool changed = col != FCol || row != FRow;
    // The editor is hidden before the indexes change so it is not left over the old cell; with
    // goAlwaysShowEditor it follows the cell through UpdateEditor below.
    if (changed && FEditorMode && !(FOptions & goAlwaysShowEditor))
        HideEditor();
    FCol = col;
    FRow = row;
    // Without goRangeSelect the anchor always follows, so the selection stays a single cell or a
    // single row.
    if (moveAnchor || !(FOptions & goRangeSelect)) {
        FAnchorCol = col;
        FAnchorRow = row;
    }
    if (show)
        ScrollInView(col, row);
    viewport()->update();
    if (FEditorMode || (FOptions & goAlwaysShowEditor))
        UpdateEditor();
    // The event is sent only when the cell actually changed, although the repaint happens every
    // time.
    if (changed)
        gridaccess::currentCellChanged(this);
}

void TStringGrid::ScrollInView(int col, int row)
{
    // Fixed rows and hidden columns never scroll. Keeping the larger of the old and new top leaves
    // the view still when the cell is already visible.
    int top = FTopRow, left = FLeftCol;
    if (row >= FFixedRows) {
        if (row < top) {
            top = row;
        } else {
            // Smallest top row that keeps the row fully visible.
            int avail = ClientHeight();
            for (int r = 0; r < FFixedRows; ++r)
                avail -= span(FRowHeights[r], FGridLineWidth);
            // Finds the smallest top row that keeps the row fully shown; the r != row test always
            // counts the row itself, even one taller than the view. For example, with 79 pixels,
            // spans of 21, row 10 and FTopRow 2: the sums are 21, 42, 63, then 84 - 1 > 79 stops
            // at r = 7, so the top becomes 8.
            int used = 0, t = row;
            for (int r = row; r >= FFixedRows; --r) {
                used += span(FRowHeights[r], FGridLineWidth);
                if (used - FGridLineWidth > avail && r != row)
                    break;
                t = r;
            }
            top = std::max(top, t);
        }
    }
    if (col >= FFixedCols && FColWidths[col] > 0) {
        if (col < left) {
            left = col;
        } else {
            int avail = ClientWidth();
            for (int c = 0; c < FFixedCols; ++c)
                avail -= span(FColWidths[c], FGridLineWidth);
            int used = 0, l = col;
            for (int c = col; c >= FFixedCols; --c) {
                used += span(FColWidths[c], FGridLineWidth);
                if (used - FGridLineWidth > avail && c != col)
                    break;
                l = c;
            }
            left = std::max(left, l);
        }
    }
    SetTopLeft(top, left);
}

TGridRect TStringGrid::Selection() const
{
    // Normalises the anchor and the current cell. For example, anchor (3,7) and current (1,2) give
    // Left 1, Right 3, Top 2, Bottom 7. goRowSelect widens the range to every scrollable column.
    TGridRect r;
    r.Left = std::min(FAnchorCol, FCol);
    r.Right = std::max(FAnchorCol, FCol);
    r.Top = std::min(FAnchorRow, FRow);
    r.Bottom = std::max(FAnchorRow, FRow);
    if (FOptions & goRowSelect) {
        r.Left = FFixedCols;
        r.Right = FCells.ColCount() - 1;
    }
    return r;
}

void TStringGrid::setSelection(const TGridRect &r)
{
    // The rectangle is not required to be ordered: Selection() normalises it.
    if (r.Left < 0 || r.Top < 0 || r.Right >= FCells.ColCount() || r.Bottom >= FCells.RowCount())
        indexError();
    // Anchor at the first corner, current cell at the other; no click.
    FAnchorCol = r.Left;
    FAnchorRow = r.Top;
    MoveCurrent(r.Right, r.Bottom, false, true);
    // Set again because MoveCurrent moves the anchor onto the current cell when goRangeSelect is
    // off.
    FAnchorCol = r.Left;
    FAnchorRow = r.Top;
    viewport()->update();
    gridaccess::selectionChanged(this);
}

bool TStringGrid::CellInSelection(int col, int row) const
{
    const TGridRect s = Selection();
    // All four bounds are inclusive.
    return col >= s.Left && col <= s.Right && row >= s.Top && row <= s.Bottom;
}

TGridOptions TStringGrid::Options() const { return FOptions; }

void TStringGrid::setOptions(TGridOptions o)
{
    if (o == FOptions)
        return;
    // A row-selecting grid has no single cell to edit; ShowEditor also refuses while goRowSelect
    // is set.
    if (o & goRowSelect)
        o &= ~goAlwaysShowEditor;
    FOptions = o;
    // Removing goEditing closes an open editor; setting always-show together with editing opens it
    // at once.
    if (!(o & goEditing) && FEditorMode)
        HideEditor();
    if ((o & goAlwaysShowEditor) && (o & goEditing))
        ShowEditor();
    viewport()->update();
}

QColor TStringGrid::FixedColor() const { return FFixedColor; }
void TStringGrid::setFixedColor(const QColor &c)
{
    FFixedColor = c;
    viewport()->update();
}
QColor TStringGrid::Color() const { return FColor; }
void TStringGrid::setColor(const QColor &c)
{
    FColor = c;
    viewport()->update();
}

TScrollStyle TStringGrid::ScrollBars() const { return FScrollBars; }
void TStringGrid::setScrollBars(TScrollStyle s)
{
    FScrollBars = s;
    // The new policies take effect inside UpdateScrollRanges.
    UpdateScrollRanges();
}

bool TStringGrid::DefaultDrawing() const { return FDefaultDrawing; }
void TStringGrid::setDefaultDrawing(bool on)
{
    FDefaultDrawing = on;
    viewport()->update();
}

// Non-null only while PaintCell runs DrawCell, so an OnDrawCell handler can paint through it.
QPainter *TStringGrid::Canvas() { return FCanvas; }
TGridState TStringGrid::GridState() const { return FGridState; }

void TStringGrid::InvalidateCell(int col, int row)
{
    // A hidden grid or one whose repaints are held back would drop the request anyway;
    // filling thousands of cells should not pay for finding each one on screen.
    if (!viewport()->isVisible() || !viewport()->updatesEnabled())
        return;
    const QRect r = CellRect(col, row);
    if (!r.isEmpty())
        viewport()->update(r.adjusted(0, 0, FGridLineWidth, FGridLineWidth));
}

void TStringGrid::InvalidateGrid() { viewport()->update(); }

// ---------------------------------------------------------------- row and column moves

using gridcore::MoveItem;
using gridcore::MovedIndex;

void TStringGrid::MoveRow(int fromIndex, int toIndex)
{
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= FCells.RowCount() || toIndex >= FCells.RowCount())
        indexError();
    if (fromIndex == toIndex)
        return;
    // The editor is closed before the data moves, so it does not show stale text over the moved
    // row.
    HideEditor();
    FCells.MoveRow(fromIndex, toIndex);
    MoveItem(FRowHeights, fromIndex, toIndex);
    // The current row and the anchor go through MovedIndex with the same from and to as the store
    // and the heights.
    FRow = MovedIndex(FRow, fromIndex, toIndex);
    FAnchorRow = MovedIndex(FAnchorRow, fromIndex, toIndex);
    ClampCurrent();
    UpdateScrollRanges();
    viewport()->update();
    gridaccess::contentsChanged(this);
}

void TStringGrid::MoveColumn(int fromIndex, int toIndex)
{
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= FCells.ColCount() || toIndex >= FCells.ColCount())
        indexError();
    if (fromIndex == toIndex)
        return;
    HideEditor();
    FCells.MoveColumn(fromIndex, toIndex);
    MoveItem(FColWidths, fromIndex, toIndex);
    FCol = MovedIndex(FCol, fromIndex, toIndex);
    FAnchorCol = MovedIndex(FAnchorCol, fromIndex, toIndex);
    ClampCurrent();
    UpdateScrollRanges();
    viewport()->update();
    gridaccess::contentsChanged(this);
}

void TStringGrid::DeleteRow(int index)
{
    if (index < 0 || index >= FCells.RowCount())
        indexError();
    // Moving the row to the end lets the count reduction drop it. With a single row the count
    // stays 1, because setRowCount never goes below one.
    MoveRow(index, FCells.RowCount() - 1);
    setRowCount(FCells.RowCount() - 1);
}

void TStringGrid::DeleteColumn(int index)
{
    if (index < 0 || index >= FCells.ColCount())
        indexError();
    // Same approach as DeleteRow, applied to columns.
    MoveColumn(index, FCells.ColCount() - 1);
    setColCount(FCells.ColCount() - 1);
}

// ---------------------------------------------------------------- painting

// What every cell of one paint shares.
struct TStringGrid::PaintLook {
    // The clip rectangle and the palette colours are read once per paint instead of once per cell.
    QRect clip;
    QColor line, highlight, highlightText, text, buttonText;
    bool focused = false;
};

int TStringGrid::ColumnsOnScreen(std::vector<std::pair<int, int>> &cols) const
{
    // Appends (column, x) pairs to cols without clearing it. Hidden columns take no x and are left
    // out. Returns the x just past the last column's line, which is the grid's right edge.
    const int w = ClientWidth();
    int x = 0;
    for (int c = 0; c < FFixedCols && x < w; ++c) {
        if (FColWidths[c] > 0)
            cols.emplace_back(c, x);
        x += span(FColWidths[c], FGridLineWidth);
    }
    for (int c = FLeftCol; c < FCells.ColCount() && x < w; ++c) {
        if (FColWidths[c] > 0)
            cols.emplace_back(c, x);
        x += span(FColWidths[c], FGridLineWidth);
    }
    return x;
}

void TStringGrid::paintEvent(QPaintEvent *e)
{
    // Fixed rows paint first from the top, then rows from FTopRow. Each PaintRow returns the y
    // where the next row starts.
    QPainter p(viewport());
    const int w = ClientWidth(), h = ClientHeight();
    const QPalette &pal = palette();
    const PaintLook look{e->rect(),
                         pal.color(QPalette::Mid),
                         pal.color(QPalette::Highlight),
                         pal.color(QPalette::HighlightedText),
                         pal.color(QPalette::Text),
                         pal.color(QPalette::ButtonText),
                         hasFocus() || (FEditor && FEditor->hasFocus())};
    std::vector<std::pair<int, int>> cols; // columns on screen, with their x
    const int gridRight = ColumnsOnScreen(cols);
    int y = 0;
    for (int r = 0; r < FFixedRows && y < h; ++r)
        y = PaintRow(p, r, y, cols, look);
    for (int r = FTopRow; r < FCells.RowCount() && y < h; ++r)
        y = PaintRow(p, r, y, cols, look);
    // Area beyond the last row and column
    const QColor empty = pal.color(QPalette::Window);
    if (gridRight < w)
        p.fillRect(QRect(gridRight, 0, w - gridRight, h), empty);
    if (y < h)
        p.fillRect(QRect(0, y, std::min(gridRight, w), h - y), empty);
}

int TStringGrid::PaintRow(QPainter &p, int r, int y, const std::vector<std::pair<int, int>> &cols,
                          const PaintLook &look)
{
    const int rh = FRowHeights[r];
    // A hidden row takes no space, so the same y goes to the next row.
    if (rh <= 0)
        return y;
    // Whole rows outside the clip are skipped; cells are then tested against the clip with their
    // lines included.
    if (y + rh + FGridLineWidth > look.clip.top() && y <= look.clip.bottom()) {
        for (const auto &[c, cx] : cols) {
            const QRect cell(cx, y, FColWidths[c], rh);
            if (cell.adjusted(0, 0, FGridLineWidth, FGridLineWidth).intersects(look.clip))
                PaintCell(p, c, r, cell, look);
        }
    }
    return y + span(rh, FGridLineWidth);
}

void TStringGrid::PaintCell(QPainter &p, int c, int r, const QRect &cell, const PaintLook &look)
{
    // Fixed cells are never marked focused or selected.
    const bool fixed = c < FFixedCols || r < FFixedRows;
    TGridDrawState state = 0;
    if (fixed)
        state |= gdFixed;
    else {
        if (look.focused && c == FCol && r == FRow)
            state |= gdFocused;
        if (CellInSelection(c, r))
            state |= gdSelected;
    }
    QColor bg = fixed ? FFixedColor : FColor;
    QColor fg = fixed ? look.buttonText : look.text;
    // Selected cells get highlight colours, except the focused cell, which keeps the base colours
    // unless goDrawFocusSelected or goRowSelect is set. For example, in a range, the current cell
    // stays plain and gets the dotted rectangle instead.
    if ((state & gdSelected) && (!(state & gdFocused) || (FOptions & (goDrawFocusSelected | goRowSelect)))) {
        bg = look.highlight;
        fg = look.highlightText;
    }
    // The painter is saved and restored around DrawCell, so that an OnDrawCell handler's pen,
    // brush or clip changes do not reach the next cell; the clip keeps the handler's drawing
    // inside the cell.
    p.save();
    p.setClipRect(cell);
    p.setFont(font());
    p.setBrush(bg);
    p.setPen(fg);
    if (FDefaultDrawing)
        p.fillRect(cell, bg);
    FCanvas = &p;
    DrawCell(c, r, cell, state);
    FCanvas = nullptr;
    p.restore();
    // Drawn after restore and inset by one pixel to stay inside the cell; skipped while the editor
    // covers the cell.
    if (FDefaultDrawing && (state & gdFocused) && !(FOptions & goRowSelect) && !(FEditor && FEditor->isVisible())) {
        QPen dot(fg, 1, Qt::DotLine);
        p.save();
        p.setPen(dot);
        p.setBrush(Qt::NoBrush);
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        p.restore();
    }
    // Lines right and below the cell
    if (FGridLineWidth > 0) {
        const bool vline = fixed ? (FOptions & goFixedVertLine) : (FOptions & goVertLine);
        const bool hline = fixed ? (FOptions & goFixedHorzLine) : (FOptions & goHorzLine);
        // A line kind that is turned off is painted in FColor, so no stale pixels remain. The
        // horizontal strip is one line width longer, to cover the corner.
        p.fillRect(QRect(cell.right() + 1, cell.top(), FGridLineWidth, cell.height() + FGridLineWidth),
                   vline ? look.line : FColor);
        p.fillRect(QRect(cell.left(), cell.bottom() + 1, FColWidths[c] + FGridLineWidth, FGridLineWidth),
                   hline ? look.line : FColor);
    }
}

void TStringGrid::DrawCell(int col, int row, const QRect &rect, TGridDrawState state)
{
    // The default text is inset 2 pixels, on one line, and clipped by the cell clip set in
    // PaintCell.
    if (FDefaultDrawing && FCanvas) {
        const QString t = Cells(col, row);
        if (!t.isEmpty())
            FCanvas->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t);
    }
    // The handler runs after the default text, so it can draw over it. With default drawing off,
    // only the handler draws and there is no background fill.
    if (OnDrawCell)
        OnDrawCell(this, col, row, rect, state);
}

// ---------------------------------------------------------------- notifications

void TStringGrid::Click()
{
    if (OnClick)
        OnClick(this);
}
void TStringGrid::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}
void TStringGrid::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}
void TStringGrid::DoExit()
{
    if (OnExit)
        OnExit(this);
}
void TStringGrid::TopLeftChanged()
{
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}
// These are empty hooks here; they are called after widths, heights or counts change and on every
// key press.
void TStringGrid::ColWidthsChanged() {}
void TStringGrid::RowHeightsChanged() {}
void TStringGrid::SizeChanged(int, int) {}
void TStringGrid::ExtraKeyDown(QKeyEvent *) {}

// ---------------------------------------------------------------- editor

bool TStringGrid::EditorMode() const { return FEditorMode; }
QLineEdit *TStringGrid::InplaceEditor() const { return FEditor; }
// FEditorMode can stay true while the editor is hidden, because UpdateEditor hides it when the
// current cell is off screen.
bool TStringGrid::IsEditorActive() const { return FEditorMode && FEditor && FEditor->isVisible(); }

void TStringGrid::setEditorMode(bool on)
{
    // Turning the mode off is ignored while goAlwaysShowEditor holds.
    if (on)
        ShowEditor();
    else if (!(FOptions & goAlwaysShowEditor))
        HideEditor();
}

void TStringGrid::ShowEditor()
{
    if (!(FOptions & goEditing) || (FOptions & goRowSelect))
        return;
    // The editor is built once, as a child of the viewport, so CellRect's viewport coordinates
    // place it directly. The event filter passes its navigation keys and focus changes to the
    // grid.
    if (!FEditor) {
        FEditor = new QLineEdit(viewport());
        FEditor->setFrame(false);
        FEditor->installEventFilter(this);
        // textEdited fires only for user edits, not for setText, and writes straight into the
        // store with no cellChanged event or repaint, since the editor covers the cell. The bounds
        // test covers counts that shrank while the editor was open.
        connect(FEditor, &QLineEdit::textEdited, this, [this](const QString &t) {
            if (FEditorMode && FRow < FCells.RowCount() && FCol < FCells.ColCount())
                FCells.setCell(FCol, FRow, t);
        });
    }
    FEditorMode = true;
    UpdateEditor();
}

void TStringGrid::HideEditor()
{
    if (!FEditorMode)
        return;
    // No text is committed here, because each edit already reached the store as it was typed.
    FEditorMode = false;
    if (FEditor) {
        const bool hadFocus = FEditor->hasFocus();
        FEditor->hide();
        // Focus goes back to the grid so the keyboard keeps working. FFocusInside stops
        // focusInEvent from treating this as a new entry.
        if (hadFocus)
            setFocus(Qt::OtherFocusReason);
    }
    viewport()->update();
}

void TStringGrid::UpdateEditor()
{
    if (!FEditor || !FEditorMode)
        return;
    const QRect r = CellRect(FCol, FRow);
    // A fixed cell or an off-screen cell hides the editor while editor mode stays on, so scrolling
    // back shows it again.
    if (r.isEmpty() || FCol < FFixedCols || FRow < FFixedRows) {
        FEditor->hide();
        return;
    }
    FEditor->setGeometry(r);
    const QString t = Cells(FCol, FRow);
    // Set only when different, which keeps the cursor position. selectAll runs only when the
    // editor first appears.
    if (FEditor->text() != t)
        FEditor->setText(t);
    if (!FEditor->isVisible()) {
        FEditor->show();
        FEditor->selectAll();
    }
    // Focus is taken into the editor only when the grid itself holds it.
    if (hasFocus())
        FEditor->setFocus(Qt::OtherFocusReason);
}

bool TStringGrid::eventFilter(QObject *o, QEvent *e)
{
    if (o == FEditor) {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            // Vertical, page, Enter, Escape and Tab keys go to the grid's keyPressEvent and are
            // consumed. Left, Right, Home and End stay in the editor for cursor movement.
            switch (k->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                keyPressEvent(k);
                return true;
            default:
                break;
            }
        } else if (e->type() == QEvent::FocusIn) {
            // Focus arriving straight in the editor counts as entering the grid once.
            if (!FFocusInside) {
                FFocusInside = true;
                viewport()->update();
                DoEnter();
            }
        } else if (e->type() == QEvent::FocusOut) {
            auto *f = static_cast<QFocusEvent *>(e);
            QWidget *now = QApplication::focusWidget();
            // Focus moving from the editor to the grid is not an exit. Any other move is handled
            // like the grid losing focus.
            if (now != this && f->reason() != Qt::PopupFocusReason)
                focusOutEvent(f);
        }
    }
    // The base result is returned, so focus events still reach the editor.
    return QAbstractScrollArea::eventFilter(o, e);
}

// ---------------------------------------------------------------- focus

void TStringGrid::focusInEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusInEvent(e);
    viewport()->update();
    // Coming back from our own editor is no new entry.
    if (FFocusInside)
        return;
    FFocusInside = true;
    DoEnter();
    // UpdateEditor moves focus on into the editor when editor mode is on.
    if (FEditorMode)
        UpdateEditor();
}

void TStringGrid::focusOutEvent(QFocusEvent *e)
{
    // Another window becoming active, a pop-up, or our window going away is no
    // exit: the focus comes back to us with the window.
    if (e && (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)) {
        QAbstractScrollArea::focusOutEvent(e);
        return;
    }
    // A hidden grid or window is no exit either.
    if (!isVisible() || !window()->isVisible()) {
        QAbstractScrollArea::focusOutEvent(e);
        return;
    }
    QWidget *now = QApplication::focusWidget();
    // Focus passing to our own editor keeps the grid entered.
    if (FEditor && now == FEditor)
        return;
    if (now == this)
        return;
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
    if (!FFocusInside)
        return;
    // DoExit fires once for each DoEnter.
    FFocusInside = false;
    DoExit();
}

bool TStringGrid::focusNextPrevChild(bool next)
{
    // With goTabs, returning false keeps Tab away from the focus chain, so it reaches
    // keyPressEvent and moves between cells.
    if (FOptions & goTabs)
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// ---------------------------------------------------------------- keyboard

int TStringGrid::NextVisibleRow(int row, int step) const
{
    // Skips zero-height rows inside the scrollable range and returns the start row when no visible
    // row lies in that direction. For example, with one fixed row and rows 2 and 3 hidden, (1, +1)
    // gives 4 and (1, -1) gives 1. Callers pass RowCount with -1 to get the last visible row.
    int r = row + step;
    while (r >= FFixedRows && r < FCells.RowCount() && FRowHeights[r] == 0)
        r += step;
    if (r < FFixedRows || r >= FCells.RowCount())
        return row;
    return r;
}

int TStringGrid::NextVisibleCol(int col, int step) const
{
    // Same rules as NextVisibleRow, applied to columns.
    int c = col + step;
    while (c >= FFixedCols && c < FCells.ColCount() && FColWidths[c] == 0)
        c += step;
    if (c < FFixedCols || c >= FCells.ColCount())
        return col;
    return c;
}

TStringGrid::KeyOutcome TStringGrid::MoveKey(QKeyEvent *e, int &col, int &row)
{
    // Only computes the target into col and row. Scrolled means the view moved and nothing else
    // should happen; Unhandled lets other handlers try the key.
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool rowSelect = FOptions & goRowSelect;
    const int page = std::max(1, VisibleRowCount());
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        row = NextVisibleRow(row, e->key() == Qt::Key_Up ? -1 : 1);
        return KeyOutcome::Handled;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = e->key() == Qt::Key_Left ? -1 : 1;
        // A row-selecting grid has no current column to move: the view scrolls sideways.
        if (rowSelect) {
            SetTopLeft(FTopRow, NextVisibleCol(FLeftCol, step));
            return KeyOutcome::Scrolled;
        }
        col = NextVisibleCol(col, step);
        return KeyOutcome::Handled;
    }
    // Moves the cell and the top row by the same page, the number of rows that fit; SetTopLeft
    // clamps the top.
    case Qt::Key_PageUp:
        for (int i = 0; i < page; ++i)
            row = NextVisibleRow(row, -1);
        SetTopLeft(std::max(FFixedRows, FTopRow - page), FLeftCol);
        return KeyOutcome::Handled;
    case Qt::Key_PageDown:
        for (int i = 0; i < page; ++i)
            row = NextVisibleRow(row, 1);
        SetTopLeft(FTopRow + page, FLeftCol);
        return KeyOutcome::Handled;
    case Qt::Key_Home:
    case Qt::Key_End: {
        const bool home = e->key() == Qt::Key_Home;
        // Ctrl goes to the first or last cell of the table. Row selection goes to the first or
        // last row. Otherwise the keys go to the first or last column of the current row.
        if (ctrl || rowSelect) {
            row = home ? FirstVisibleRow() : NextVisibleRow(FCells.RowCount(), -1);
            if (ctrl)
                col = home ? NextVisibleCol(FFixedCols - 1, 1) : NextVisibleCol(FCells.ColCount(), -1);
        } else
            col = home ? NextVisibleCol(FFixedCols - 1, 1) : NextVisibleCol(FCells.ColCount(), -1);
        return KeyOutcome::Handled;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Without goTabs, Tab is left for Qt's focus chain.
        if (!(FOptions & goTabs))
            return KeyOutcome::Unhandled;
        TabTo(e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier), col, row);
        return KeyOutcome::Handled;
    default:
        return KeyOutcome::Unhandled;
    }
}

int TStringGrid::FirstVisibleRow() const
{
    // An empty height vector keeps NextVisibleRow from reading it.
    return FRowHeights.empty() ? FFixedRows : NextVisibleRow(FFixedRows - 1, 1);
}

void TStringGrid::TabTo(bool back, int &col, int &row) const
{
    // Past the row's last (first) column the next (previous) row's first (last) column.
    const int step = back ? -1 : 1;
    // For example, forward from the last column of row 3 goes to the first visible column of row
    // 4. On the last row, Tab leaves the cell where it is.
    const int c = NextVisibleCol(col, step);
    if (c != col) {
        col = c;
        return;
    }
    const int r = NextVisibleRow(row, step);
    if (r == row)
        return;
    row = r;
    col = back ? NextVisibleCol(FCells.ColCount(), -1) : NextVisibleCol(FFixedCols - 1, 1);
}

bool TStringGrid::EditorKey(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        // F2 opens the editor keeping the cell's text, with the cursor placed and nothing
        // selected.
        if (FOptions & goEditing) {
            ShowEditor();
            if (FEditor && FEditor->isVisible())
                FEditor->deselect();
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter toggles the editor; with always-show it only opens it.
        if (FOptions & goEditing) {
            if (FEditorMode && !(FOptions & goAlwaysShowEditor))
                HideEditor();
            else
                ShowEditor();
        }
        return true;
    case Qt::Key_Escape:
        // Escape is consumed only when it closes the editor, and nothing is reverted, because
        // typed text is already stored.
        if (FEditorMode && !(FOptions & goAlwaysShowEditor)) {
            HideEditor();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TStringGrid::TypeIntoEditor(QKeyEvent *e)
{
    // A printable key on an editable cell opens the editor with that character.
    const bool ctrlOrAlt = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (!(FOptions & goEditing) || (FOptions & goRowSelect) || FEditorMode || e->text().isEmpty()
        || !e->text().at(0).isPrint() || ctrlOrAlt)
        return false;
    ShowEditor();
    if (!FEditor || !FEditor->isVisible())
        return false;
    // The typed character replaces the cell's text. textEdited is emitted by hand, since setText
    // does not emit it, so the store gets the character through the handler from ShowEditor. For
    // example, typing "a" on "hello" leaves "a".
    FEditor->setText(e->text());
    emit FEditor->textEdited(e->text());
    return true;
}

void TStringGrid::keyPressEvent(QKeyEvent *e)
{
    int col = FCol, row = FRow;
    const KeyOutcome outcome = MoveKey(e, col, row);
    // A sideways scroll ends here, with no FocusCell, ExtraKeyDown or OnKeyPressed.
    if (outcome == KeyOutcome::Scrolled)
        return;
    bool handled = outcome == KeyOutcome::Handled || EditorKey(e);
    if (!handled)
        handled = TypeIntoEditor(e);

    const bool shift = e->modifiers() & Qt::ShiftModifier;
    // With Shift and goRangeSelect the anchor stays where it is, so the selection grows; FocusCell
    // also fires Click.
    if (col != FCol || row != FRow)
        FocusCell(col, row, !(shift && (FOptions & goRangeSelect)));
    ExtraKeyDown(e);
    if (!handled)
        QAbstractScrollArea::keyPressEvent(e);
    else
        e->accept();
    // Called for handled and unhandled keys alike.
    if (OnKeyPressed)
        OnKeyPressed(this, e);
}

// ---------------------------------------------------------------- mouse

int TStringGrid::SizingLineAt(int x, int y) const
{
    // Returns the column whose right line is within kSizingMargin of x, testing only over the
    // fixed header rows. For example, a first fixed column of 64 with a line width of 1 has its
    // line at x 64, so x from 61 to 67 picks column 0.
    if (!(FOptions & goColSizing))
        return -1;
    const int r = RowAtY(y);
    int fixedH = 0;
    for (int i = 0; i < FFixedRows; ++i)
        fixedH += span(FRowHeights[i], FGridLineWidth);
    if (!(y >= 0 && y < fixedH) && !(r >= 0 && r < FFixedRows))
        return -1;
    int pos = 0;
    auto test = [&](int c) -> bool {
        pos += span(FColWidths[c], FGridLineWidth);
        return FColWidths[c] > 0 && std::abs(x - (pos - FGridLineWidth)) <= kSizingMargin;
    };
    for (int c = 0; c < FFixedCols; ++c)
        if (test(c))
            return c;
    // The bound runs one margin past the right edge, so a line at that edge can still be grabbed.
    for (int c = FLeftCol; c < FCells.ColCount() && pos < ClientWidth() + kSizingMargin; ++c)
        if (test(c))
            return c;
    return -1;
}

void TStringGrid::mousePressEvent(QMouseEvent *e)
{
    // Focus is taken first, so DoEnter runs before the selection changes.
    if (!hasFocus() && !(FEditor && FEditor->hasFocus()))
        setFocus(Qt::MouseFocusReason);
    // Buttons other than the left one only take focus.
    if (e->button() != Qt::LeftButton) {
        e->accept();
        return;
    }
    const QPoint pt = e->position().toPoint();
    const int sizing = SizingLineAt(pt.x(), pt.y());
    if (sizing >= 0) {
        FGridState = gsColSizing;
        FSizingCol = sizing;
        FSizingStartX = pt.x();
        // The start x and the start width let mouseMoveEvent compute the width from the drag
        // distance.
        FSizingStartWidth = FColWidths[sizing];
        e->accept();
        return;
    }
    int col, row;
    MouseToCell(pt.x(), pt.y(), col, row);
    // Only a data cell starts a selection drag. Click is not fired here but on release.
    if (col >= FFixedCols && row >= FFixedRows) {
        const bool extend = (e->modifiers() & Qt::ShiftModifier) && (FOptions & goRangeSelect);
        if (extend)
            MoveCurrent(col, row, false, true);
        else
            MoveCurrent(col, row, true, true);
        FGridState = gsSelecting;
    }
    e->accept();
}

void TStringGrid::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    if (FGridState == gsColSizing) {
        // The width never drops below 1, so dragging cannot hide a column. For example, a start
        // width of 64 dragged 100 pixels left gives 1.
        setColWidths(FSizingCol, std::max(1, FSizingStartWidth + pt.x() - FSizingStartX));
        e->accept();
        return;
    }
    if (FGridState == gsSelecting && (e->buttons() & Qt::LeftButton)) {
        // Dragging past an edge scrolls by one row.
        int col, row;
        int y = pt.y();
        // Each move event past an edge scrolls one row. The point is then clamped into the
        // viewport so the row at that edge is taken.
        if (y >= ClientHeight() && FTopRow < MaxTopRow())
            SetTopLeft(FTopRow + 1, FLeftCol);
        else if (y < 0 && FTopRow > FFixedRows)
            SetTopLeft(FTopRow - 1, FLeftCol);
        y = std::max(0, std::min(y, ClientHeight() - 1));
        MouseToCell(std::max(0, std::min(pt.x(), ClientWidth() - 1)), y, col, row);
        if (col >= FFixedCols && row >= FFixedRows && (col != FCol || row != FRow))
            MoveCurrent(col, row, false, true);
        e->accept();
        return;
    }
    // Without a drag, only the cursor shape follows the pointer.
    viewport()->setCursor(SizingLineAt(pt.x(), pt.y()) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent *e)
{
    // The state is reset before acting, so every press ends its drag. Click fires once for each
    // selection drag.
    const TGridState st = FGridState;
    FGridState = gsNormal;
    if (st == gsColSizing) {
        FSizingCol = -1;
    } else if (st == gsSelecting) {
        Click();
    }
    e->accept();
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        // Resetting the state here means the release after the double click fires no Click.
        FGridState = gsNormal;
        DblClick();
    }
    e->accept();
}

void TStringGrid::wheelEvent(QWheelEvent *e)
{
    // A standard notch of 120 gives 3 rows. Positive deltas scroll up. Deltas under 40 give 0
    // through integer division and are dropped.
    const int steps = e->angleDelta().y() / 40; // three rows a notch
    if (steps != 0)
        SetTopLeft(FTopRow - steps, FLeftCol);
    e->accept();
}

bool TStringGrid::viewportEvent(QEvent *e)
{
    return QAbstractScrollArea::viewportEvent(e);
}

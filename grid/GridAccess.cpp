/*
 * Exposes a TStringGrid to Qt accessibility as a table. The table's columns are the shown grid
 * columns, and its rows are the rows after the fixed ones, with the last fixed row, if any, placed
 * before them as a header row. install registers gridFactory once, and the factory gives each grid
 * a TGridAccess. That table creates a TGridCellAccess for a grid cell on first request, registers
 * it and caches its id in FCells until the table is destroyed or told of a model change. The free
 * notify functions turn grid changes into accessibility events and return at once when
 * platform::accessListening is false.
 */
#include "GridAccess.h"

#include "StringGrid.h"

#include "Access.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace gridaccess {

namespace {

// Columns the user sees (width above 0), in order; hidden ones are left out.
QList<int> shownColumns(const TStringGrid *g)
{
    // With widths 40, 0 and 60 the list is {0, 2}, so table column 1 is grid column 2; every
    // table-to-grid column mapping below goes through this list.
    QList<int> cols;
    for (int c = 0; c < g->ColCount(); ++c)
        if (g->ColWidths(c) > 0)
            cols << c;
    return cols;
}

// The header is the last fixed row; a grid without fixed rows has none.
int headerRow(const TStringGrid *g) { return g->FixedRows() - 1; }

class TGridCellAccess;

class TGridAccess : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TGridAccess(TStringGrid *g) : QAccessibleWidget(g, QAccessible::Table) {}
    // Deletes the registered cell interfaces so none of them outlives the table that handed them
    // out.
    ~TGridAccess() override { DropCells(); }

    TStringGrid *grid() const { return static_cast<TStringGrid *>(object()); }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        // An unnamed grid borrows its window's title, so a screen reader still has a name to
        // announce.
        if (t == QAccessible::Name && s.isEmpty())
            s = grid()->window()->windowTitle();
        return s;
    }

    bool HasHeader() const { return headerRow(grid()) >= 0; }

    int childCount() const override { return (rowCount() + (HasHeader() ? 1 : 0)) * columnCount(); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<int> cols = shownColumns(grid());
        // The empty check comes first because the index is divided by the column count just below.
        if (index < 0 || cols.isEmpty() || index >= childCount())
            return nullptr;
        // Trace with 3 shown columns and a header: index 7 gives r = 2 and c = cols[1]; r 0 would
        // be the header, so r drops to 1 and the cell is in grid row FixedRows + 1.
        int r = index / cols.size();
        const int c = cols[index % cols.size()];
        if (HasHeader()) {
            if (r == 0)
                return Cell(c, headerRow(grid()));
            --r;
        }
        return Cell(c, grid()->FixedRows() + r);
    }

    int indexOfChild(const QAccessibleInterface *iface) const override;
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint p = grid()->viewport()->mapFromGlobal(QPoint(x, y));
        int col = -1, row = -1;
        grid()->MouseToCell(p.x(), p.y(), col, row);
        if (col < 0 || row < 0)
            return nullptr;
        // Every fixed row reports the header cell, since only the last fixed row is exposed; with
        // 2 fixed rows, a point on row 0 answers row 1.
        if (row < grid()->FixedRows())
            row = headerRow(grid());
        return Cell(col, row);
    }

    QAccessibleInterface *focusChild() const override
    {
        if (!grid()->hasFocus())
            return nullptr;
        return cellAt(CurrentRow(), CurrentColumn());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = !(grid()->Options() & goEditing);
        s.multiSelectable = (grid()->Options() & goRangeSelect) != 0;
        return s;
    }

    // ---- table
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }

    // Table coordinates: row 0 is the first row after the fixed ones, so the header row cannot be
    // reached here, only through child().
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        const QList<int> cols = shownColumns(grid());
        if (row < 0 || row >= rowCount() || column < 0 || column >= cols.size())
            return nullptr;
        return Cell(cols[column], grid()->FixedRows() + row);
    }

    // Whole rows only: selectedCells lists every shown column of each selected row, ignoring the
    // selection's left and right edges, and this count matches it.
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        for (int r : selectedRows())
            for (int c = 0; c < columnCount(); ++c)
                cells << cellAt(r, c);
        return cells;
    }
    QString columnDescription(int column) const override
    {
        const QList<int> cols = shownColumns(grid());
        if (!HasHeader() || column < 0 || column >= cols.size())
            return {};
        return grid()->Cells(cols[column], headerRow(grid())).trimmed();
    }
    QString rowDescription(int row) const override
    {
        if (grid()->FixedCols() <= 0 || row < 0 || row >= rowCount())
            return {};
        return grid()->Cells(0, grid()->FixedRows() + row).trimmed();
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return selectedRows().size(); }
    int columnCount() const override { return shownColumns(grid()).size(); }
    // Clamped at 0, so a grid whose fixed rows cover all its rows reports no data rows rather than
    // a negative count.
    int rowCount() const override { return std::max(0, grid()->RowCount() - grid()->FixedRows()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        const TGridRect s = grid()->Selection();
        // Clips the grid selection to data rows that exist: with Top 0, Bottom 3, one fixed row
        // and at least 4 rows, the result is 0, 1, 2.
        for (int r = std::max(s.Top, grid()->FixedRows()); r <= s.Bottom && r < grid()->RowCount(); ++r)
            rows << r - grid()->FixedRows();
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    // Choosing a row is what a click on it does.
    bool selectRow(int row) override
    {
        if (row < 0 || row >= rowCount())
            return false;
        // Only moves the current row; the current column stays, and unselectRow below refuses, so
        // no row can be cleared this way.
        grid()->setRow(grid()->FixedRows() + row);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Clearing the cache makes the next Cell call register fresh cell interfaces instead of
    // returning ones built for the old layout.
    void modelChange(QAccessibleTableModelChangeEvent *) override { DropCells(); }

    // The table's row and column of the current cell: a hidden current column
    // (the grid keeps its cursor there after some moves) reads as the first shown.
    int CurrentRow() const { return grid()->Row() - grid()->FixedRows(); }
    int CurrentColumn() const
    {
        const QList<int> cols = shownColumns(grid());
        const int i = cols.indexOf(grid()->Col());
        if (i >= 0)
            return i;
        // Fallback example: shown columns {0, 2, 3}, one fixed column and the cursor on hidden
        // column 1 give index 1, the first shown non-fixed column; with no such column the result
        // is 0.
        for (int k = 0; k < cols.size(); ++k)
            if (cols[k] >= grid()->FixedCols())
                return k;
        return 0;
    }

    QAccessibleInterface *Cell(int col, int row) const;

private:
    void DropCells()
    {
        for (QAccessible::Id id : std::as_const(FCells))
            QAccessible::deleteAccessibleInterface(id);
        FCells.clear();
    }
    // Mutable because the const Cell fills it lazily; keys pack the row into the high 32 bits and
    // the column into the low ones.
    mutable QHash<quint64, QAccessible::Id> FCells;
};

// One grid cell addressed by grid coordinates; the QPointer becomes null if the grid is deleted,
// which makes isValid false.
class TGridCellAccess : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    TGridCellAccess(TStringGrid *g, int col, int row) : FGrid(g), FCol(col), FRow(row) {}

    bool isValid() const override
    {
        // A cached cell whose row or column was removed from the grid turns invalid here instead
        // of reading beyond the grid.
        return FGrid && FRow < FGrid->RowCount() && FCol < FGrid->ColCount();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return FGrid ? FGrid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(FGrid); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    bool IsHeader() const { return FGrid && FRow < FGrid->FixedRows(); }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        const QString s = FGrid->Cells(FCol, FRow);
        return IsHeader() ? s.trimmed() : s;
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = FGrid->CellRect(FCol, FRow);
        // An empty CellRect gives an empty rectangle, the same case state() marks offscreen;
        // otherwise the viewport position is mapped to screen coordinates.
        if (r.isEmpty())
            return {};
        return QRect(FGrid->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override
    {
        return IsHeader() ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        if (FGrid->CellRect(FCol, FRow).isEmpty())
            s.offscreen = true;
        if (!FGrid->isVisible())
            s.invisible = true;
        // Header cells get only the offscreen and invisible flags; the selection, focus and
        // editing flags apply to data cells.
        if (IsHeader())
            return s;
        s.selectable = true;
        s.focusable = true;
        s.readOnly = !(FGrid->Options() & goEditing);
        s.selected = isSelected();
        s.focused = FGrid->hasFocus() && FRow == FGrid->Row() && IsCurrentColumn();
        return s;
    }

    bool IsCurrentColumn() const
    {
        // Compares table column indices, so when the current grid column is hidden, the cell in
        // the first shown non-fixed column reads as current.
        auto *table = static_cast<TGridAccess *>(QAccessible::queryAccessibleInterface(FGrid));
        return table && columnIndex() == table->CurrentColumn();
    }

    // ---- cell
    bool isSelected() const override
    {
        if (!isValid() || IsHeader())
            return false;
        const TGridRect s = FGrid->Selection();
        return FRow >= s.Top && FRow <= s.Bottom
               && ((FGrid->Options() & goRowSelect) || (FCol >= s.Left && FCol <= s.Right));
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        auto *table = Table();
        if (!table || IsHeader() || !table->HasHeader())
            return {};
        return {table->Cell(FCol, headerRow(FGrid))};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override
    {
        auto *table = Table();
        // Column 0 serves as a row header only when it is fixed and shown; a cell in column 0 has
        // no row header of its own.
        if (!table || IsHeader() || FGrid->FixedCols() <= 0 || FCol == 0 || FGrid->ColWidths(0) <= 0)
            return {};
        return {table->Cell(0, FRow)};
    }
    int columnIndex() const override { return FGrid ? shownColumns(FGrid).indexOf(FCol) : -1; }
    int rowIndex() const override { return IsHeader() || !FGrid ? -1 : FRow - FGrid->FixedRows(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    int Col() const { return FCol; }
    int Row() const { return FRow; }

private:
    TGridAccess *Table() const
    {
        return static_cast<TGridAccess *>(QAccessible::queryAccessibleInterface(FGrid));
    }
    QPointer<TStringGrid> FGrid;
    int FCol, FRow;
};

QAccessibleInterface *TGridAccess::Cell(int col, int row) const
{
    // Row 2, column 3 gives key (2 << 32) | 3, so each grid cell has one slot.
    const quint64 key = (quint64(quint32(row)) << 32) | quint32(col);
    if (const auto it = FCells.constFind(key); it != FCells.cend())
        if (QAccessibleInterface *iface = QAccessible::accessibleInterface(*it))
            return iface;
    auto *cell = new TGridCellAccess(grid(), col, row);
    FCells.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

int TGridAccess::indexOfChild(const QAccessibleInterface *iface) const
{
    if (!iface || iface->role() == QAccessible::Table)
        return -1;
    auto *cell = dynamic_cast<const TGridCellAccess *>(iface);
    // Rejects cells from another grid's table; childIndex then applies the same layout that
    // child() reads.
    if (!cell || cell->table() != this)
        return -1;
    return childIndex(grid(), cell->Col(), cell->Row());
}

QAccessibleInterface *gridFactory(const QString &, QObject *object)
{
    if (auto *g = qobject_cast<TStringGrid *>(object))
        return new TGridAccess(g);
    return nullptr;
}

TGridAccess *tableOf(TStringGrid *g)
{
    return static_cast<TGridAccess *>(QAccessible::queryAccessibleInterface(g));
}

} // namespace

void install()
{
    // The static flag keeps repeated install calls from adding the factory twice.
    static bool done = false;
    if (done)
        return;
    done = true;
    QAccessible::installFactory(gridFactory);
}

int childIndex(const TStringGrid *g, int col, int row)
{
    const QList<int> cols = shownColumns(g);
    const int c = cols.indexOf(col);
    if (c < 0 || row < 0 || row >= g->RowCount())
        return -1;
    const bool header = headerRow(g) >= 0;
    if (row < g->FixedRows())
        return row == headerRow(g) ? c : -1;
    return (row - g->FixedRows() + (header ? 1 : 0)) * int(cols.size()) + c;
}

void currentCellChanged(TStringGrid *g)
{
    if (!platform::accessListening())
        return;
    TGridAccess *table = tableOf(g);
    if (!table)
        return;
    const int row = table->CurrentRow();
    if (row < 0 || row >= table->rowCount())
        return;
    const int child = (table->HasHeader() ? row + 1 : row) * table->columnCount()
                      + table->CurrentColumn();
    // Focus is announced only while the grid holds keyboard focus; the selection event is sent
    // either way.
    if (g->hasFocus()) {
        QAccessibleEvent focus(g, QAccessible::Focus);
        focus.setChild(child);
        platform::tellAccess(&focus);
    }
    QAccessibleEvent selection(g, QAccessible::Selection);
    selection.setChild(child);
    platform::tellAccess(&selection);
}

void selectionChanged(TStringGrid *g)
{
    if (!platform::accessListening())
        return;
    TGridAccess *table = tableOf(g);
    if (!table)
        return;
    QAccessibleEvent ev(g, QAccessible::SelectionWithin);
    // Followed by the current-cell events, so listeners hear both that the selection changed and
    // where the cursor is.
    platform::tellAccess(&ev);
    currentCellChanged(g);
}

void contentsChanged(TStringGrid *g)
{
    if (!platform::accessListening())
        return;
    QAccessibleTableModelChangeEvent ev(g, QAccessibleTableModelChangeEvent::ModelReset);
    platform::tellAccess(&ev);
}

void cellChanged(TStringGrid *g, int col, int row)
{
    if (!platform::accessListening())
        return;
    TGridAccess *table = tableOf(g);
    if (!table)
        return;
    const int c = shownColumns(g).indexOf(col);
    if (c < 0)
        return;
    QAccessibleTableModelChangeEvent ev(g, QAccessibleTableModelChangeEvent::DataChanged);
    // A cell in a fixed row is reported with row -1; with one fixed row, grid row 4 becomes table
    // row 3.
    const int r = row < g->FixedRows() ? -1 : row - g->FixedRows();
    ev.setFirstRow(r);
    ev.setLastRow(r);
    ev.setFirstColumn(c);
    ev.setLastColumn(c);
    platform::tellAccess(&ev);
    // The cell's own name changes with it.
    if (r >= 0 || row == headerRow(g)) {
        QAccessibleEvent name(g, QAccessible::NameChanged);
        name.setChild(childIndex(g, col, row));
        platform::tellAccess(&name);
    }
}

} // namespace gridaccess

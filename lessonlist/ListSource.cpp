/*
 * Shows lesson list rows as grid cells through a shared pointer, turning a cell's bytes into text
 * only when that cell is read.
 */
#include "ListSource.h"

#include "TextCodec.h"

TListCellSource::TListCellSource(std::shared_ptr<const lesson::ListRows> rows)
    : FRows(std::move(rows))
{
}

int TListCellSource::RowCount() const { return FRows ? FRows->size() : 0; }

QString TListCellSource::Cell(int col, int row) const
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount())
        return {};
    if (col == 0)
        return QString::number(row + 1);
    // Grid column c reads list column c - 1; fromRawData wraps the bytes without copying them, and
    // fromAnsi builds the QString.
    const std::string_view bytes = FRows->cell(row, lesson::ListColumn(col - 1));
    if (bytes.empty())
        return {};
    return platform::fromAnsi(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
}

void ShowListRows(TStringGrid &grid, std::shared_ptr<const lesson::ListRows> rows, int firstCol,
                  int firstRow)
{
    // The size is read before rows is moved into the source, and the row count is set first so
    // that each list row has a grid row to show it.
    const int n = rows ? rows->size() : 0;
    grid.setRowCount(firstRow + n);
    grid.setCellSource(std::make_shared<TListCellSource>(std::move(rows)), firstCol, firstRow);
}

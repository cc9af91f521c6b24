#pragma once
// The texts and objects of a grid's cells, without a window: each row's texts packed
// in one block, objects only where a row has any, and rows that show a cell source
// without copying it. A long list costs its text and a few bytes a cell.
#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// Cell texts a grid shows without holding them: the source's rows and columns,
// each built when the cell is painted or asked for. It must not change while shown.
class TGridCellSource {
public:
    virtual ~TGridCellSource() = default;
    virtual int RowCount() const = 0;
    virtual int ColCount() const = 0;
    virtual QString Cell(int col, int row) const = 0;
};

namespace gridcore {

class CellStore {
public:
    CellStore(int colCount, int rowCount);

    int RowCount() const { return int(FRows.size()); }
    int ColCount() const { return FColCount; }
    // Rows beyond a smaller count go with their texts; columns beyond it too.
    void setRowCount(int n);
    void setColCount(int n);

    // Empty outside the store.
    QString Cell(int col, int row) const;
    void setCell(int col, int row, const QString &text); // col and row inside
    void ClearRow(int row);   // texts, objects and source of the row
    void ClearCol(int col);   // texts and objects; source rows read it empty from now on
    void *Object(int col, int row) const;
    void setObject(int col, int row, void *obj);

    // Rows firstRow.. (as many as both have) show the source's rows, columns firstCol..
    // its columns, their own texts gone; rows of an earlier source take its texts.
    // False when nothing of the source is shown (then no row shows a source).
    bool setSource(std::shared_ptr<const TGridCellSource> source, int firstCol, int firstRow);
    const TGridCellSource *Source() const { return FSource.get(); }

    // Rows first.. rearranged: row first+i receives what row source[i] held.
    void PermuteRows(int first, const std::vector<int> &source);
    void MoveRow(int fromIndex, int toIndex);
    void MoveColumn(int fromIndex, int toIndex);

private:
    // One row: its texts packed in one block (null when it has none), its objects
    // (null unless any are attached), and the source row it shows (-1 for none).
    struct RowData {
        std::unique_ptr<char[]> texts;
        std::unique_ptr<std::vector<void *>> objects;
        std::int32_t source = -1;
    };
    void TakeOwnTexts(RowData &rd); // a source row's texts into the row itself
    void DropSourceRow(RowData &rd);

    std::vector<RowData> FRows;
    int FColCount;
    std::shared_ptr<const TGridCellSource> FSource;
    std::vector<int> FSourceCol;   // source column of each column, -1 for none
    int FSourceRows = 0;           // rows still showing the source
};

// Moves one item of v from one place to another, the items between closing up.
template <typename V> void MoveItem(V &v, int from, int to)
{
    if (from == to)
        return;
    if (from < to)
        std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
    else
        std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
}

// Where index i stands after the item at from moved to to.
int MovedIndex(int i, int from, int to);

} // namespace gridcore

#pragma once
// The list grid's bookkeeping of rows, without a window: the rows selected by clicks
// and drags, and the sizes that hidden rows and columns had.
#include <cstdint>
#include <functional>
#include <vector>

// Remembered sizes of hidden rows (Kind 1) and columns (Kind 2).
struct TOldRowColValue {
    std::int32_t Kind = 0, Index = 0, OldValue = 0;
};
class TOldRowColValueList {
public:
    void Add(int kind, int index, int oldValue) { FItems.push_back({kind, index, oldValue}); }
    int Lookup(int kind, int index) const; // first from the front, -1 if none
    void Remove(int kind, int index);      // last from the back
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    std::vector<TOldRowColValue> &Items() { return FItems; }
    const std::vector<TOldRowColValue> &Items() const { return FItems; }
    // Entries of that kind at or after an inserted index move one on; after a removed
    // index one back (the removed index's own entries are the caller's to remove).
    void Inserted(int kind, int index);
    void Removed(int kind, int index);

private:
    std::vector<TOldRowColValue> FItems;
};

namespace gridcore {

// Rows selected one by one (Ctrl), as a range from the anchor (Shift) or by a drag.
// OnRowChanged hears of every row whose selection changed.
class RowSelection {
public:
    explicit RowSelection(int firstRow);

    const std::vector<int> &SelectedRows() const { return FSelectedRows; }
    bool IsSelected(int row) const;
    void Set(int row, bool selected);
    void SetRange(int a, int b, bool selected);
    void Toggle(int row) { Set(row, !IsSelected(row)); }

    int AnchorRow() const { return FAnchorRow; }
    int DragRow() const { return FDragRow; }
    void setDragRow(int row) { FDragRow = row; }

    // A press on row r starts a drag there: alone it selects r only, with Ctrl it
    // toggles r, with Shift it selects anchor..r only.
    void Press(int r, bool ctrl, bool shift);
    // The drag reached row r: rows between the anchor and r selected, the rest of
    // the earlier drag's rows given up.
    void DragTo(int r);
    // Row index went away: a selected index leaves the selection and rows after it
    // move up.
    void RowRemoved(int index);

    std::function<void(int row)> OnRowChanged;

private:
    std::vector<int> FSelectedRows;
    int FAnchorRow = 0, FDragRow = 0;
};

} // namespace gridcore

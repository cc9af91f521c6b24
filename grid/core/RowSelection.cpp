/*
 * Keeps two kinds of row bookkeeping in plain vectors that are searched linearly. One holds the
 * remembered sizes of hidden rows and columns, looked up and shifted by kind and index. The other
 * holds the selected rows of a list. Every selection change goes through Set, which tells
 * OnRowChanged about each row whose state really changed. Press starts a click or drag at a row,
 * and later DragTo calls reshape the selection between the anchor and the dragged row.
 */
#include "RowSelection.h"

#include <algorithm>
#include <iterator>

int TOldRowColValueList::Lookup(int kind, int index) const
{
    for (const auto &e : FItems)
        if (e.Kind == kind && e.Index == index)
            return e.OldValue;
    return -1;
}

void TOldRowColValueList::Remove(int kind, int index)
{
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if (it->Kind == kind && it->Index == index) {
            // std::next(it).base() is the forward iterator to the entry that it points at, so the
            // last matching entry is erased, not its neighbour.
            FItems.erase(std::next(it).base());
            return;
        }
}

void TOldRowColValueList::Inserted(int kind, int index)
{
    for (auto &e : FItems)
        if (e.Kind == kind && e.Index >= index)
            ++e.Index;
}

void TOldRowColValueList::Removed(int kind, int index)
{
    for (auto &e : FItems)
        if (e.Kind == kind && e.Index > index)
            --e.Index;
}

namespace gridcore {

RowSelection::RowSelection(int firstRow)
    : FAnchorRow(firstRow)
{
    FSelectedRows.push_back(firstRow);
}

bool RowSelection::IsSelected(int row) const
{
    return std::find(FSelectedRows.begin(), FSelectedRows.end(), row) != FSelectedRows.end();
}

void RowSelection::Set(int row, bool selected)
{
    auto it = std::find(FSelectedRows.begin(), FSelectedRows.end(), row);
    // A row already in the wanted state returns here, so OnRowChanged hears only of real changes
    // and the vector never holds a row twice.
    if (selected && it == FSelectedRows.end())
        FSelectedRows.push_back(row);
    else if (!selected && it != FSelectedRows.end())
        FSelectedRows.erase(it);
    else
        return;
    if (OnRowChanged)
        OnRowChanged(row);
}

void RowSelection::SetRange(int a, int b, bool selected)
{
    const int lo = std::min(a, b), hi = std::max(a, b);
    for (int r = lo; r <= hi; ++r)
        Set(r, selected);
}

void RowSelection::Press(int r, bool ctrl, bool shift)
{
    FDragRow = r;
    if (ctrl) {
        Toggle(r);
        FAnchorRow = r;
    } else if (shift) {
        // The old rows are taken out and each is reported before the range is set, so a row
        // selected both before and after is reported twice; the anchor stays where it was.
        const std::vector<int> old = std::move(FSelectedRows);
        FSelectedRows.clear();
        if (OnRowChanged)
            for (int o : old)
                OnRowChanged(o);
        SetRange(FAnchorRow, r, true);
    } else {
        FSelectedRows.clear();
        FSelectedRows.push_back(r);
        FAnchorRow = r;
    }
}

void RowSelection::DragTo(int r)
{
    if (r == FDragRow)
        return;
    const int a = FAnchorRow, l = FDragRow;
    // Each branch compares the new row r with anchor a and earlier drag row l; here the drag came
    // back toward the anchor, so l..r are unselected and the anchor is reselected when r reached
    // it.
    if (a <= r && r < l) {
        SetRange(l, r, false);
        if (r == a)
            Set(a, true);
    } else if (l < r && r <= a) {
        SetRange(l, r, false);
        if (r == a)
            Set(a, true);
    } else if (r < a && a < l) {
        SetRange(l, a + 1, false);
        SetRange(a, r, true);
    } else if (l < a && a < r) {
        SetRange(l, a - 1, false);
        SetRange(a, r, true);
    } else {
        SetRange(r, a, true);
    }
    FDragRow = r;
}

void RowSelection::RowRemoved(int index)
{
    if (!IsSelected(index))
        return;
    Set(index, false);
    for (int &r : FSelectedRows)
        if (r > index)
            --r;
}

} // namespace gridcore

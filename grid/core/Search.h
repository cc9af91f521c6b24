#pragma once
// Searching a grid's cells for a text without a window: the area and scan order a
// search covers, how a cell matches, and where the next search step starts.
#include <QString>

#include <climits>

enum TMSortType { soString, soStringCaseSensitive };
enum HandleFixed { hfNot, hfYes };

namespace gridcore {

// The rows and columns a search may cover.
struct GridShape {
    int rowCount = 0, colCount = 0, fixedRows = 0, fixedCols = 0;
};

class CellSearch {
public:
    TMSortType KeyType() const { return FKeyType; }
    void setKeyType(TMSortType t) { FKeyType = t; }
    int KeyPos() const { return FKeyPos; }
    void setKeyPos(int v) { FKeyPos = v; }
    int KeyLen() const { return FKeyLen; }
    void setKeyLen(int v) { FKeyLen = v; }
    HandleFixed UseFixed() const { return FUseFixed; }
    void setUseFixed(HandleFixed v) { FUseFixed = v; }
    bool SearchSubstring() const { return FSearchSubstring; }
    void setSearchSubstring(bool on) { FSearchSubstring = on; }
    bool SearchExists() const { return FSearchExists; }

    // Each start fixes the area and the order; cells(col, row) gives a cell's text
    // (empty outside the grid). Each returns the first match as FindNext does.
    template <typename Cells>
    bool FindFirst(const QString &text, bool byRows, const GridShape &g, const Cells &cells, int &aCol, int &aRow)
    {
        Start(text, byRows);
        FSearchFirstRow = FUseFixed == hfNot ? g.fixedRows : 0;
        FSearchFirstCol = FUseFixed == hfNot ? g.fixedCols : 0;
        FSearchLastRow = g.rowCount - 1;
        FSearchLastCol = g.colCount - 1;
        FSearchRow = FSearchFirstRow;
        FSearchCol = FSearchFirstCol;
        return FindNext(cells, aCol, aRow);
    }
    template <typename Cells>
    bool FindFirstInRow(const QString &text, int row, const GridShape &g, const Cells &cells, int &aCol, int &aRow)
    {
        Start(text, true);
        FSearchFirstRow = FSearchRow = FSearchLastRow = row;
        FSearchFirstCol = FUseFixed == hfYes ? 0 : g.fixedCols;
        FSearchLastCol = g.colCount - 1;
        FSearchCol = FSearchFirstCol;
        return FindNext(cells, aCol, aRow);
    }
    template <typename Cells>
    bool FindFirstInCol(const QString &text, int col, const GridShape &g, const Cells &cells, int &aCol, int &aRow)
    {
        Start(text, false);
        FSearchFirstCol = FSearchCol = FSearchLastCol = col;
        FSearchFirstRow = FUseFixed == hfYes ? 0 : g.fixedRows;
        FSearchLastRow = g.rowCount - 1;
        FSearchRow = FSearchFirstRow;
        return FindNext(cells, aCol, aRow);
    }

    // The next match of the search, -1 and -1 with false when there is none (also
    // before any start, and ever after the end until a new start).
    template <typename Cells> bool FindNext(const Cells &cells, int &aCol, int &aRow)
    {
        aCol = aRow = -1;
        if (!PrepareNext())
            return false;
        for (;;) {
            if (CellMatches(cells(FSearchCol, FSearchRow))) {
                aCol = FSearchCol;
                aRow = FSearchRow;
                FSearchMore = AdvanceSearch();
                return true;
            }
            if (!AdvanceSearch()) {
                FSearchMore = false;
                return false;
            }
        }
    }

    bool CellMatches(const QString &cell) const;

private:
    void Start(const QString &text, bool byRows);
    bool PrepareNext();   // false when the search has ended
    bool AdvanceSearch(); // one cell on in scan order; false past the area's end

    TMSortType FKeyType = soString;
    int FKeyPos = 1;
    int FKeyLen = INT_MAX;
    HandleFixed FUseFixed = hfNot;
    bool FSearchSubstring = false;
    bool FSearchExists = false;

    QString FSearchText;
    int FSearchFirstRow = 0, FSearchFirstCol = 0, FSearchRow = 0, FSearchCol = 0;
    int FSearchLastRow = 0, FSearchLastCol = 0;
    bool FSearchByRows = false, FSearchMore = false;
};

} // namespace gridcore

#pragma once
// A lesson's record list shown in a grid without a second copy of its text.
#include "LessonRead.h"
#include "StringGrid.h"

#include <memory>

// The list as cells: column 0 numbers the rows from 1, columns 1..8 are ID, lp, werset1,
// werset2, muzyk1, muzyk2, znak1, znak2. Lesson bytes become text when a cell is asked for.
class TListCellSource : public TGridCellSource {
public:
    explicit TListCellSource(std::shared_ptr<const lesson::ListRows> rows);
    int RowCount() const override;
    int ColCount() const override { return 1 + lesson::kListColumnCount; }
    QString Cell(int col, int row) const override;
    const lesson::ListRows &Rows() const { return *FRows; }

private:
    std::shared_ptr<const lesson::ListRows> FRows;
};

// Shows the list in the grid: RowCount becomes firstRow + the list's size, and row
// firstRow + i shows list row i from column firstCol on (its number i + 1, then the
// eight listed columns), as far as the grid has columns.
void ShowListRows(TStringGrid &grid, std::shared_ptr<const lesson::ListRows> rows,
                  int firstCol = 0, int firstRow = 1);

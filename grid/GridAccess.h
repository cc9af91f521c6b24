#pragma once
// The grid as a table for assistive technology: its visible columns, its rows under
// the header row, each cell's text as the grid shows it, the current cell, and the
// events when the current cell, the selection or the contents change.
class TStringGrid;

namespace gridaccess {

// Makes every grid answer as a table; done once, by the first grid built.
void install();

// What the grid tells assistive technology (nothing while none listens).
void currentCellChanged(TStringGrid *grid);
void selectionChanged(TStringGrid *grid);
void contentsChanged(TStringGrid *grid);
void cellChanged(TStringGrid *grid, int col, int row);

// The table's child index of a grid cell: header cells first, then the data rows
// row by row; -1 for a hidden column or a cell outside the table.
int childIndex(const TStringGrid *grid, int col, int row);

} // namespace gridaccess

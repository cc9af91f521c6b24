#pragma once
// What the two list windows (the viewer's list and the editor's) share: the nine
// columns, the lime lp column, the text of a list that cannot be read, and the filter
// of the lesson file dialogs.
#include <QString>

class QRect;
class TFajny;
class TStringGrid;

namespace lessonlist {

// "Błąd podczas odczytu bazy danych!"
QString ReadErrorText();
// The lesson file filter, in the form the file dialogs take.
QString LessonFileFilter();

// Nr, ID, Lp., the two phrases, the two sound files, the two marks.
inline constexpr int kColumnCount = 9;
struct ListColumns {
    const char *headers[kColumnCount];   // UTF-8
    int widths[kColumnCount];
    int firstHidden;                     // this column and those after it are hidden
};

// Clears the grid to one fixed header row of these columns.
void SetUpColumns(TFajny &grid, const ListColumns &columns);
// Paints a data cell of the list: lp on lime, every other cell on the grid's colour.
// In high contrast the lp text is black.
void DrawListCell(TStringGrid &grid, int col, int row, const QRect &rect, bool highContrast);

} // namespace lessonlist

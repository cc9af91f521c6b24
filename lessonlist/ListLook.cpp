/*
 * Builds and paints the list grid that both list windows use. SetUpColumns resets the grid to one
 * silver header row with the given headers, widths and hidden tail. DrawListCell paints the data
 * cells, with the lp column on a lime fill.
 */
#include "ListLook.h"

#include "Colors.h"
#include "Dialogs.h"
#include "Fajny.h"

#include <QPainter>

namespace lessonlist {

QString ReadErrorText()
{
    return QStringLiteral("Błąd podczas odczytu bazy danych!");
}

QString LessonFileFilter()
{
    return platform::qtFilter(QStringLiteral("Pliki bazowe (*.db)|*.db|Dowolne pliki (*.*)|*.*"));
}

void SetUpColumns(TFajny &grid, const ListColumns &columns)
{
    grid.ClearAllRows();
    grid.setFixedRows(1);
    grid.setFixedColor(platform::toQColor(platform::clSilver));
    grid.setColCount(kColumnCount);
    for (int c = 0; c < kColumnCount; ++c) {
        grid.setCells(c, 0, QString::fromUtf8(columns.headers[c]));
        grid.setColWidths(c, columns.widths[c]);
    }
    grid.HideColumns(columns.firstHidden, kColumnCount - 1);
}

void DrawListCell(TStringGrid &grid, int col, int row, const QRect &rect, bool highContrast)
{
    // Row 0 and column 0 are not painted here, and nothing is painted when the grid has no canvas.
    if (col <= 0 || row <= 0)
        return;
    QPainter *p = grid.Canvas();
    if (!p)
        return;
    // Every other cell is refilled with the painter's current brush colour; the pen changes only
    // for lp in high contrast.
    const QColor fill = col == 2 ? QColor(0, 255, 0) : p->brush().color();
    p->fillRect(rect, fill);
    if (highContrast && col == 2)
        p->setPen(Qt::black);
    p->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, grid.Cells(col, row));
}

} // namespace lessonlist

/*
 * Extends the string grid with header-click sorting that can be undone, a multi-row selection kept
 * apart from the base grid's rectangle, footer rows with their own font, colour and bevel, hidden
 * rows and columns that keep their old sizes, per-cell validation, and row and column editing with
 * delimited text file load and save. Drawing runs DrawCell, then FormatCell, which calls
 * InitCellFormat and OnGetCellFormat, then DrawCellText, DrawBevel and DrawSortGlyph. The
 * remembered cell (FEditCol, FEditRow, FEditText) is the baseline ValidateCell compares against;
 * anything that moves content under the cursor re-takes it through RememberCurrentCell. FSortMap
 * keeps the last sort's row order until UndoSort uses it or the row count stops matching.
 * FHiddenSizes stores saved sizes under kind 1 for rows and kind 2 for columns, and is shifted on
 * every insert and removal.
 */
#include "Fajny.h"

#include "Locale.h"
#include "TextCodec.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace platform;

// ---------------------------------------------------------------- glyphs

namespace {

// The background colour of the built-in glyphs; DrawSortGlyph treats pixels of this colour as
// transparent.
const QColor kAqua(0, 255, 255);

// Builds an 8x7 bevelled triangle. Each row i widens it by one pixel per side every second step:
// i=0 spans columns 3..4 and i=6 spans 0..7. For the up triangle the point is on row 0 and the
// base on row 6.
QImage makeTriangle(bool up)
{
    QImage img(8, 7, QImage::Format_RGB32);
    img.fill(kAqua);
    const QColor light(255, 255, 255), dark(128, 128, 128), face(192, 192, 192);
    // Rows of the triangle from its point to its base, columns 0..7.
    for (int i = 0; i < 7; ++i) {
        // Flipping y turns the same rows into a downward-pointing triangle.
        const int y = up ? i : 6 - i;
        const int left = 3 - i / 2, right = 4 + i / 2;
        for (int x = left; x <= right; ++x)
            img.setPixelColor(x, y, face);
        // The left edge is lit on the up triangle and shaded on the down one, so both read as
        // raised.
        img.setPixelColor(left, y, up ? light : dark);
        img.setPixelColor(right, y, dark);
    }
    // The base is drawn last, over the edge pixels of the widest row.
    const int baseY = up ? 6 : 0;
    for (int x = 0; x < 8; ++x)
        img.setPixelColor(x, baseY, up ? dark : light);
    return img;
}

// Builds a 16x16 icon with two letters stacked in the left 9 columns and an arrow in column 12.
// The letter order and colours swap between A-Z and Z-A.
QImage makeLetters(bool az)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(kAqua);
    QPainter p(&img);
    QFont f;
    f.setPixelSize(9);
    // No antialiasing keeps every letter pixel at exactly its pen colour or the aqua background,
    // so the transparency test has no blended edge pixels to miss.
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    const QColor black(0, 0, 0), red(255, 0, 0), navy(0, 0, 128);
    p.setPen(az ? black : red);
    p.drawText(QRect(0, 0, 9, 8), Qt::AlignCenter, az ? QStringLiteral("A") : QStringLiteral("Z"));
    p.setPen(az ? red : black);
    p.drawText(QRect(0, 8, 9, 8), Qt::AlignCenter, az ? QStringLiteral("Z") : QStringLiteral("A"));
    // The painter must be ended before setPixelColor edits the same image.
    p.end();
    // Arrow at the right: a shaft and a head, pointing down for A-Z, up for Z-A.
    for (int y = 1; y <= 14; ++y)
        img.setPixelColor(12, y, navy);
    // The head adds pixels to both sides at distance i. For A-Z they sit at rows 13, 12 and 11,
    // which makes a downward head ending at the shaft's bottom (row 14).
    for (int i = 1; i <= 3; ++i) {
        const int y = az ? 14 - i : 1 + i;
        img.setPixelColor(12 - i, y, navy);
        img.setPixelColor(12 + i, y, navy);
    }
    return img;
}

} // namespace

// Maps the four glyph names to generated images. Any other name gives a null image, which
// DrawSortGlyph then skips.
QImage SortGlyphResource(const QString &name)
{
    if (name == QLatin1String("SORTUP"))
        return makeTriangle(true);
    if (name == QLatin1String("SORTDN"))
        return makeTriangle(false);
    if (name == QLatin1String("SORTAZ"))
        return makeLetters(true);
    if (name == QLatin1String("SORTZA"))
        return makeLetters(false);
    return {};
}

// ---------------------------------------------------------------- construction

TFajny::TFajny(QWidget *parent)
    : TStringGrid(parent)
    , FSelection(FixedRows())
{
    // Set before the size calculation below, so the footer size comes from the default font.
    FFooterFont = QFont();
    // A row whose selection changes is repainted across its non-fixed columns.
    FSelection.OnRowChanged = [this](int row) { InvalidateRow(row); };
    // Seeds the value TopLeftChanged compares against to detect scrolling down.
    FLastTopRow = TopRow();
    // pointSize is not positive for a font sized in pixels, so 8 is used instead. An 8-point font
    // gives HeaderSize 10 and FooterSize 7.
    const int fontSize = font().pointSize() > 0 ? font().pointSize() : 8;
    const int footerSize = FFooterFont.pointSize() > 0 ? FFooterFont.pointSize() : 8;
    FPrintOptions.HeaderSize = unsigned(fontSize + 2);
    FPrintOptions.FooterSize = unsigned(std::max(0, footerSize - 1));
    // Takes the first baseline for ValidateCell.
    RememberCurrentCell();
}

TFajny::~TFajny() = default;

// ---------------------------------------------------------------- clearing, hiding

void TFajny::ClearAllRows() { ClearRows(0, RowCount() - 1); }
void TFajny::ClearRowsFrom(int firstRow) { ClearRows(firstRow, RowCount() - 1); }

// Returns false and clears nothing when the range fails ValidRange. A successful clear also resets
// the sort direction field to ascending.
bool TFajny::ClearRows(int first, int last)
{
    if (!ValidRange(first, last, RowCount()))
        return false;
    for (int r = first; r <= last; ++r)
        ClearRow(r);
    FSortDirection = sdAscending;
    return true;
}

bool TFajny::ClearColumns(int first, int last)
{
    if (!ValidRange(first, last, ColCount()))
        return false;
    for (int c = first; c <= last; c += 2)
        ClearCol(c);
    return true;
}

// Each row's current height is saved under kind 1 before it is set to 0, so ShowRows can bring it
// back.
void TFajny::HideRows(int first, int last)
{
    for (int r = first; r <= last; ++r) {
        FHiddenSizes.Add(1, r, RowHeights(r));
        setRowHeights(r, 0);
    }
}

// Only rows that are currently zero-high and have a saved height (Lookup gives -1 when none) are
// restored. The saved entry is then dropped.
void TFajny::ShowRows(int first, int last)
{
    for (int r = first; r <= last; ++r) {
        if (RowHeights(r) != 0)
            continue;
        const int old = FHiddenSizes.Lookup(1, r);
        if (old != -1) {
            setRowHeights(r, old);
            FHiddenSizes.Remove(1, r);
        }
    }
}

// Same as HideRows, with widths stored under kind 2.
void TFajny::HideColumns(int first, int last)
{
    for (int c = first; c <= last; ++c) {
        FHiddenSizes.Add(2, c, ColWidths(c));
        setColWidths(c, 0);
    }
}

void TFajny::ShowColumns(int first, int last)
{
    for (int c = first; c <= last; ++c) {
        if (ColWidths(c) != 0)
            continue;
        const int old = FHiddenSizes.Lookup(2, c);
        if (old != -1) {
            setColWidths(c, old);
            FHiddenSizes.Remove(2, c);
        }
    }
}

// Gives the page the visible rows or columns would take out of the scroll range. Example: 10
// visible out of 40, range 0..29, gives 10/40*30 = 7.5, which rounds to 8; the result is never
// below 1. Gives 0 when proportional bars are off or count is not positive.
int TFajny::ProportionalPage(int visibleFixedAndFull, int count, int rangeMin, int rangeMax) const
{
    if (!FProportionalScrollBars || count <= 0)
        return 0;
    const double v = double(visibleFixedAndFull) / count * (rangeMax - rangeMin + 1);
    return std::max(1, int(std::nearbyint(v))); // halves go to the even neighbour
}

void TFajny::UpdateScrollBars()
{
    // Our bars count rows and columns, their range ending at the last top row; a page
    // of the visible rows gives the thumb its share of the whole.
    if (ScrollBars() == ssVertical || ScrollBars() == ssBoth)
        verticalScrollBar()->setPageStep(FProportionalScrollBars ? std::max(1, VisibleRowCount()) : 1);
    if (ScrollBars() == ssHorizontal || ScrollBars() == ssBoth)
        horizontalScrollBar()->setPageStep(FProportionalScrollBars ? std::max(1, VisibleColCount()) : 1);
}

void TFajny::setProportionalScrollBars(bool on)
{
    FProportionalScrollBars = on;
    UpdateScrollBars();
}

// Clamps the target into the non-fixed area, and focuses the cell only when SelectCell accepts it.
void TFajny::GotoCell(int col, int row)
{
    col = std::max(col, FixedCols());
    row = std::max(row, FixedRows());
    if (SelectCell(col, row))
        FocusCell(col, row, true);
}

// ---------------------------------------------------------------- search

namespace {
// The cells as the search reads them: what the grid shows, empty outside it.
auto cellsOf(const TFajny *g)
{
    // The lambda holds the grid pointer, so each search reads the cells as they are at the moment
    // of the search.
    return [g](int col, int row) { return g->Cells(col, row); };
}
} // namespace

// FSearch keeps the text, direction and position from this call; FindNext takes only the cell
// reader and continues from them.
bool TFajny::FindFirst(const QString &text, bool byRows, int &aCol, int &aRow)
{
    return FSearch.FindFirst(text, byRows, Shape(), cellsOf(this), aCol, aRow);
}

bool TFajny::FindFirstInRow(const QString &text, int row, int &aCol, int &aRow)
{
    return FSearch.FindFirstInRow(text, row, Shape(), cellsOf(this), aCol, aRow);
}

bool TFajny::FindFirstInCol(const QString &text, int col, int &aCol, int &aRow)
{
    return FSearch.FindFirstInCol(text, col, Shape(), cellsOf(this), aCol, aRow);
}

// Continues from the state left by an earlier FindFirst call.
bool TFajny::FindNext(int &aCol, int &aRow) { return FSearch.FindNext(cellsOf(this), aCol, aRow); }

// ---------------------------------------------------------------- sorting

void TFajny::SortByColumn(int col, TSortOptions &sortOptions)
{
    // The copy leaves the caller's KeyKind as skAuto when the type is detected below.
    TSortOptions o = sortOptions;
    // Nothing is sorted while a cell is being edited, or when there is at most one data row.
    if (IsEditorActive() || RowCount() <= FixedRows() + 1)
        return;
    if (o.KeyKind == skAuto)
        o.KeyKind = DetectColumnType(col);
    if (OnBeginSort)
        OnBeginSort(this, col, o);
    SortRows(col, o);
    if (OnEndSort)
        OnEndSort(this, col);
}

TSortKeyKind TFajny::DetectColumnType(int col)
{
    // Detects the key type from rows FixedRows..SortedLast. An empty range gives a count of 0, not
    // a negative one.
    const int first = FixedRows();
    return gridcore::DetectKeyKind(std::max(0, SortedLast() - first + 1),
                                   [&](int i) { return Cells(col, first + i); });
}

void TFajny::SortRows(int col, TSortOptions &sortOptions)
{
    // Cleared first so an early return leaves nothing for UndoSort to apply.
    FSortMap.clear();
    const TSortOptions o = sortOptions;
    // The direction and column are recorded even when there are no rows to sort, so the header
    // glyph still follows the request.
    setSortDirection(o.Direction);
    FSortColumn = col;
    const int first = FixedRows(), last = SortedLast();
    if (last < first)
        return;
    const int n = last - first + 1;
    FSortMap.reserve(n);
    for (int r = first; r <= last; ++r)
        FSortMap.push_back({Cells(col, r), r});
    // Each entry pairs a row's key text with its row number. After sorting, source[i] names the
    // row that moves to position first+i.
    gridcore::SortEntries(FSortMap, o);
    std::vector<int> source(n);
    for (int i = 0; i < n; ++i)
        source[i] = FSortMap[i].SourceRow;
    PermuteRows(first, source);
    // The remembered cell now holds another record's text, which nobody edited.
    RememberCurrentCell();
    // Finds where the cursor's row went, and moves the cursor to its new position so it stays on
    // the same record.
    const int cur = Row();
    for (int i = 0; i < n; ++i)
        if (FSortMap[i].SourceRow == cur) {
            GotoCell(Col(), first + i);
            break;
        }
}

// The map is usable only when it covers every non-fixed row. Otherwise the row count changed since
// the sort, and the stale map is dropped.
bool TFajny::CanUndoSort()
{
    if (int(FSortMap.size()) == RowCount() - FixedRows())
        return true;
    FSortMap.clear();
    return false;
}

void TFajny::UndoSort()
{
    if (!CanUndoSort())
        return;
    const int first = FixedRows();
    const int n = int(FSortMap.size());
    std::vector<int> source(n);
    for (int i = 0; i < n; ++i)
        source[FSortMap[i].SourceRow - first] = first + i;
    PermuteRows(first, source);
    RememberCurrentCell();
    // The row under the cursor at index idx came from FSortMap[idx].SourceRow, so the cursor goes
    // back there.
    const int idx = Row() - first;
    if (idx >= 0 && idx < n)
        GotoCell(Col(), FSortMap[idx].SourceRow);
    FSortMap.clear();
}

// Picks the header glyph from the symbol kind and direction. Custom images are deep-copied so
// later edits to the stored bitmaps do not reach the drawn glyph.
void TFajny::UpdateSortGlyph()
{
    const bool asc = FSortDirection == sdAscending;
    switch (FSortSymbol) {
    case sgArrow:
        FSortGlyph = SortGlyphResource(asc ? QStringLiteral("SORTUP") : QStringLiteral("SORTDN"));
        break;
    case sgGlyph:
        FSortGlyph = SortGlyphResource(asc ? QStringLiteral("SORTAZ") : QStringLiteral("SORTZA"));
        break;
    case sgCustom:
        FSortGlyph = (asc ? FSortBitMapA : FSortBitMapD).copy();
        break;
    default:
        FSortGlyph = QImage();
        break;
    }
}

// Repaints row 0 only, since that is the row where the sort glyph is drawn.
void TFajny::InvalidateHeaderRow()
{
    if (RowCount() > 0)
        for (int c = FixedCols(); c < ColCount(); ++c)
            InvalidateCell(c, 0);
}

void TFajny::setSortDirection(TSortDirection d)
{
    if (d == FSortDirection)
        return;
    FSortDirection = d;
    UpdateSortGlyph();
    InvalidateHeaderRow();
}

void TFajny::setSortSymbol(TSortSymbol s)
{
    if (s == FSortSymbol)
        return;
    FSortSymbol = s;
    UpdateSortGlyph();
    InvalidateHeaderRow();
}

void TFajny::setSortBitMapA(const QImage &img)
{
    FSortBitMapA = img.copy();
    UpdateSortGlyph();
    InvalidateHeaderRow();
}

void TFajny::setSortBitMapD(const QImage &img)
{
    FSortBitMapD = img.copy();
    UpdateSortGlyph();
    InvalidateHeaderRow();
}

// Values that are unchanged or outside the column range are ignored silently.
void TFajny::setSortColumn(int c)
{
    if (c == FSortColumn || c < 0 || c >= ColCount())
        return;
    FSortColumn = c;
    InvalidateHeaderRow();
}

void TFajny::setSortOnClick(bool on)
{
    if (on == FSortOnClick)
        return;
    FSortOnClick = on;
    InvalidateHeaderRow();
}

void TFajny::setSortSpacingHor(int v)
{
    if (v == FSortSpacingHor)
        return;
    FSortSpacingHor = v;
    InvalidateHeaderRow();
}

void TFajny::setSortSpacingVert(int v)
{
    if (v == FSortSpacingVert)
        return;
    FSortSpacingVert = v;
    InvalidateHeaderRow();
}

// When footers are not sorted, FUnsortedFooterRows mirrors the footer count. When they are, it is
// 0.
void TFajny::setSortFooter(bool on)
{
    FSortFooter = on;
    FUnsortedFooterRows = on ? 0 : FFooterRows;
}

// ---------------------------------------------------------------- drawing

void TFajny::InitCellFormat(int col, int row, TFormatOptions &f)
{
    (void)col;
    // The last FFooterRows rows are footer rows, whatever their content.
    const bool footer = row >= RowCount() - FFooterRows;
    if (footer) {
        if (f.Font)
            *f.Font = FFooterFont;
        if (f.Brush)
            *f.Brush = QBrush(FFooterColor);
        f.BevelStyle = FFooterBevelStyle;
    } else {
        f.BevelStyle = FBevelStyle;
    }
    f.HideText = false;
    f.AlignmentHorz = FAlignmentHorz;
    f.AlignmentVert = FAlignmentVert;
    const QPalette &pal = palette();
    // A raised bevel is lit top-left and shaded bottom-right; a lowered one swaps the colours. Any
    // other style gets both colours set to the base colour.
    switch (f.BevelStyle) {
    case cbRaised:
        f.HighlightColor = pal.color(QPalette::Light);
        f.ShadowColor = pal.color(QPalette::Dark);
        break;
    case cbLowered:
        f.HighlightColor = pal.color(QPalette::Dark);
        f.ShadowColor = pal.color(QPalette::Light);
        break;
    default:
        f.HighlightColor = f.ShadowColor = pal.color(QPalette::Base);
        break;
    }
}

TGridDrawState TFajny::FormatCell(int col, int row, TGridDrawState astate, TFormatOptions &f)
{
    InitCellFormat(col, row, f);
    // Selected is what the multi-row selection says, not the base grid's rectangle.
    TGridDrawState s = astate & ~gdSelected;
    if (IsRowSelected(row))
        s |= gdSelected;
    const bool fixed = col < FixedCols() || row < FixedRows();
    const bool footer = row >= RowCount() - FFooterRows;
    // With range select on, data cells take highlight or base colours by selection. This overrides
    // what InitCellFormat set; fixed and footer cells keep their formatting.
    if (!fixed && !footer && (Options() & goRangeSelect)) {
        const bool selected = s & gdSelected;
        *f.Brush = QBrush(palette().color(selected ? QPalette::Highlight : QPalette::Base));
        *f.FontColor = palette().color(selected ? QPalette::HighlightedText : QPalette::Text);
    }
    // The handler receives the base grid's original state, not the recomputed one that is
    // returned.
    if (OnGetCellFormat)
        OnGetCellFormat(this, col, row, astate, f);
    return s;
}

void TFajny::DrawCell(int col, int row, const QRect &rect, TGridDrawState astate)
{
    QPainter *cv = Canvas();
    // With no canvas, the defaults come from the widget's colour, font and palette.
    QBrush brush = cv ? cv->brush() : QBrush(Color());
    QFont fnt = cv ? cv->font() : font();
    QColor fontColor = cv ? cv->pen().color() : palette().color(QPalette::Text);
    TFormatOptions f;
    f.Brush = &brush;
    f.Font = &fnt;
    f.FontColor = &fontColor;
    const TGridDrawState s = FormatCell(col, row, astate, f);
    // The formatted brush, font and pen go onto the canvas before either drawing path, so the base
    // grid's own drawing uses them too.
    if (cv) {
        cv->setBrush(brush);
        cv->setFont(fnt);
        cv->setPen(fontColor);
    }
    // With default drawing off, the base grid draws using the recomputed selection state.
    if (!DefaultDrawing()) {
        TStringGrid::DrawCell(col, row, rect, s);
        return;
    }
    if (!cv)
        return;
    DrawCellText(*cv, col, row, rect, f);
    // Bevels are drawn only on non-fixed cells.
    if (f.BevelStyle != cbNone && col >= FixedCols() && row >= FixedRows())
        DrawBevel(*cv, rect, f);
    if (OnDrawCell)
        OnDrawCell(this, col, row, rect, s);
}

void TFajny::DrawCellText(QPainter &cv, int col, int row, const QRect &rect, const TFormatOptions &f)
{
    const QString text = Cells(col, row);
    const QFontMetrics fm(*f.Font);
    const int tw = fm.horizontalAdvance(text), th = fm.height();
    const int w = rect.width(), h = rect.height();
    // Offsets are taken from the cell's top-left corner. Example: a 100-pixel cell with 40-pixel
    // text gives x = 98 - 40 = 58 when right-justified, and x = 30 when centred.
    int x = 2, y = 2;
    if (f.AlignmentHorz == taRightJustify)
        x = w - tw - 2;
    else if (f.AlignmentHorz == taCenter)
        x = (w - tw) / 2;
    if (f.AlignmentVert == taBottomJustify)
        y = h - th - 3;
    else if (f.AlignmentVert == taMiddle)
        y = (h - th) / 2;
    // The whole cell is filled even when the text is hidden.
    cv.fillRect(rect, *f.Brush);
    if (!f.HideText && !text.isEmpty()) {
        cv.save();
        // The clip stops long text from spilling into neighbouring cells.
        cv.setClipRect(rect, Qt::IntersectClip);
        cv.drawText(rect.left() + x, rect.top() + y + fm.ascent(), text);
        cv.restore();
    }
    // The glyph sits just after the text's end plus the horizontal spacing, and only in header row
    // 0 of the sorted column.
    if (FSortSymbol != sgNone && row == 0 && col == FSortColumn && FixedRows() >= 1)
        DrawSortGlyph(rect.left() + x + tw + FSortSpacingHor, rect.top() + y + FSortSpacingVert);
}

void TFajny::DrawBevel(QPainter &cv, const QRect &rect, const TFormatOptions &f)
{
    // r and b are exclusive edges, so lines are drawn at r-1 and b-1.
    const int l = rect.left(), t = rect.top(), r = rect.left() + rect.width(), b = rect.top() + rect.height();
    const int opts = Options();
    cv.save();
    // Shadow lines go first and highlight lines second, so the corner pixels shared by the two
    // edges end up in the highlight colour.
    if (opts & goFixedVertLine) {
        cv.setPen(f.ShadowColor);
        cv.drawLine(r - 1, t, r - 1, b - 1);
    }
    if (opts & goFixedHorzLine) {
        cv.setPen(f.ShadowColor);
        cv.drawLine(l, b - 1, r - 1, b - 1);
    }
    if (opts & goFixedVertLine) {
        cv.setPen(f.HighlightColor);
        cv.drawLine(l, t, l, b - 1);
    }
    if (opts & goFixedHorzLine) {
        cv.setPen(f.HighlightColor);
        cv.drawLine(l, t, r - 1, t);
    }
    cv.restore();
}

void TFajny::DrawSortGlyph(int x, int y)
{
    QPainter *cv = Canvas();
    if (FSortGlyph.isNull() || !cv)
        return;
    // Custom glyphs use their top-left pixel as the transparent colour; built-in glyphs use the
    // aqua background.
    const QColor transparent = FSortSymbol == sgCustom ? FSortGlyph.pixelColor(0, 0) : kAqua;
    // The conversion yields a separate image, so FSortGlyph itself keeps its transparent pixels.
    QImage img = FSortGlyph.convertToFormat(QImage::Format_ARGB32);
    const QColor bg = cv->brush().color();
    for (int yy = 0; yy < img.height(); ++yy)
        for (int xx = 0; xx < img.width(); ++xx)
            if (img.pixelColor(xx, yy).rgb() == transparent.rgb())
                img.setPixelColor(xx, yy, bg);
    cv->drawImage(QPoint(x, y), img);
}

// ---------------------------------------------------------------- footer and look

void TFajny::setFooterRows(int n)
{
    // Accepted only within 0..data row count. Rows covering both the old and new footer are
    // repainted; going from 1 to 3 footer rows repaints the last 3.
    if (n >= 0 && n <= RowCount() - FixedRows() && n != FFooterRows) {
        const int m = std::max(n, FFooterRows);
        for (int r = RowCount() - m; r < RowCount(); ++r)
            InvalidateRow(r);
        FFooterRows = n;
    }
    // Runs even when n was rejected, so the unsorted count follows the current footer count.
    if (!FSortFooter)
        FUnsortedFooterRows = FFooterRows;
}

void TFajny::setFooterColor(const QColor &c)
{
    if (c == FFooterColor)
        return;
    FFooterColor = c;
    for (int r = RowCount() - FFooterRows; r < RowCount(); ++r)
        InvalidateRow(r);
}

void TFajny::setFooterFont(const QFont &f)
{
    FFooterFont = f;
    for (int r = RowCount() - FFooterRows; r < RowCount(); ++r)
        InvalidateRow(r);
}

void TFajny::setFooterBevelStyle(TCellBevelStyle b)
{
    if (b == FFooterBevelStyle)
        return;
    FFooterBevelStyle = b;
    for (int r = RowCount() - FFooterRows; r < RowCount(); ++r)
        InvalidateRow(r);
}

void TFajny::setAlignmentHorz(TAlignment a)
{
    FAlignmentHorz = a;
    InvalidateGrid();
}

void TFajny::setAlignmentVert(TVertAlignment a)
{
    FAlignmentVert = a;
    InvalidateGrid();
}

void TFajny::setBevelStyle(TCellBevelStyle b)
{
    FBevelStyle = b;
    InvalidateGrid();
}

void TFajny::setWordWrap(bool on)
{
    if (on == FWordWrap)
        return;
    FWordWrap = on;
    InvalidateGrid();
}

// ---------------------------------------------------------------- multi-row selection

bool TFajny::IsRowSelected(int row) const { return FSelection.IsSelected(row); }
// These forward to FSelection. Any repaint comes through its OnRowChanged callback set in the
// constructor.
void TFajny::SetRowSelected(int row, bool selected) { FSelection.Set(row, selected); }
void TFajny::SetRowRangeSelected(int a, int b, bool selected) { FSelection.SetRange(a, b, selected); }
void TFajny::ToggleRowSelection(int row) { FSelection.Toggle(row); }

// Fixed columns are skipped, so only data cells repaint.
void TFajny::InvalidateRow(int row)
{
    for (int c = FixedCols(); c < ColCount(); ++c)
        InvalidateCell(c, row);
}

// Builds a draw state without a paint pass, for AutoSizeColumn's call to OnGetCellFormat.
TGridDrawState TFajny::CellDrawState(int col, int row) const
{
    TGridDrawState s = 0;
    if (row < FixedRows() && col < FixedCols())
        s |= gdFixed;
    if (hasFocus() && col == Col() && row == Row())
        s |= gdFocused;
    if (CellInSelection(col, row))
        s |= gdSelected;
    return s;
}

// ---------------------------------------------------------------- baseline and validation

void TFajny::RememberCurrentCell()
{
    // The baseline is the current cell's text. ValidateCell later compares this cell against it.
    FEditCol = Col();
    FEditRow = Row();
    FEditText = Cells(FEditCol, FEditRow);
}

void TFajny::ValidateCell()
{
    // Only a change since the baseline calls the validation handler.
    const QString current = Cells(FEditCol, FEditRow);
    if (current != FEditText) {
        QString value = current;
        bool valid = true;
        // The handler may rewrite value and may clear valid.
        if (OnCellValidate)
            OnCellValidate(this, FEditCol, FEditRow, value, valid);
        // The cell is checked again in case it no longer exists. A rewritten value is stored and
        // wins over an invalid flag; an unchanged invalid value puts the baseline text back.
        if (FEditCol < ColCount() && FEditRow < RowCount()) {
            if (value != current)
                setCells(FEditCol, FEditRow, value);
            else if (!valid)
                setCells(FEditCol, FEditRow, FEditText);
        }
    }
    // Always re-taken, so each change is validated once.
    RememberCurrentCell();
}

void TFajny::Click()
{
    // Validation runs after the base click whether or not that click throws. A thrown exception is
    // then passed on.
    try {
        TStringGrid::Click();
    } catch (...) {
        // Before DoEnter completes, FEntered is false and no validation happens.
        if (FEntered)
            ValidateCell();
        throw;
    }
    if (FEntered)
        ValidateCell();
}

void TFajny::DoEnter()
{
    try {
        TStringGrid::DoEnter();
    } catch (...) {
        RememberCurrentCell();
        throw;
    }
    // FEntered is set only after the base enter succeeds; the baseline is taken on both paths.
    FEntered = true;
    RememberCurrentCell();
}

void TFajny::DoExit()
{
    try {
        // Leaving validates the last edit through Click. The base exit and the FEntered reset run
        // whether or not that throws.
        Click();
    } catch (...) {
        TStringGrid::DoExit();
        FEntered = false;
        throw;
    }
    TStringGrid::DoExit();
    FEntered = false;
}

bool TFajny::SelectCell(int col, int row) { return TStringGrid::SelectCell(col, row); }

void TFajny::TopLeftChanged()
{
    TStringGrid::TopLeftChanged();
    // While dragging a selection and scrolling down, the last visible row becomes the drag row and
    // is selected. Example: top row 5 with 10 visible rows selects row 14.
    if (FSelecting && TopRow() > FLastTopRow) {
        FSelection.setDragRow(TopRow() + VisibleRowCount() - 1);
        SetRowSelected(FSelection.DragRow(), true);
    }
    FLastTopRow = TopRow();
}

void TFajny::ColWidthsChanged()
{
    TStringGrid::ColWidthsChanged();
    if (OnColumnWidthsChanged)
        OnColumnWidthsChanged(this);
    UpdateScrollBars();
}

void TFajny::RowHeightsChanged()
{
    TStringGrid::RowHeightsChanged();
    if (OnRowHeightsChanged)
        OnRowHeightsChanged(this);
    UpdateScrollBars();
}

void TFajny::SizeChanged(int oldColCount, int oldRowCount)
{
    TStringGrid::SizeChanged(oldColCount, oldRowCount);
    // Fewer rows than footer rows would draw the header as a footer.
    if (FFooterRows > RowCount() - FixedRows())
        setFooterRows(RowCount() - FixedRows());
    if (OnSizeChanged)
        OnSizeChanged(this, oldColCount, oldRowCount);
    UpdateScrollBars();
}

void TFajny::resizeEvent(QResizeEvent *e)
{
    TStringGrid::resizeEvent(e);
    UpdateScrollBars();
}

void TFajny::enterEvent(QEnterEvent *e)
{
    TStringGrid::enterEvent(e);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TFajny::leaveEvent(QEvent *e)
{
    TStringGrid::leaveEvent(e);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

// ---------------------------------------------------------------- mouse

void TFajny::mousePressEvent(QMouseEvent *e)
{
    TStringGrid::mousePressEvent(e);
    // Only a left press with range select on starts a row selection.
    if (e->button() != Qt::LeftButton || !(Options() & goRangeSelect))
        return;
    int c, r;
    const QPoint pt = e->position().toPoint();
    MouseToCell(pt.x(), pt.y(), c, r);
    // A press on a header row does not start a selection.
    if (r < FixedRows())
        return;
    FSelecting = true;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    // The modifier flags are passed through to FSelection.Press. Only a press with neither Ctrl
    // nor Shift repaints the whole grid.
    FSelection.Press(r, ctrl, shift);
    if (!ctrl && !shift)
        InvalidateGrid();
}

void TFajny::mouseMoveEvent(QMouseEvent *e)
{
    TStringGrid::mouseMoveEvent(e);
    if (!FSelecting)
        return;
    int c, r;
    const QPoint pt = e->position().toPoint();
    MouseToCell(pt.x(), pt.y(), c, r);
    // Each move during a drag passes the row under the pointer to the selection.
    FSelection.DragTo(r);
}

void TFajny::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    // Focus may be on the in-place editor rather than the grid itself.
    const bool focused = hasFocus() || (InplaceEditor() && InplaceEditor()->hasFocus());
    // A header click sorts only when sort-on-click is set, the grid is in its normal state and no
    // Shift, Ctrl or Alt is held.
    if (focused && FSortOnClick && GridState() == gsNormal && FixedRows() >= 1
        && (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
        int c, r;
        MouseToCell(pt.x(), pt.y(), c, r);
        if (r >= 0 && r < FixedRows()) {
            TSortOptions o;
            o.KeyKind = skAuto;
            // The right button sorts descending and any other button ascending. OnClickSort is
            // called with the options before sorting.
            o.Direction = e->button() == Qt::RightButton ? sdDescending : sdAscending;
            o.CaseSensitive = FCaseSensitive;
            if (OnClickSort)
                OnClickSort(this, c, r, o);
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            // The destructor puts the cursor back even when sorting throws.
            struct Restore {
                ~Restore() { QGuiApplication::restoreOverrideCursor(); }
            } restore;
            SortByColumn(c, o);
        }
    }
    // The base grid handles the release after any sort, and the drag flag is cleared last.
    TStringGrid::mouseReleaseEvent(e);
    FSelecting = false;
}

// ---------------------------------------------------------------- keys

void TFajny::keyPressEvent(QKeyEvent *e)
{
    // Enter validates the edited cell before the base grid acts on the key.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        ValidateCell();
    TStringGrid::keyPressEvent(e);
}

void TFajny::ExtraKeyDown(QKeyEvent *e)
{
    if (!FExtendedKeys || IsEditorActive())
        return;
    // Other modifiers are masked out, so the comparisons below need exactly Ctrl, or exactly
    // Ctrl+Shift.
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::ControlModifier) {
        // Ctrl+Delete removes a row only while at least two data rows exist. With 1 fixed row and
        // 2 rows in all, nothing is removed.
        if (e->key() == Qt::Key_Insert)
            InsertRow(Row());
        else if (e->key() == Qt::Key_Delete && FixedRows() + 1 < RowCount())
            RemoveRow(Row());
    } else if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (e->key() == Qt::Key_Insert)
            InsertColumn(Col());
        else if (e->key() == Qt::Key_Delete && FixedCols() + 1 < ColCount())
            RemoveColumn(Col());
    }
}

// ---------------------------------------------------------------- row and column editing

void TFajny::SuspendAlwaysShowEditor(bool suspend)
{
    // Turns the always-show-editor option off and records doing so. Only a call that turned it off
    // lets the later false call turn it back on.
    if (suspend) {
        if (Options() & goAlwaysShowEditor) {
            setOptions(Options() & ~goAlwaysShowEditor);
            FEditorSuspended = true;
        }
    } else if (FEditorSuspended) {
        setOptions(Options() | goAlwaysShowEditor);
        FEditorSuspended = false;
    }
}

void TFajny::InsertRow(int index)
{
    // The grid grows by one row at the end; that new row is moved to index and cleared, and saved
    // hidden sizes from index on shift down.
    setRowCount(RowCount() + 1);
    FHiddenSizes.Inserted(1, index);
    MoveRowTo(RowCount() - 1, index);
    ClearRow(index);
    RememberCurrentCell();
    setRow(index);
    if (OnRowInsert)
        OnRowInsert(this, index);
}

bool TFajny::InsertRows(int index, int count)
{
    if (index < 0 || index >= RowCount())
        return false;
    for (int i = 0; i < count; ++i)
        TFajny::InsertRow(index);
    return true;
}

void TFajny::InsertColumn(int index)
{
    setColCount(ColCount() + 1);
    FHiddenSizes.Inserted(2, index);
    MoveColumnTo(ColCount() - 1, index);
    ClearCol(index);
    RememberCurrentCell();
    setCol(index);
    if (OnColumnInsert)
        OnColumnInsert(this, index);
}

bool TFajny::InsertColumns(int index, int count)
{
    if (index < 0 || index >= ColCount())
        return false;
    for (int i = 0; i < count; ++i)
        TFajny::InsertColumn(index);
    return true;
}

void TFajny::RemoveRow(int index)
{
    // The selection and hidden-size tables are adjusted before the row goes. Any saved size for
    // this row is dropped, then later entries are shifted up.
    FSelection.RowRemoved(index);
    ClearRow(index);
    SuspendAlwaysShowEditor(true);
    FHiddenSizes.Remove(1, index);
    FHiddenSizes.Removed(1, index);
    DeleteRow(index);
    SuspendAlwaysShowEditor(false);
    RememberCurrentCell();
    if (OnRowDelete)
        OnRowDelete(this, index);
    // Shrinks the footer so it never covers more rows than remain.
    if (RowCount() - FixedRows() < FFooterRows)
        setFooterRows(RowCount() - FixedRows());
}

bool TFajny::RemoveRows(int first, int last)
{
    if (!ValidRange(first, last, RowCount()))
        return false;
    // Rows are removed from last to first, so the indices still to be removed do not shift.
    // Removing 2..4 takes 4, then 3, then 2.
    for (int r = last; r >= first; --r) {
        ClearRow(r);
        SuspendAlwaysShowEditor(true);
        RemoveRow(r);
        SuspendAlwaysShowEditor(false);
    }
    return true;
}

void TFajny::RemoveColumn(int index)
{
    ClearCol(index);
    SuspendAlwaysShowEditor(true);
    FHiddenSizes.Remove(2, index);
    FHiddenSizes.Removed(2, index);
    DeleteColumn(index);
    SuspendAlwaysShowEditor(false);
    RememberCurrentCell();
    if (OnColumnDelete)
        OnColumnDelete(this, index);
}

bool TFajny::RemoveColumns(int first, int last)
{
    if (!ValidRange(first, last, ColCount()))
        return false;
    for (int c = last; c >= first; --c) {
        ClearCol(c);
        SuspendAlwaysShowEditor(true);
        RemoveColumn(c);
        SuspendAlwaysShowEditor(false);
    }
    return true;
}

void TFajny::MoveRowTo(int fromIndex, int toIndex)
{
    SuspendAlwaysShowEditor(true);
    MoveRow(fromIndex, toIndex);
    SuspendAlwaysShowEditor(false);
    // The cursor went with its row; the cell under it was not edited.
    RememberCurrentCell();
}

void TFajny::MoveColumnTo(int fromIndex, int toIndex)
{
    SuspendAlwaysShowEditor(true);
    MoveColumn(fromIndex, toIndex);
    SuspendAlwaysShowEditor(false);
    RememberCurrentCell();
}

// Two moves swap the rows. With a=2 and b=5, row 5 moves to 2 and pushes old row 2 to 3; then row
// 3 moves to 5.
void TFajny::ExchangeRows(int a, int b)
{
    if (a < b) {
        MoveRowTo(b, a);
        MoveRowTo(a + 1, b);
    } else if (b < a) {
        MoveRowTo(a, b);
        MoveRowTo(b + 1, a);
    }
}

void TFajny::ExchangeColumns(int a, int b)
{
    if (a < b) {
        MoveColumnTo(b, a);
        MoveColumnTo(a + 1, b);
    } else if (b < a) {
        MoveColumnTo(a, b);
        MoveColumnTo(b + 1, a);
    }
}

// Measures each row's text in the font the cell would be formatted with, including footer fonts
// and handler changes. It adds the width of one "x" as margin.
void TFajny::AutoSizeColumn(int col)
{
    QFont canvasFont = font();
    QBrush brush(Color());
    QColor fontColor = palette().color(QPalette::Text);
    int widest = 0;
    for (int r = 0; r < RowCount(); ++r) {
        TFormatOptions f;
        f.Font = &canvasFont;
        f.Brush = &brush;
        f.FontColor = &fontColor;
        InitCellFormat(col, r, f);
        if (OnGetCellFormat)
            OnGetCellFormat(this, col, r, CellDrawState(col, r), f);
        widest = std::max(widest, QFontMetrics(canvasFont).horizontalAdvance(Cells(col, r)));
    }
    setColWidths(col, widest + QFontMetrics(canvasFont).horizontalAdvance(QStringLiteral("x")));
}

void TFajny::AutoSizeColumns(bool includeFixed, int extra)
{
    // Fixed columns are sized only on request. The extra pixels are added to each sized column.
    if (includeFixed)
        for (int c = 0; c < FixedCols(); ++c) {
            AutoSizeColumn(c);
            if (extra != 0)
                setColWidths(c, ColWidths(c) + extra);
        }
    for (int c = FixedCols(); c < ColCount(); ++c) {
        AutoSizeColumn(c);
        if (extra != 0)
            setColWidths(c, ColWidths(c) + extra);
    }
}

void TFajny::FitRowHeight(int row)
{
    RowHeights(row); // index check
    int h = DefaultRowHeight();
    const QFontMetrics fm(font());
    for (int c = 0; c < ColCount(); ++c) {
        const QRect r = CellRect(c, row);
        // The text is wrapped to the cell's width when measured. An empty cell counts as height 0,
        // plus the 1 added below.
        const QRect b = fm.boundingRect(QRect(0, 0, std::max(0, r.width()), 0), Qt::TextWordWrap, Cells(c, row));
        const int m = (Cells(c, row).isEmpty() ? 0 : b.height()) + 1;
        if (m < h)
            h = m;
    }
    // A hidden row stays hidden: the new height replaces its saved size instead of being applied.
    if (FHiddenSizes.Lookup(1, row) != -1) {
        FHiddenSizes.Remove(1, row);
        FHiddenSizes.Add(1, row, h);
    } else {
        setRowHeights(row, h);
    }
}

void TFajny::FitRowHeights(int first, int last)
{
    for (int r = first; r <= last; ++r)
        FitRowHeight(r);
}

// Visible rows are those with non-zero height.
void TFajny::FitVisibleRowHeights(int first, int last)
{
    for (int r = first; r <= last; ++r)
        if (RowHeights(r) != 0)
            FitRowHeight(r);
}

// Hidden rows are those with height 0; FitRowHeight updates their saved heights.
void TFajny::FitHiddenRowHeights(int first, int last)
{
    for (int r = first; r <= last; ++r)
        if (RowHeights(r) == 0)
            FitRowHeight(r);
}

// Splits text on the delimiter across the row's columns from column 0. Returns the number of
// pieces, including any dropped past the last column. "a|b|c" in a 2-column grid fills columns 0
// and 1 and returns 3. An empty delimiter puts the whole text in column 0.
int TFajny::ModifyRow(int aRow, const QString &text, const QString &delimiter)
{
    int c = 0;
    QString s = text;
    // Pieces beyond the last column are dropped.
    auto put = [&](int col, const QString &v) {
        if (col < ColCount())
            setCells(col, aRow, v);
    };
    if (!delimiter.isEmpty()) {
        for (int p; (p = s.indexOf(delimiter)) >= 0;) {
            put(c, s.left(p));
            s.remove(0, p + delimiter.size());
            ++c;
        }
    }
    put(c, s);
    return c + 1;
}

// Same splitting as ModifyRow, down the column from row 0.
int TFajny::ModifyCol(int aCol, const QString &text, const QString &delimiter)
{
    int r = 0;
    QString s = text;
    auto put = [&](int row, const QString &v) {
        if (row < RowCount())
            setCells(aCol, row, v);
    };
    if (!delimiter.isEmpty()) {
        for (int p; (p = s.indexOf(delimiter)) >= 0;) {
            put(r, s.left(p));
            s.remove(0, p + delimiter.size());
            ++r;
        }
    }
    put(r, s);
    return r + 1;
}

void TFajny::LoadFromTextFile(const QString &fileName, QChar delimiter)
{
    // Cleared first, so a file that cannot be opened still leaves the old rows cleared.
    ClearAllRows();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral(u"Nie można otworzyć pliku %1.").arg(fileName).toStdString());
    const QString text = fromAnsi(file.readAll());
    QStringList lines;
    int start = 0;
    // CR, LF and CRLF each end one line. A final line with no terminator is kept, and a trailing
    // terminator adds no empty row. "a\r\nb\nc" gives 3 lines.
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines << text.mid(start);
    setRowCount(int(lines.size()));
    // Columns grow to the widest line. Pieces fill from column 0, so fixed columns are filled too.
    setColCount(FixedCols() + 1);
    for (int i = 0; i < lines.size() && i < RowCount(); ++i) {
        const QStringList pieces = lines[i].split(delimiter);
        if (pieces.size() > ColCount())
            setColCount(int(pieces.size()));
        for (int c = 0; c < pieces.size(); ++c)
            setCells(c, i, pieces[c]);
    }
}

void TFajny::SaveToTextFile(const QString &fileName, QChar delimiter)
{
    QString out;
    // Every row, including fixed rows and the last, is written and ends with CRLF.
    for (int r = 0; r < RowCount(); ++r) {
        out += Rows(r).join(delimiter);
        out += QLatin1String("\r\n");
    }
    const QByteArray bytes = toAnsi(out); // refuses a character the file cannot hold
    QFile file(fileName);
    // A short write throws the same error as a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error(QStringLiteral(u"Nie można zapisać pliku %1.").arg(fileName).toStdString());
}

// Searches column by column, fixed cells included, and returns the first match.
bool TFajny::FindCell(const QString &text, int &col, int &row)
{
    for (int c = 0; c < ColCount(); ++c)
        for (int r = 0; r < RowCount(); ++r)
            if (AnsiSameText(Cells(c, r), text)) {
                col = c;
                row = r;
                return true;
            }
    return false;
}

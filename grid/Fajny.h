/*
 * Declares TFajny, a TStringGrid subclass, along with the enums and option records that its
 * properties, print settings and OnGetCellFormat callback use. Search settings and state are kept
 * in one gridcore::CellSearch member, and the multi-row selection is kept in a
 * gridcore::RowSelection. Sorting state sits in FSortMap and the Sort* fields, footer counts in
 * FFooterRows and FUnsortedFooterRows, and the remembered sizes of hidden rows and columns in
 * FHiddenSizes. The protected overrides are the base grid's hooks and Qt's event handlers. Callers
 * plug in behaviour through the public std::function events.
 */
#pragma once
// The lesson list grid: a string grid that sorts by a header click, searches
// its cells, keeps footer rows and a multi-row selection, hides rows and
// columns with their sizes remembered, and edits rows and columns.
#include "RowSelection.h"
#include "Search.h"
#include "Sorting.h"
#include "StringGrid.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <memory>

// Horizontal text placement, used both by the grid-wide AlignmentHorz and by each cell's
// TFormatOptions; TVertAlignment below plays the same part vertically.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TVertAlignment { taTopJustify, taBottomJustify, taMiddle };
// One bevel setting serves ordinary cells through BevelStyle and footer rows through
// FooterBevelStyle.
enum TCellBevelStyle { cbNone, cbRaised, cbLowered };
enum TSortSymbol { sgNone, sgArrow, sgGlyph, sgCustom };
enum TPrinterOrientation { poPortrait, poLandscape };
enum TBorderStyle { bsNone, bsSingle };

// Print settings, held only.
struct TPrintOptions {
    // Plain fields with defaults and no checks of their own, so any values a caller sets, such as
    // FromRow above ToRow, are stored as given.
    TPrinterOrientation Orientation = poPortrait;
    QString JobTitle, PageTitle, Logo;
    unsigned PageTitleMargin = 0;
    QString PageFooter = QStringLiteral("date|time|page");
    unsigned HeaderSize = 0;
    unsigned FooterSize = 0;
    QString DateFormat = QStringLiteral("d-mmm-yyyy");
    QString TimeFormat = QStringLiteral("h:nn");
    unsigned Copies = 1;
    unsigned FromRow = 0, ToRow = 0;
    unsigned PreviewPage = 1;
    TBorderStyle BorderStyle = bsNone;
    unsigned Leftpadding = 2;
    unsigned MarginBottom = 0, MarginLeft = 0, MarginTop = 0, MarginRight = 0;
};

// Format of one cell, handed to OnGetCellFormat. Brush and Font are those of the canvas.
struct TFormatOptions {
    // These three are pointers and start null, unlike the value fields below, so a record built
    // from the defaults has nothing to dereference until it is filled in.
    QBrush *Brush = nullptr;
    QFont *Font = nullptr;
    QColor *FontColor = nullptr;
    TAlignment AlignmentHorz = taLeftJustify;
    TVertAlignment AlignmentVert = taTopJustify;
    TCellBevelStyle BevelStyle = cbNone;
    QColor HighlightColor;
    QColor ShadowColor;
    bool HideText = false;
};

// The four built-in sort glyphs by name ("SORTUP", "SORTDN", "SORTAZ", "SORTZA");
// a null image for any other name. Drawn in code; aqua is the transparent colour.
QImage SortGlyphResource(const QString &name);

class TFajny : public TStringGrid {
    Q_OBJECT
public:
    explicit TFajny(QWidget *parent = nullptr);
    ~TFajny() override;

    // Clearing, hiding, showing
    virtual void ClearAllRows();
    virtual void ClearRowsFrom(int firstRow);
    virtual bool ClearRows(int first, int last);
    virtual bool ClearColumns(int first, int last);
    virtual void HideRows(int first, int last);
    virtual void ShowRows(int first, int last);
    virtual void HideColumns(int first, int last);
    virtual void ShowColumns(int first, int last);
    virtual void UpdateScrollBars();
    virtual void GotoCell(int col, int row);
    // The page that UpdateScrollBars gives a bar with that range (0 when not proportional).
    int ProportionalPage(int visibleFixedAndFull, int count, int rangeMin, int rangeMax) const;

    // Search
    bool FindFirst(const QString &text, bool byRows, int &aCol, int &aRow);
    bool FindFirstInRow(const QString &text, int row, int &aCol, int &aRow);
    bool FindFirstInCol(const QString &text, int col, int &aCol, int &aRow);
    // Takes no text, so it can only go on from search state that an earlier FindFirst call left in
    // FSearch.
    bool FindNext(int &aCol, int &aRow);

    // Sorting
    virtual void SortByColumn(int col, TSortOptions &sortOptions);
    virtual void SortRows(int col, TSortOptions &sortOptions);
    virtual TSortKeyKind DetectColumnType(int col);
    virtual bool CanUndoSort();
    virtual void UndoSort();
    // Returns a reference to the member itself, so it follows later changes to FSortMap and must
    // not be kept beyond the grid's lifetime; SelectedRows below behaves the same way for the
    // selection.
    const TSortedList &SortMap() const { return FSortMap; }

    // Drawing, footer, selection, validation
    void InitCellFormat(int col, int row, TFormatOptions &f);
    void DrawSortGlyph(int x, int y);
    virtual void RememberCurrentCell();
    virtual void ValidateCell();
    bool IsRowSelected(int row) const;
    void SetRowSelected(int row, bool selected);
    void SetRowRangeSelected(int a, int b, bool selected);
    void ToggleRowSelection(int row);
    void InvalidateRow(int row);
    const std::vector<int> &SelectedRows() const { return FSelection.SelectedRows(); }
    TGridDrawState CellDrawState(int col, int row) const;
    const QImage &SortGlyph() const { return FSortGlyph; }

    // Row and column editing
    virtual void InsertRow(int index);
    virtual bool InsertRows(int index, int count);
    virtual void InsertColumn(int index);
    virtual bool InsertColumns(int index, int count);
    virtual void RemoveRow(int index);
    virtual bool RemoveRows(int first, int last);
    virtual void RemoveColumn(int index);
    virtual bool RemoveColumns(int first, int last);
    virtual void MoveRowTo(int fromIndex, int toIndex);
    virtual void MoveColumnTo(int fromIndex, int toIndex);
    virtual void ExchangeRows(int a, int b);
    virtual void ExchangeColumns(int a, int b);
    virtual void AutoSizeColumn(int col);
    virtual void AutoSizeColumns(bool includeFixed, int extra);
    virtual void FitRowHeight(int row);
    virtual void FitRowHeights(int first, int last);
    virtual void FitVisibleRowHeights(int first, int last);
    virtual void FitHiddenRowHeights(int first, int last);
    int ModifyRow(int aRow, const QString &text, const QString &delimiter);
    int ModifyCol(int aCol, const QString &text, const QString &delimiter);
    // Throws std::runtime_error (Polish message) when the file cannot be read or written.
    virtual void LoadFromTextFile(const QString &fileName, QChar delimiter);
    virtual void SaveToTextFile(const QString &fileName, QChar delimiter);
    virtual bool FindCell(const QString &text, int &col, int &row);
    void SuspendAlwaysShowEditor(bool suspend);

    // Properties
    TMSortType KeyType() const { return FSearch.KeyType(); }
    void setKeyType(TMSortType t) { FSearch.setKeyType(t); }
    int KeyPos() const { return FSearch.KeyPos(); }
    void setKeyPos(int v) { FSearch.setKeyPos(v); }
    int KeyLen() const { return FSearch.KeyLen(); }
    void setKeyLen(int v) { FSearch.setKeyLen(v); }
    HandleFixed UseFixed() const { return FSearch.UseFixed(); }
    void setUseFixed(HandleFixed v) { FSearch.setUseFixed(v); }
    bool SearchSubstring() const { return FSearch.SearchSubstring(); }
    void setSearchSubstring(bool on) { FSearch.setSearchSubstring(on); }
    bool SearchExists() const { return FSearch.SearchExists(); }
    // The saved fixed counts read the live FixedRows and FixedCols; their setters accept a value
    // and store nothing.
    int SavedFixedRows() const { return FixedRows(); }
    void setSavedFixedRows(int) {}
    int SavedFixedCols() const { return FixedCols(); }
    void setSavedFixedCols(int) {}
    bool CaseSensitive() const { return FCaseSensitive; }
    // Stored only in the grid and not in FSearch, unlike the search properties above.
    void setCaseSensitive(bool on) { FCaseSensitive = on; }
    TAlignment AlignmentHorz() const { return FAlignmentHorz; }
    void setAlignmentHorz(TAlignment a);
    TVertAlignment AlignmentVert() const { return FAlignmentVert; }
    void setAlignmentVert(TVertAlignment a);
    TCellBevelStyle BevelStyle() const { return FBevelStyle; }
    void setBevelStyle(TCellBevelStyle b);
    bool ProportionalScrollBars() const { return FProportionalScrollBars; }
    void setProportionalScrollBars(bool on);
    bool ExtendedKeys() const { return FExtendedKeys; }
    void setExtendedKeys(bool on) { FExtendedKeys = on; }
    TSortSymbol SortSymbol() const { return FSortSymbol; }
    void setSortSymbol(TSortSymbol s);
    int SortSpacingHor() const { return FSortSpacingHor; }
    void setSortSpacingHor(int v);
    int SortSpacingVert() const { return FSortSpacingVert; }
    void setSortSpacingVert(int v);
    TSortDirection SortDirection() const { return FSortDirection; }
    void setSortDirection(TSortDirection d);
    const QImage &SortBitMapA() const { return FSortBitMapA; }
    void setSortBitMapA(const QImage &img);
    const QImage &SortBitMapD() const { return FSortBitMapD; }
    void setSortBitMapD(const QImage &img);
    int SortColumn() const { return FSortColumn; }
    void setSortColumn(int c);
    bool SortOnClick() const { return FSortOnClick; }
    void setSortOnClick(bool on);
    bool SortFooter() const { return FSortFooter; }
    void setSortFooter(bool on);
    int FooterRows() const { return FFooterRows; }
    void setFooterRows(int n);
    QColor FooterColor() const { return FFooterColor; }
    void setFooterColor(const QColor &c);
    const QFont &FooterFont() const { return FFooterFont; }
    void setFooterFont(const QFont &f);
    TCellBevelStyle FooterBevelStyle() const { return FFooterBevelStyle; }
    void setFooterBevelStyle(TCellBevelStyle b);
    // Returns the member by non-const reference, so callers edit the grid's print settings in
    // place rather than through setters.
    TPrintOptions &PrintOptions() { return FPrintOptions; }
    bool WordWrap() const { return FWordWrap; }
    void setWordWrap(bool on);
    const TOldRowColValueList &HiddenSizes() const { return FHiddenSizes; }
    // May differ from FooterRows: SortedLast subtracts this count, not FFooterRows, to find the
    // last row a sort may move.
    int UnsortedFooterRows() const { return FUnsortedFooterRows; }
    bool Entered() const { return FEntered; }

    // Events (all empty at construction)
    std::function<void(TFajny *, int col, int row, TGridDrawState state, TFormatOptions &f)> OnGetCellFormat;
    std::function<void(TFajny *, int col, int row, TSortOptions &o)> OnClickSort;
    std::function<void(TFajny *, int index)> OnRowInsert, OnRowDelete, OnColumnInsert, OnColumnDelete;
    std::function<void(TFajny *)> OnColumnWidthsChanged, OnRowHeightsChanged;
    std::function<void(TFajny *, int oldColCount, int oldRowCount)> OnSizeChanged;
    std::function<void(TFajny *, int col, TSortOptions &o)> OnBeginSort;
    std::function<void(TFajny *, int col)> OnEndSort;
    std::function<void(TFajny *, int col, int row, QString &value, bool &valid)> OnCellValidate;
    std::function<void(TFajny *)> OnMouseEnter, OnMouseLeave;

protected:
    void DrawCell(int col, int row, const QRect &rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    void Click() override;
    void DoEnter() override;
    void DoExit() override;
    void TopLeftChanged() override;
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;
    void SizeChanged(int oldColCount, int oldRowCount) override;
    void ExtraKeyDown(QKeyEvent *e) override;

    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    // True only for a non-empty, in-range span: with count 6, (2, 5) and (4, 4) pass, while (3,
    // 2), (-1, 0) and (0, 6) fail.
    bool ValidRange(int first, int last, int count) const { return first >= 0 && first <= last && last < count; }
    // Aggregate order matters: row count, column count, fixed rows, then fixed columns.
    gridcore::GridShape Shape() const { return {RowCount(), ColCount(), FixedRows(), FixedCols()}; }
    // Drawing one cell: its format and draw state, its text and glyph, its bevel.
    TGridDrawState FormatCell(int col, int row, TGridDrawState astate, TFormatOptions &f);
    void DrawCellText(QPainter &cv, int col, int row, const QRect &rect, const TFormatOptions &f);
    void DrawBevel(QPainter &cv, const QRect &rect, const TFormatOptions &f);
    void UpdateSortGlyph();
    void InvalidateHeaderRow();
    // Index of the last row a sort may touch: with 10 rows and 2 unsorted footer rows it is 7, so
    // rows 8 and 9 lie beyond it.
    int SortedLast() const { return RowCount() - 1 - FUnsortedFooterRows; }
    void RearrangeRows(const std::vector<int> &sourceOfTarget); // row FixedRows+i gets old row src[i]

    // Properties
    bool FCaseSensitive = false;
    // Grid-wide cell format defaults; they start as left, top and no bevel, matching the
    // TFormatOptions defaults.
    TAlignment FAlignmentHorz = taLeftJustify;
    TVertAlignment FAlignmentVert = taTopJustify;
    TCellBevelStyle FBevelStyle = cbNone;
    bool FProportionalScrollBars = true;
    bool FExtendedKeys = false;
    TSortSymbol FSortSymbol = sgNone;
    int FSortSpacingHor = 2;
    int FSortSpacingVert = 0;
    TSortDirection FSortDirection = sdAscending;
    QImage FSortBitMapA, FSortBitMapD;
    int FSortColumn = 1;
    bool FSortOnClick = true;
    bool FSortFooter = false;
    int FFooterRows = 0;
    QColor FFooterColor = QColor(0, 255, 255);
    QFont FFooterFont;
    TCellBevelStyle FFooterBevelStyle = cbNone;
    TPrintOptions FPrintOptions;
    bool FWordWrap = false;

    gridcore::CellSearch FSearch; // the search's properties and state

    // Exposed only through SortMap as a const reference, so nothing outside the class can change
    // it.
    TSortedList FSortMap;
    bool FEntered = false;
    QString FEditText;
    int FEditCol = 0, FEditRow = 0;
    int FUnsortedFooterRows = 0;
    gridcore::RowSelection FSelection; // also the anchor and drag rows
    int FLastTopRow = 0;
    bool FSelecting = false;
    // Private and exposed only as a const reference through HiddenSizes, so only members of this
    // class change it.
    TOldRowColValueList FHiddenSizes;
    QImage FSortGlyph;
    bool FEditorSuspended = false;
};

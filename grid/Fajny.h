#pragma once
// The lesson list grid: a string grid that sorts by a header click, searches
// its cells, keeps footer rows and a multi-row selection, hides rows and
// columns with their sizes remembered, and edits rows and columns.
#include "StringGrid.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <cstdint>
#include <memory>

enum TMSortType { soString, soStringCaseSensitive };
enum HandleFixed { hfNot, hfYes };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TVertAlignment { taTopJustify, taBottomJustify, taMiddle };
enum TCellBevelStyle { cbNone, cbRaised, cbLowered };
enum TSortSymbol { sgNone, sgArrow, sgGlyph, sgCustom };
enum TSortDirection : std::uint8_t { sdAscending = 0, sdDescending = 1 };
enum TSortKeyKind : std::uint8_t { skAuto = 0, skText = 1, skNumber = 2, skDateTime = 3, skTime = 4, skCustom = 5 };
enum TPrinterOrientation { poPortrait, poLandscape };
enum TBorderStyle { bsNone, bsSingle };

struct TSortOptions {
    TSortKeyKind KeyKind = skAuto;
    TSortDirection Direction = sdAscending;
    bool CaseSensitive = false;
    std::function<int(const QString &, const QString &)> CompareProc;
};

struct TSortedListEntry {
    QString Key;
    int SourceRow = 0;
};
using TSortedList = std::vector<TSortedListEntry>;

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

private:
    std::vector<TOldRowColValue> FItems;
};

// Print settings, held only.
struct TPrintOptions {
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
    bool FindNext(int &aCol, int &aRow);

    // Sorting
    virtual void SortByColumn(int col, TSortOptions &sortOptions);
    virtual void SortRows(int col, TSortOptions &sortOptions);
    virtual TSortKeyKind DetectColumnType(int col);
    virtual bool CanUndoSort();
    virtual void UndoSort();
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
    const std::vector<int> &SelectedRows() const { return FSelectedRows; }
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
    int SavedFixedRows() const { return FixedRows(); }
    void setSavedFixedRows(int) {}
    int SavedFixedCols() const { return FixedCols(); }
    void setSavedFixedCols(int) {}
    bool CaseSensitive() const { return FCaseSensitive; }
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
    TPrintOptions &PrintOptions() { return FPrintOptions; }
    bool WordWrap() const { return FWordWrap; }
    void setWordWrap(bool on);
    const TOldRowColValueList &HiddenSizes() const { return FHiddenSizes; }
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
    bool ValidRange(int first, int last, int count) const { return first >= 0 && first <= last && last < count; }
    bool AdvanceSearch();
    bool CellMatches(const QString &cell) const;
    void UpdateSortGlyph();
    void InvalidateHeaderRow();
    int SortedLast() const { return RowCount() - 1 - FUnsortedFooterRows; }
    void RearrangeRows(const std::vector<int> &sourceOfTarget); // row FixedRows+i gets old row src[i]

    // Properties
    TMSortType FKeyType = soString;
    int FKeyPos = 1;
    int FKeyLen = 2147483647;
    HandleFixed FUseFixed = hfNot;
    bool FSearchSubstring = false;
    bool FSearchExists = false;
    bool FCaseSensitive = false;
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

    // Search state
    QString FSearchText;
    int FSearchFirstRow = 0, FSearchFirstCol = 0, FSearchRow = 0, FSearchCol = 0;
    int FSearchLastRow = 0, FSearchLastCol = 0;
    bool FSearchByRows = false, FSearchMore = false;

    TSortedList FSortMap;
    bool FEntered = false;
    QString FEditText;
    int FEditCol = 0, FEditRow = 0;
    int FUnsortedFooterRows = 0;
    std::vector<int> FSelectedRows;
    int FAnchorRow = 0, FDragRow = 0, FLastTopRow = 0;
    bool FSelecting = false;
    TOldRowColValueList FHiddenSizes;
    QImage FSortGlyph;
    bool FEditorSuspended = false;
};

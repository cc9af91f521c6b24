#pragma once
// A string grid on a scroll area: cells of text in rows and columns, fixed
// header rows and columns, whole-row selection, an in-place editor and a
// painting loop that visits only the cells on screen. Scroll positions are
// counted in rows and columns, so painting and scrolling cost the same for
// ten rows as for a hundred thousand.
#include "CellStore.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLineEdit;

struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TGridRect &o) const = default;
};

enum TGridOption {
    goFixedVertLine = 1, goFixedHorzLine = 2, goVertLine = 4, goHorzLine = 8,
    goRangeSelect = 16, goRowSelect = 32, goEditing = 64, goAlwaysShowEditor = 128,
    goColSizing = 256, goRowSizing = 512, goDrawFocusSelected = 1024, goTabs = 2048
};
using TGridOptions = int; // OR of TGridOption

enum TGridDrawStateFlag { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = int;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

class TStringGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget *parent = nullptr);
    ~TStringGrid() override;

    // Cell store
    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString &text);
    QStringList Rows(int row) const;
    void setRows(int row, const QStringList &texts); // texts go to columns 0.. of the row
    QStringList Cols(int col) const;
    void setCols(int col, const QStringList &texts);
    void ClearRow(int row);      // empties texts and objects of the row
    void ClearCol(int col);
    void *Objects(int col, int row) const;
    void setObjects(int col, int row, void *obj);
    // Rows firstRow.. (as many as the source has and the grid holds) show the source's
    // rows, columns firstCol.. its columns; those rows' own texts go. The rows stay the
    // source's through moves and sorts; a cell written, or a row cleared, takes its
    // texts back into the grid. A source shown before gives its rows' texts to the grid.
    void setCellSource(std::shared_ptr<const TGridCellSource> source, int firstCol, int firstRow);
    const TGridCellSource *CellSource() const { return FCells.Source(); }
    // Column col of every row below the fixed rows reads as that row's number, 1 for
    // the first: taken from where the row stands, never stored, so a row put in or
    // taken out renumbers the rows below it without a write to any of them. Texts
    // written into the column are kept but not shown. -1 (the default): no such column.
    void setNumberedColumn(int col);
    int NumberedColumn() const { return FNumberedCol; }

    int RowCount() const;
    void setRowCount(int n);
    int ColCount() const;
    void setColCount(int n);
    int FixedRows() const;
    void setFixedRows(int n);
    int FixedCols() const;
    void setFixedCols(int n);

    int ColWidths(int col) const;
    void setColWidths(int col, int w);
    int RowHeights(int row) const;
    void setRowHeights(int row, int h);
    int DefaultRowHeight() const;
    void setDefaultRowHeight(int h);
    int DefaultColWidth() const;
    void setDefaultColWidth(int w);
    int GridLineWidth() const;
    void setGridLineWidth(int w);

    int Col() const;
    void setCol(int c);
    int Row() const;
    void setRow(int r);
    int TopRow() const;
    void setTopRow(int r);
    int LeftCol() const;
    void setLeftCol(int c);
    int VisibleRowCount() const; // fully visible non-fixed rows from TopRow
    int VisibleColCount() const;

    TGridRect Selection() const;
    void setSelection(const TGridRect &r);

    TGridOptions Options() const;
    void setOptions(TGridOptions o);
    QColor FixedColor() const;
    void setFixedColor(const QColor &c);
    QColor Color() const;
    void setColor(const QColor &c);

    bool EditorMode() const;
    void setEditorMode(bool on);
    QLineEdit *InplaceEditor() const;

    TScrollStyle ScrollBars() const;
    void setScrollBars(TScrollStyle s);
    bool DefaultDrawing() const;
    void setDefaultDrawing(bool on);
    QPainter *Canvas(); // valid only while a cell is being drawn
    TGridState GridState() const;

    QRect CellRect(int col, int row) const; // empty when the cell is not on screen
    void MouseToCell(int x, int y, int &col, int &row) const; // -1, -1 outside the cells
    void InvalidateCell(int col, int row);
    void InvalidateGrid();

    // Moves the current cell with the selection anchor and scrolls it into view;
    // raises OnClick when the cell changes (like setting Col or Row).
    void FocusCell(int col, int row, bool moveAnchor = true);
    void MoveRow(int fromIndex, int toIndex);
    void MoveColumn(int fromIndex, int toIndex);
    void DeleteRow(int index);
    void DeleteColumn(int index);

    // Events (all empty at construction)
    std::function<void(TStringGrid *)> OnClick, OnDblClick, OnEnter, OnExit;
    std::function<void(TStringGrid *, int col, int row, const QRect &rect, TGridDrawState state)> OnDrawCell;
    std::function<void(TStringGrid *, int col, int row, bool &canSelect)> OnSelectCell;
    std::function<void(TStringGrid *)> OnTopLeftChanged;
    // A key press, after the grid's own handling of it (its moves, its editor).
    std::function<void(TStringGrid *, QKeyEvent *)> OnKeyPressed;

protected:
    // Hooks for subclasses; each base version does the plain grid's work.
    virtual void DrawCell(int col, int row, const QRect &rect, TGridDrawState state);
    virtual bool SelectCell(int col, int row);
    virtual void Click();
    virtual void DblClick();
    virtual void DoEnter();
    virtual void DoExit();
    virtual void TopLeftChanged();
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void SizeChanged(int oldColCount, int oldRowCount);
    virtual void ExtraKeyDown(QKeyEvent *e); // after the grid's own key handling

    // Whether a row's selected look comes from the subclass (default: Selection rectangle).
    bool CellInSelection(int col, int row) const;
    bool IsEditorActive() const;
    int ClientWidth() const;
    int ClientHeight() const;
    void UpdateScrollRanges();
    // Row contents (texts and objects) of rows first.. rearranged: row first+i receives
    // what row source[i] held. Row heights stay with their numbers.
    void PermuteRows(int first, const std::vector<int> &source);

    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    bool focusNextPrevChild(bool next) override;

private:
    // What a key did: nothing of the grid's, its work, or a sideways scroll of a
    // row-selecting grid, after which nothing else runs.
    enum class KeyOutcome { Unhandled, Handled, Scrolled };
    KeyOutcome MoveKey(QKeyEvent *e, int &col, int &row); // arrows, pages, Home, End, Tab
    void TabTo(bool back, int &col, int &row) const;
    bool EditorKey(QKeyEvent *e);      // F2, Enter, Escape
    bool TypeIntoEditor(QKeyEvent *e); // a printable key starts an edit
    int FirstVisibleRow() const;
    // Painting, row by row and cell by cell.
    struct PaintLook;
    int ColumnsOnScreen(std::vector<std::pair<int, int>> &cols) const; // right end of the last
    int PaintRow(QPainter &p, int r, int y, const std::vector<std::pair<int, int>> &cols, const PaintLook &look);
    void PaintCell(QPainter &p, int c, int r, const QRect &cell, const PaintLook &look);
    void MoveCurrent(int col, int row, bool moveAnchor, bool show);
    void ScrollInView(int col, int row);
    int MaxTopRow() const;
    int MaxLeftCol() const;
    int RowAtY(int y) const;
    int ColAtX(int x) const;
    int ColLeft(int col) const;  // x of a visible column, -1 if off screen
    int RowTop(int row) const;
    int NextVisibleRow(int row, int step) const;
    int NextVisibleCol(int col, int step) const;
    int SizingLineAt(int x, int y) const; // column whose right line is under x, or -1
    void ShowEditor();
    void HideEditor();
    void UpdateEditor();
    void SetTopLeft(int top, int left);
    void ClampCurrent();

    gridcore::CellStore FCells{5, 5};
    int FNumberedCol = -1;
    std::vector<int> FColWidths;
    std::vector<int> FRowHeights;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    int FGridLineWidth = 1;
    int FCol = 1, FRow = 1;
    int FAnchorCol = 1, FAnchorRow = 1;
    int FTopRow = 1, FLeftCol = 1;
    TGridOptions FOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    QColor FFixedColor;
    QColor FColor;
    TScrollStyle FScrollBars = ssBoth;
    bool FDefaultDrawing = true;
    bool FEditorMode = false;
    QPainter *FCanvas = nullptr;
    TGridState FGridState = gsNormal;
    int FSizingCol = -1, FSizingStartX = 0, FSizingStartWidth = 0;
    bool FInScrollUpdate = false;
    bool FFocusInside = false;
    QLineEdit *FEditor = nullptr;
};

// The record list of Czeladnik's window: a full read on open, and after each edit only
// the rows the edit changed, so that the list shows what a full read would.
#include "Edycja.h"

#include "Colors.h"
#include "Dialogs.h"
#include "Fajny.h"
#include "TextCodec.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace {

const char *const kListWarning = "Błąd podczas odczytu bazy danych!";

// The current cell, its anchor and the scroll position of the list. A full read keeps
// them where they were (clamped to the rows), and so must a change of a few rows.
struct GridPlace {
    int row, col, anchorRow, top, left;

    explicit GridPlace(const TStringGrid &g)
        : row(g.Row()), col(g.Col()), anchorRow(g.Selection().Top == g.Row() ? g.Selection().Bottom
                                                                            : g.Selection().Top),
          top(g.TopRow()), left(g.LeftCol())
    {
    }
    void restore(TStringGrid &g) const
    {
        const int last = g.RowCount() - 1;
        g.setSelection(TGridRect{col, std::min(anchorRow, last), col, std::min(row, last)});
        g.setTopRow(top);
        g.setLeftCol(left);
    }
};

} // namespace

void TFEdycja::SetupColumns()
{
    static const char *const headers[9] = {"Nr", "ID", "   Lp.", "     Fraza pierwsza", "     Fraza druga",
                                           " Plik dźwiękowy 1", " Plik dźwiękowy 2", "zn1", "zn2"};
    static const int widths[9] = {35, 0, 50, 180, 180, 110, 110, 20, 20};
    G1->ClearAllRows();
    G1->setFixedRows(1);
    G1->setFixedColor(platform::toQColor(platform::clSilver));
    G1->setColCount(9);
    for (int c = 0; c < 9; ++c) {
        G1->setCells(c, 0, QString::fromUtf8(headers[c]));
        G1->setColWidths(c, widths[c]);
    }
    G1->HideColumns(7, G1->ColCount() - 1);
}

void TFEdycja::ClearList()
{
    SetupColumns();
    G1->setRowCount(2);
    LabelCount->setText(QStringLiteral("0"));
}

// The last record gone: an empty list, not a reading error.
void TFEdycja::ShowEmptyList()
{
    ClearList();
    FCurrentRow = 0;
    lblRekord->setText(QStringLiteral("00"));
    LoadIdentityAlone();
}

// A lesson without records still has its identity: the lock must test against it.
void TFEdycja::LoadIdentityAlone()
{
    LabelCount->setText(QStringLiteral("0"));
    if (!FSession.IsOpen())
        return;
    try {
        FSession.ReadIdentity();
    } catch (const std::exception &) {
        platform::showWarning(this, QString::fromUtf8(kListWarning));
    }
    ShowIdentity();
}

void TFEdycja::FillRow(int row, const QString &id, const lesson::RecordFields &texts)
{
    G1->setCells(0, row, QString::number(row));
    G1->setCells(1, row, id);
    const std::string *const cells[] = {&texts.lp,     &texts.werset1, &texts.werset2, &texts.muzyk1,
                                        &texts.muzyk2, &texts.znak1,   &texts.znak2};
    for (int c = 0; c < 7; ++c)
        G1->setCells(c + 2, row, platform::fromAnsi(*cells[c]));
}

void TFEdycja::LoadGrid()
{
    try {
        SetupColumns();
        if (!FSession.IsOpen())
            return;
        lesson::ListRows rows;
        const editor::ListState state = FSession.ReadList(rows);
        if (state == editor::ListState::Empty)
            return ShowEmptyList();
        if (state == editor::ListState::Unreadable)
            throw std::runtime_error(kListWarning);
        ShowIdentity();
        const int n = rows.size();
        LabelCount->setText(QString::number(n));
        G1->setRowCount(n + 1);
        G1->setSortOnClick(false);
        for (int r = 0; r < n; ++r) {
            G1->setCells(0, r + 1, QString::number(r + 1));
            for (int c = 0; c < lesson::kListColumnCount; ++c)
                G1->setCells(c + 1, r + 1, platform::fromAnsi(std::string(rows.cell(r, lesson::ListColumn(c)))));
        }
        G1->viewport()->update();
    } catch (const std::exception &) {
        platform::showWarning(this, QString::fromUtf8(kListWarning));
        G1->HideColumns(7, G1->ColCount() - 1);
    }
}

// The numbering column of the rows from first to last (to the end when last is -1).
void TFEdycja::Renumber(int first, int last)
{
    if (last < 0)
        last = G1->RowCount() - 1;
    G1->setUpdatesEnabled(false);
    for (int r = first; r <= last; ++r)
        G1->setCells(0, r, QString::number(r));
    G1->setUpdatesEnabled(true);
}

void TFEdycja::ShowListChange(const editor::ListChange &change)
{
    using Kind = editor::ListChange::Kind;
    const int listed = FSession.List().size();
    if (change.kind == Kind::None)
        return;
    if (change.kind == Kind::Reload)
        return LoadGrid();
    if (change.kind == Kind::Removed && listed == 0)
        return ShowEmptyList();
    const GridPlace place(*G1);
    const QString id = QString::number(change.id);
    if (change.kind == Kind::Inserted) {
        if (listed > 1) {
            G1->setRowCount(listed + 1);
            G1->MoveRow(listed, change.to + 1);
        } else {
            ShowIdentity();   // the first row brings the identity it is listed with
        }
        FillRow(change.to + 1, id, change.texts);
        Renumber(change.to + 1);
    } else if (change.kind == Kind::Moved) {
        FillRow(change.from + 1, id, change.texts);
        G1->MoveRow(change.from + 1, change.to + 1);
        Renumber(std::min(change.from, change.to) + 1, std::max(change.from, change.to) + 1);
    } else {
        G1->DeleteRow(change.from + 1);
        Renumber(change.from + 1);
    }
    place.restore(*G1);
    LabelCount->setText(QString::number(listed));
}

// ---------------------------------------------------------------- choosing a row

bool TFEdycja::HasListedRows() const
{
    return G1->RowCount() > 1 && !G1->Cells(1, 1).isEmpty();
}

// A click on any cell of a data row chooses it, an empty sound or mark cell included:
// whether the row holds a record shows in its ID cell.
void TFEdycja::G1Click()
{
    const int row = G1->Row();
    if (row < 1 || G1->Cells(1, row).isEmpty())
        return;
    FCurrentRow = row;
    edID->setText(G1->Cells(1, row));
    lblRekord->setText(QString::number(row));
}

// The list row of a record, 0 when the list does not show it.
int TFEdycja::RowOfRecord(std::int64_t id) const
{
    if (id <= 0)
        return 0;
    const QString text = QString::number(id);
    const int position = FSession.List().positionOf(id);
    if (position >= 0 && position + 1 < G1->RowCount() && G1->Cells(1, position + 1) == text)
        return position + 1;
    for (int row = 1; row < G1->RowCount(); ++row)
        if (G1->Cells(1, row) == text)
            return row;
    return 0;
}

void TFEdycja::G1DblClick()
{
    const int row = G1->Row();
    if (row >= 1 && !G1->Cells(1, row).isEmpty())
        mnuEdytujClick();
}

void TFEdycja::SelectCurrentRow()
{
    lblRekord->setText(QString::number(FCurrentRow));
    G1->FocusCell(6, FCurrentRow);
    G1->setSelection(TGridRect{2, FCurrentRow, 6, FCurrentRow});
    G1Click();
}

void TFEdycja::Navigate(int row)
{
    if (!HasListedRows() || row < 1 || row >= G1->RowCount() || G1->Cells(1, row).isEmpty())
        return;
    FCurrentRow = row;
    lblRekord->setText(QString::number(row));
    edID->setText(G1->Cells(1, row));
    SelectCurrentRow();
    mnuEdytujClick();
}

void TFEdycja::mnuPierwszyClick()
{
    Navigate(1);
}

void TFEdycja::mnuPoprzedniClick()
{
    const int a = lblRekord->text().toInt();
    if (a > 1)
        Navigate(a - 1);
}

void TFEdycja::mnuNastepnyClick()
{
    const int a = lblRekord->text().toInt();
    if (a < G1->RowCount() - 1)
        Navigate(a + 1);
}

void TFEdycja::mnuOstatniClick()
{
    Navigate(G1->RowCount() - 1);
}

void TFEdycja::G1DrawCell(TStringGrid *grid, int col, int row, const QRect &rect, int)
{
    QPainter *p = grid->Canvas();
    if (!p)
        return;
    if (col == 2)
        p->setBrush(QColor(0, 255, 0));
    if (col > 0 && row > 0) {
        p->fillRect(rect, p->brush());
        p->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, grid->Cells(col, row));
    }
}

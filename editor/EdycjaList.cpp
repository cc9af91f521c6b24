// The record list of Czeladnik's window: a full read on open, and after each edit only
// the rows the edit changed, so that the list shows what a full read would.
#include "Edycja.h"

#include "Dialogs.h"
#include "Fajny.h"
#include "ListLook.h"
#include "ListSource.h"
#include "TextCodec.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

namespace {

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
    static const lessonlist::ListColumns columns{
        {"Nr", "ID", "   Lp.", "     Fraza pierwsza", "     Fraza druga", " Plik dźwiękowy 1",
         " Plik dźwiękowy 2", "zn1", "zn2"},
        {35, 0, 50, 180, 180, 110, 110, 20, 20},
        7};
    lessonlist::SetUpColumns(*G1, columns);
    G1->setNumberedColumn(-1);   // an empty list shows no numbers
}

void TFEdycja::ClearList()
{
    FGridRow = -1;
    SetupColumns();
    G1->setRowCount(2);
    LabelCount->setText(QStringLiteral("0"));
}

// The last record gone: an empty list, not a reading error.
void TFEdycja::ShowEmptyList()
{
    ClearList();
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
        platform::showWarning(this, lessonlist::ReadErrorText());
    }
    ShowIdentity();
}

void TFEdycja::FillRow(int row, const QString &id, const lesson::RecordFields &texts)
{
    G1->setCells(1, row, id);
    const std::string *const cells[] = {&texts.lp,     &texts.werset1, &texts.werset2, &texts.muzyk1,
                                        &texts.muzyk2, &texts.znak1,   &texts.znak2};
    for (int c = 0; c < 7; ++c)
        G1->setCells(c + 2, row, platform::fromAnsi(*cells[c]));
}

void TFEdycja::LoadGrid()
{
    FGridRow = -1;   // the rows are read anew
    try {
        SetupColumns();
        if (!FSession.IsOpen())
            return;
        auto rows = std::make_shared<lesson::ListRows>();
        const editor::ListState state = FSession.ReadList(*rows);
        if (state == editor::ListState::Empty)
            return ShowEmptyList();
        if (state == editor::ListState::Unreadable)
            throw std::runtime_error("list");
        ShowIdentity();
        LabelCount->setText(QString::number(rows->size()));
        G1->setSortOnClick(false);
        // Column "Nr" numbers the rows from where they stand, through every edit.
        G1->setNumberedColumn(0);
        // The grid shows the rows as read, as the viewer's list does; an edit's row
        // takes its own texts.
        ShowListRows(*G1, std::move(rows));
        G1->viewport()->update();
    } catch (const std::exception &) {
        platform::showWarning(this, lessonlist::ReadErrorText());
        G1->HideColumns(7, G1->ColCount() - 1);
    }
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
            G1->setSortOnClick(false);   // the rows keep the core's order, as after a full read
            G1->setNumberedColumn(0);
        }
        FillRow(change.to + 1, id, change.texts);
    } else if (change.kind == Kind::Moved) {
        FillRow(change.from + 1, id, change.texts);
        G1->MoveRow(change.from + 1, change.to + 1);
    } else {
        G1->DeleteRow(change.from + 1);
    }
    place.restore(*G1);
    LabelCount->setText(QString::number(listed));
}

// ---------------------------------------------------------------- choosing a row

void TFEdycja::CurrentRowChanged(int row)
{
    lblRekord->setText(row > 0 ? QString::number(row) : QStringLiteral("00"));
    if (row > 0)
        edID->setText(QString::number(FSession.ChosenID()));
}

// A click on any cell of a data row, an empty sound or mark cell included, brings that
// row's record into the fields: the marked row and the record in the fields are one.
void TFEdycja::G1Click()
{
    // Only a move to another row brings a record: the list also "clicks" as it loses
    // the focus, and that must not replace the fields (a next record after Ctrl+D).
    const int row = G1->Row();
    if (FMarking || row == FGridRow)
        return;
    FGridRow = row;
    if (!FSession.IsListedRow(row))
        return;
    // The record already in the fields keeps its edits.
    if (FSession.List().idAt(row - 1) == FSession.CurrentID()) {
        FSession.ChooseRow(row);
        return;
    }
    Navigate(row);
}

void TFEdycja::G1DblClick()
{
    if (FSession.IsListedRow(G1->Row()))
        mnuEdytujClick();
}

void TFEdycja::SelectCurrentRow()
{
    const int row = FSession.CurrentRow();
    if (!FSession.IsListedRow(row))
        return;
    FMarking = true;
    G1->FocusCell(6, row);
    G1->setSelection(TGridRect{2, row, 6, row});
    FMarking = false;
    FGridRow = row;
}

void TFEdycja::MarkRecordInFields()
{
    if (FSession.ChooseRow(FSession.RowOf(FSession.CurrentID())))
        SelectCurrentRow();
}

bool TFEdycja::FieldsHaveEdits() const
{
    try {
        return FSession.FieldsChanged(FieldEditsNow());
    } catch (const std::exception &) {
        return true;   // a character no lesson can store: an edit all the same
    }
}

// Edits in the fields are not lost without a word: „Nie”, the default, keeps them and
// the mark stays on their record.
bool TFEdycja::MayLeaveRecord(int row)
{
    if (!FieldsHaveEdits())
        return true;
    const QString lp = platform::fromAnsi(FSession.ListedLp(row));
    const auto answer = platform::ask(this, QStringLiteral("Zmiany w polach rekordu nie są zapisane. Porzucić je i "
                                                           "wczytać rekord %1 (Lp. „%2”)?\n(Nie – zmiany zostają "
                                                           "w polach; zapisz je: Ctrl+Insert, albo dodaj jako nowy "
                                                           "rekord: Ctrl+D.)")
                                              .arg(row)
                                              .arg(lp),
                                      platform::MsgButtons::YesNoDefaultNo);
    return answer == platform::MsgResult::Yes;
}

void TFEdycja::Navigate(int row, bool ask)
{
    if (!FSession.IsListedRow(row))
        return;
    if (ask && !MayLeaveRecord(row)) {
        MarkRecordInFields();
        return;
    }
    FSession.ChooseRow(row);
    SelectCurrentRow();
    ShowRecord(FSession.Load(FSession.ChosenID()));
}

void TFEdycja::mnuPierwszyClick()
{
    Navigate(FSession.StepTarget(editor::Step::First));
}

void TFEdycja::mnuPoprzedniClick()
{
    Navigate(FSession.StepTarget(editor::Step::Previous));
}

void TFEdycja::mnuNastepnyClick()
{
    Navigate(FSession.StepTarget(editor::Step::Next));
}

void TFEdycja::mnuOstatniClick()
{
    Navigate(FSession.StepTarget(editor::Step::Last));
}

void TFEdycja::mnuListaClick()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus == G1 || (focus && G1->isAncestorOf(focus))) {
        if (FBeforeList)
            FBeforeList->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    FBeforeList = focus;
    G1->setFocus(Qt::ShortcutFocusReason);
}

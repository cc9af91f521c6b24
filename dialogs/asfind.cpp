/*
 * Provides the find dialog and the two commands that search the record grid with it. RunFind shows
 * a new dialog modally, copies its phrase and choices into the grid's search settings, and deletes
 * the dialog before searching. RunFindNext reuses those settings without a dialog. On a match both
 * commands reveal the grid's window, move the current cell there and focus the grid. On a miss
 * they disable the find-next action, focus the grid and report; RunFind enables that action after
 * a match.
 */
#include "asfind.h"

#include "Access.h"
#include "Dialogs.h"
#include "Fajny.h"
#include "ScreenFit.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <memory>

Tfinddlg::Tfinddlg(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("finddlg"));
    setWindowTitle(QStringLiteral("Szukanie"));
    // The layout uses fixed pixel positions, so the size is fixed too.
    setFixedSize(282, 204);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    setAutoFillBackground(true);

    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);

    Label1 = new QLabel(QStringLiteral("Szukana fraza:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Grows with its text, so that a face wider than the designed one does not cut it.
    Label1->setGeometry(17, 12, 95, 16);
    Label1->resize(Label1->size().expandedTo(Label1->sizeHint()));

    Search = new QLineEdit(this);
    Search->setObjectName(QStringLiteral("Search"));
    Search->setGeometry(128, 8, 137, 24);
    platform::nameByLabel(Label1, Search);

    chkLitery = new QCheckBox(QStringLiteral("Uwzględnij wielkość liter"), this);
    chkLitery->setObjectName(QStringLiteral("chkLitery"));
    chkLitery->setGeometry(24, 38, 233, 17);

    chkSlowa = new QCheckBox(QStringLiteral("Uwzględnij tylko całe wyrazy"), this);
    chkSlowa->setObjectName(QStringLiteral("chkSlowa"));
    chkSlowa->setGeometry(24, 62, 241, 17);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(64, 168, 75, 25);

    Button2 = new QPushButton(QStringLiteral("Anuluj"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(152, 168, 75, 25);

    // Enter must not end the dialog: no button is (or becomes) the default one.
    for (QPushButton *b : {Button1, Button2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(16, 82, 249, 73);
    const QString items[2] = {QStringLiteral("Szukaj kolejno rekordami"),
                              QStringLiteral("Szukaj kolejno kolumnami")};
    for (int i = 0; i < 2; ++i) {
        RadioGroup1Items[i] = new QRadioButton(items[i], RadioGroup1);
        RadioGroup1Items[i]->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        RadioGroup1Items[i]->setGeometry(9, 12 + i * 28, 233, 20);
    }
    // Searching by records is the choice a fresh dialog starts with; RunFind reads it as byRows.
    RadioGroup1Items[0]->setChecked(true);

    // Tab runs from the phrase through the check boxes and buttons to the two radio items.
    setTabOrder(Search, chkLitery);
    setTabOrder(chkLitery, chkSlowa);
    setTabOrder(chkSlowa, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, RadioGroup1Items[0]);
    setTabOrder(RadioGroup1Items[0], RadioGroup1Items[1]);
    Search->setFocus();

    // The dialog is centred on the owner's screen, or on the primary screen when there is no
    // owner. With no screen found it keeps Qt's placement.
    if (QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void Tfinddlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    platform::fitOnScreen(this);
}

void Tfinddlg::keyPressEvent(QKeyEvent *event)
{
    // Enter works only the button that has the focus; elsewhere it does nothing.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Accepting the event and returning keeps Enter away from QDialog::keyPressEvent, so only
        // the focused button can act on it. The keypad's Enter counts as a plain one because
        // KeypadModifier is masked out.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

int Tfinddlg::RadioGroup1ItemIndex() const
{
    // Any state other than the second item being checked reads as 0.
    return RadioGroup1Items[1]->isChecked() ? 1 : 0;
}

namespace {

// Whether any row below the header holds text: an empty list keeps one blank row.
bool hasRecords(const TFajny *grid)
{
    // Starts below the fixed header rows and stops at the first non-empty cell.
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            if (!grid->Cells(c, r).isEmpty())
                return true;
    return false;
}

// The viewer's list window may be hidden; the found row and the focus are only of use
// on a visible window, so a list that holds records is shown first.
// The list is shown and its window made the active one: focus in an inactive window
// takes no keys and is not heard.
void revealGrid(TFajny *grid)
{
    QWidget *window = grid->window();
    // A hidden window that holds only the blank row stays hidden.
    if (window && !window->isVisible() && hasRecords(grid))
        window->show();
    if (window && window->isVisible() && !window->isActiveWindow()) {
        window->raise();
        window->activateWindow();
    }
}

void focusGrid(TFajny *grid)
{
    revealGrid(grid);
    grid->setFocus();
}

void moveTo(TFajny *grid, int col, int row)
{
    revealGrid(grid);
    grid->setCol(col);
    grid->setRow(row);
    grid->setFocus();
}

} // namespace

void RunFind(QWidget *owner, TFajny *grid, QAction *mnuFind_Nast)
{
    std::unique_ptr<Tfinddlg> dlg(new Tfinddlg(owner));
    // Any result other than Accepted, or a null grid, leaves the grid's search settings untouched.
    if (platform::execModal(dlg.get()) != QDialog::Accepted || !grid)
        return;
    // The case box picks the key type; the whole-words box, when checked, turns substring matching
    // off.
    grid->setKeyType(dlg->chkLitery->isChecked() ? soStringCaseSensitive : soString);
    grid->setSearchSubstring(!dlg->chkSlowa->isChecked());
    const QString phrase = dlg->Search->text();
    const bool byRows = dlg->RadioGroup1Items[0]->isChecked();
    // Everything needed is copied out first, so the dialog is gone before the grid moves or a
    // message box opens.
    dlg.reset();

    int col = -1, row = -1;
    // col and row start at -1 and are used only when FindFirst reports a match.
    if (grid->FindFirst(phrase, byRows, col, row)) {
        moveTo(grid, col, row);
        if (mnuFind_Nast)
            mnuFind_Nast->setEnabled(true);
    } else {
        if (mnuFind_Nast)
            mnuFind_Nast->setEnabled(false);
        // The grid gets the focus before the message opens.
        focusGrid(grid);
        platform::showInfo(owner, QStringLiteral("Frazy   \"") + phrase
                                      + QStringLiteral("\"   nie znalazłem"));
    }
}

void RunFindNext(QWidget *owner, TFajny *grid, QAction *mnuFind_Nast)
{
    if (!grid)
        return;
    int col = -1, row = -1;
    // FindNext continues with the phrase and options RunFind last gave the grid; the action stays
    // enabled after a match.
    if (grid->FindNext(col, row)) {
        moveTo(grid, col, row);
    } else {
        if (mnuFind_Nast)
            mnuFind_Nast->setEnabled(false);
        focusGrid(grid);
        platform::showInfo(owner, QStringLiteral("Takiej frazy już nie znalazłem"));
    }
}

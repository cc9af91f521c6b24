// The find dialog and the find / find-next commands on a record grid.
#include "Fajny.h"
#include "ScriptedDialogs.h"
#include "asfind.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Compared verbatim with what find-next reports when nothing matches after the current cell, so
// its wording and spacing must match the command's text exactly.
const QString kNotFoundNext = QStringLiteral("Takiej frazy już nie znalazłem");

// Builds the not-found message of the find command, with three spaces on each side of the quoted
// phrase; an empty phrase gives two adjacent quotes, as EmptyPhraseIsSearchedAsTyped expects.
QString notFound(const QString &phrase)
{
    return QStringLiteral("Frazy   \"") + phrase + QStringLiteral("\"   nie znalazłem");
}

// Types text the way a user does, Polish letters included.
void typeText(QWidget *w, const QString &text)
{
    // Each character goes as a press and a release with Qt::Key_unknown and the character as the
    // event text, so the line edit inserts characters that have no key code of their own.
    for (QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// One scripted reply to the find dialog: what goes into its controls and the value the hook
// returns as the dialog's result.
struct Answer {
    QString phrase;
    // Checked into chkLitery; in the cases below true makes the grid's key type
    // soStringCaseSensitive.
    bool litery = false;
    // Checked into chkSlowa; in the cases below true turns the grid's substring search off, so
    // only a whole cell matches.
    bool slowa = false;
    // Used as an index into RadioGroup1Items, so only 0 and 1 are valid.
    int order = 0;   // 0: by records, 1: by columns
    // Anything but Accepted, even a value that is neither Accepted nor Rejected, must leave the
    // grid and the find-next action untouched (see CancelChangesNothing).
    int result = QDialog::Accepted;
};

// Every test gets a grid with one header row and two data rows inside window, and the find-next
// action that RunFind and RunFindNext enable or disable by their outcome.
class FindCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Parented to window, so it is freed with the fixture and needs no delete.
        grid = new TFajny(&window);
        grid->setColCount(3);
        grid->setRowCount(3);
        // Row 0 is fixed, and no expected match ever lands in it, so the header words are not
        // searched.
        grid->setFixedRows(1);
        grid->setFixedCols(0);
        const char *cells[3][3] = {{"Fraza", "Obraz", "Klucz"},
                                   {"Ala ma kota", "pies", "Kot"},
                                   {"mysz", "kot", "Ala"}};
        // cells is laid out row by row, but setCells takes the column first, hence cells[r][c]
        // passed as (c, r).
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                grid->setCells(c, r, QString::fromUtf8(cells[r][c]));
        // QAction starts enabled, which FindNextBeforeAnyFind relies on.
        mnuFind_Nast = new QAction(QStringLiteral("Znajdź następny"), &window);
        // Shown so that the focus checks have an active window; some tests hide it again to see
        // whether a find brings it back.
        window.show();
    }

    // The next find answers the dialog with a.
    void answer(const Answer &a)
    {
        // The hook receives whatever dialog the command opens, and its return value becomes that
        // dialog's result; a is captured by value because the hook runs after answer returns.
        platform::setModalHook([this, a](QDialog *d) {
            auto *dlg = qobject_cast<Tfinddlg *>(d);
            // Any other dialog fails the test and is rejected, so the command then changes
            // nothing.
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return int(QDialog::Rejected);
            // Counts find dialogs opened; the find-next tests check that their command opens none.
            ++shown;
            // A QPointer, so a test can see the dialog was destroyed once the command ended.
            shownDialog = dlg;
            EXPECT_EQ(dlg->parent(), &window);
            dlg->Search->setText(a.phrase);
            dlg->chkLitery->setChecked(a.litery);
            dlg->chkSlowa->setChecked(a.slowa);
            // Checking one radio button unchecks the other, so no explicit uncheck is needed.
            dlg->RadioGroup1Items[a.order]->setChecked(true);
            return a.result;
        });
    }

    void find(const Answer &a)
    {
        answer(a);
        RunFind(&window, grid, mnuFind_Nast);
    }
    void findNext() { RunFindNext(&window, grid, mnuFind_Nast); }

    // Collects the message boxes the commands raise, read through messages, texts() and
    // lastText().
    ScopedScriptedDialogs dialogs;
    QWidget window;
    TFajny *grid = nullptr;
    QAction *mnuFind_Nast = nullptr;
    int shown = 0;
    QPointer<Tfinddlg> shownDialog;
};

TEST(FindDialog, InitialState)
{
    QWidget owner;
    Tfinddlg dlg(&owner);
    EXPECT_EQ(dlg.objectName(), QStringLiteral("finddlg"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Szukanie"));
    EXPECT_EQ(dlg.size(), QSize(282, 204));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(dlg.palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(dlg.font().family(), QStringLiteral("Arial"));
    EXPECT_TRUE(dlg.font().bold());
    EXPECT_EQ(dlg.font().pixelSize(), 13);

    EXPECT_EQ(dlg.Label1->text(), QStringLiteral("Szukana fraza:"));
    EXPECT_EQ(dlg.Label1->geometry(), QRect(17, 12, 95, 16));
    EXPECT_TRUE(dlg.Search->text().isEmpty());
    EXPECT_EQ(dlg.Search->geometry(), QRect(128, 8, 137, 24));
    EXPECT_EQ(dlg.chkLitery->text(), QStringLiteral("Uwzględnij wielkość liter"));
    EXPECT_EQ(dlg.chkLitery->geometry(), QRect(24, 38, 233, 17));
    EXPECT_FALSE(dlg.chkLitery->isChecked());
    EXPECT_EQ(dlg.chkSlowa->text(), QStringLiteral("Uwzględnij tylko całe wyrazy"));
    EXPECT_EQ(dlg.chkSlowa->geometry(), QRect(24, 62, 241, 17));
    EXPECT_FALSE(dlg.chkSlowa->isChecked());
    EXPECT_EQ(dlg.Button1->text(), QStringLiteral("OK"));
    EXPECT_EQ(dlg.Button1->geometry(), QRect(64, 168, 75, 25));
    EXPECT_EQ(dlg.Button2->text(), QStringLiteral("Anuluj"));
    EXPECT_EQ(dlg.Button2->geometry(), QRect(152, 168, 75, 25));
    // With no default button, Return in the phrase field does not close the dialog (checked in
    // KeysAndButtonsEndIt).
    for (QPushButton *b : {dlg.Button1, dlg.Button2}) {
        EXPECT_FALSE(b->isDefault());
        EXPECT_FALSE(b->autoDefault());
    }
    EXPECT_TRUE(dlg.RadioGroup1->title().isEmpty());
    EXPECT_EQ(dlg.RadioGroup1->geometry(), QRect(16, 82, 249, 73));
    EXPECT_EQ(dlg.RadioGroup1Items[0]->text(), QStringLiteral("Szukaj kolejno rekordami"));
    EXPECT_EQ(dlg.RadioGroup1Items[1]->text(), QStringLiteral("Szukaj kolejno kolumnami"));
    EXPECT_TRUE(dlg.RadioGroup1Items[0]->isChecked());
    EXPECT_FALSE(dlg.RadioGroup1Items[1]->isChecked());
    EXPECT_EQ(dlg.Label1->focusPolicy(), Qt::NoFocus);

    // Tab order: phrase, the two boxes, the two buttons, the radio group.
    const std::vector<QWidget *> expected = {dlg.Search, dlg.chkLitery, dlg.chkSlowa, dlg.Button1,
                                             dlg.Button2, dlg.RadioGroup1Items[0]};
    // Walks the focus chain from the phrase field, keeping widgets that take Tab focus; the second
    // radio button is left out because the expected order lists the radio group once, by its first
    // item.
    std::vector<QWidget *> chain;
    QWidget *w = dlg.Search;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w != dlg.RadioGroup1Items[1])
            chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != dlg.Search && chain.size() < 20);
    EXPECT_EQ(chain, expected);
}

TEST(FindDialog, KeysAndButtonsEndIt)
{
    QWidget owner;
    {
        Tfinddlg dlg(&owner);
        dlg.show();
        QTest::keyClick(dlg.Search, Qt::Key_A);
        QTest::keyClick(dlg.Search, Qt::Key_Return);   // no default button: stays open
        EXPECT_TRUE(dlg.isVisible());
        // The keypad Enter key behaves like Return here.
        QTest::keyClick(dlg.Search, Qt::Key_Enter);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.Search->text(), QStringLiteral("a"));
        QTest::keyClick(dlg.Search, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    {
        Tfinddlg dlg(&owner);
        dlg.show();
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    {
        Tfinddlg dlg(&owner);
        dlg.show();
        QTest::mouseClick(dlg.Button2, Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    // Enter works the button that has the focus.
    for (int which : {0, 1}) {
        Tfinddlg dlg(&owner);
        dlg.show();
        QPushButton *b = which == 0 ? dlg.Button1 : dlg.Button2;
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Return);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), which == 0 ? QDialog::Accepted : QDialog::Rejected);
    }
    {
        Tfinddlg dlg(&owner);
        dlg.show();
        // Closing through the window, not a button, also counts as Rejected.
        dlg.close();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
}

// Expected grid state after one find; col and row give the cell the grid must land on.
struct ChoiceCase {
    const char *name;
    Answer answer;
    TMSortType keyType;
    bool substring;
    int col, row;   // -1: not found
};

TEST_F(FindCommand, ChoicesGoToTheGridSearch)
{
    // Every case starts at (0,1). Example "case, substring, by columns" with "Kot": column 0 has
    // "Ala ma kota" (only lowercase "kot") and "mysz", column 1 has "pies" and "kot", then column
    // 2 row 1 holds "Kot", so (2,1). "Ala" with whole cells skips "Ala ma kota" and lands on
    // (2,2).
    const ChoiceCase cases[] = {
        {"any case, substring, by records", {"KOT"}, soString, true, 0, 1},
        {"case, whole cell, by records", {"kot", true, true, 0}, soStringCaseSensitive, false, 1, 2},
        {"case, substring, by columns", {"Kot", true, false, 1}, soStringCaseSensitive, true, 2, 1},
        {"any case, whole cell, by columns", {"kot", false, true, 1}, soString, false, 1, 2},
        {"any case, whole cell, by records", {"kot", false, true, 0}, soString, false, 2, 1},
        {"first word of a cell is no whole cell", {"Ala", false, true, 0}, soString, false, 2, 2},
        {"first word of a cell found as substring", {"Ala", false, false, 0}, soString, true, 0, 1},
        {"case must match", {"ALA", true, false, 0}, soStringCaseSensitive, true, -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears messages from the previous case, so the emptiness checks see only this one.
        dialogs->clear();
        grid->setCol(0);
        grid->setRow(1);
        // Set opposite to the expected outcome, so each case proves that the command itself
        // changed it.
        mnuFind_Nast->setEnabled(c.col >= 0 ? false : true);
        find(c.answer);
        EXPECT_EQ(grid->KeyType(), c.keyType);
        EXPECT_EQ(grid->SearchSubstring(), c.substring);
        if (c.col >= 0) {
            EXPECT_EQ(grid->Col(), c.col);
            EXPECT_EQ(grid->Row(), c.row);
            EXPECT_TRUE(mnuFind_Nast->isEnabled());
            EXPECT_TRUE(dialogs->messages.empty());
        } else {
            EXPECT_FALSE(mnuFind_Nast->isEnabled());
            ASSERT_EQ(dialogs->messages.size(), 1u);
            EXPECT_EQ(dialogs->messages[0].text, notFound(c.answer.phrase));
        }
        // Focus returns to the grid whether or not a match was found.
        EXPECT_EQ(window.focusWidget(), grid);
        EXPECT_TRUE(shownDialog.isNull());   // destroyed when the command ends
    }
}

TEST_F(FindCommand, NotFoundShowsThePhraseAndDisablesFindNext)
{
    grid->setCol(1);
    grid->setRow(2);
    // Typed key by key, so the Polish letters and the double space go through real key events.
    platform::setModalHook([](QDialog *d) {
        auto *dlg = static_cast<Tfinddlg *>(d);
        typeText(dlg->Search, QStringLiteral("żółw  łódź"));
        return int(QDialog::Accepted);
    });
    RunFind(&window, grid, mnuFind_Nast);
    EXPECT_FALSE(mnuFind_Nast->isEnabled());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    // The message keeps the phrase exactly as typed, double space included.
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("Frazy   \"żółw  łódź\"   nie znalazłem"));
    EXPECT_EQ(dialogs->messages[0].kind, platform::MsgKind::Information);
    EXPECT_EQ(dialogs->messages[0].buttons, platform::MsgButtons::Ok);
    // A failed find leaves the current cell where it was.
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(window.focusWidget(), grid);

    // A later successful find enables it again.
    find({"mysz"});
    EXPECT_TRUE(mnuFind_Nast->isEnabled());
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(FindCommand, EmptyPhraseIsSearchedAsTyped)
{
    // An empty phrase is not refused: it is searched and reported, with nothing between the
    // quotes.
    find({""});
    EXPECT_FALSE(mnuFind_Nast->isEnabled());
    EXPECT_EQ(dialogs->lastText(), notFound(QString()));
}

TEST_F(FindCommand, CancelChangesNothing)
{
    // From (0,1), any case, substring, by columns: "ala" first matches "Ala ma kota" at (0,1).
    find({"ala", false, false, 1});
    ASSERT_EQ(grid->Row(), 1);
    ASSERT_EQ(grid->Col(), 0);
    mnuFind_Nast->setEnabled(false);
    // 7 is a result other than Accepted; like Rejected it must change nothing.
    for (int result : {int(QDialog::Rejected), 7}) {
        find({"kot", true, true, 0, result});
        // The key type and substring flag stay those of the last accepted find, not of the
        // cancelled answer.
        EXPECT_EQ(grid->KeyType(), soString);
        EXPECT_TRUE(grid->SearchSubstring());
        EXPECT_FALSE(mnuFind_Nast->isEnabled());
        EXPECT_EQ(grid->Col(), 0);
        EXPECT_EQ(grid->Row(), 1);
        EXPECT_TRUE(dialogs->messages.empty());
    }
    // The search position is kept: find next goes on by columns from the first match.
    findNext();
    // Going on by columns from (0,1): "mysz", "pies", "kot" and "Kot" hold no "ala", then "Ala" at
    // (2,2).
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(FindCommand, EachFindStartsFromAFreshDialog)
{
    // Each entry holds the controls as the hook first sees them, before it changes them.
    std::vector<std::tuple<QString, bool, bool, bool>> seen;
    platform::setModalHook([&](QDialog *d) {
        auto *dlg = static_cast<Tfinddlg *>(d);
        seen.emplace_back(dlg->Search->text(), dlg->chkLitery->isChecked(),
                          dlg->chkSlowa->isChecked(), dlg->RadioGroup1Items[0]->isChecked());
        // Every control is changed here, so a dialog reused by the second find would show these
        // values.
        dlg->Search->setText(QStringLiteral("kot"));
        dlg->chkLitery->setChecked(true);
        dlg->chkSlowa->setChecked(true);
        dlg->RadioGroup1Items[1]->setChecked(true);
        return int(QDialog::Accepted);
    });
    RunFind(&window, grid, mnuFind_Nast);
    RunFind(&window, grid, mnuFind_Nast);
    ASSERT_EQ(seen.size(), 2u);
    // Both runs see the defaults: empty phrase, both boxes unchecked, first radio button chosen.
    for (const auto &s : seen)
        EXPECT_EQ(s, std::make_tuple(QString(), false, false, true));
}

TEST_F(FindCommand, FindNextRunsToTheEnd)
{
    find({"a"});   // by records: (0,1) "Ala ma kota", then "Ala" at (2,2)
    EXPECT_EQ(std::make_pair(grid->Col(), grid->Row()), std::make_pair(0, 1));
    findNext();
    EXPECT_EQ(std::make_pair(grid->Col(), grid->Row()), std::make_pair(2, 2));
    EXPECT_TRUE(mnuFind_Nast->isEnabled());
    EXPECT_TRUE(dialogs->messages.empty());
    // Nothing after (2,2) matches: reported, action disabled, cell kept.
    findNext();
    EXPECT_FALSE(mnuFind_Nast->isEnabled());
    EXPECT_EQ(dialogs->texts(), QStringList{kNotFoundNext});
    EXPECT_EQ(std::make_pair(grid->Col(), grid->Row()), std::make_pair(2, 2));
    EXPECT_EQ(window.focusWidget(), grid);
    EXPECT_EQ(shown, 1);   // find next shows no dialog
}

TEST_F(FindCommand, FindNextBeforeAnyFind)
{
    ASSERT_TRUE(mnuFind_Nast->isEnabled());
    // With no earlier find, find-next opens no dialog; it reports that nothing was found and
    // disables itself.
    findNext();
    EXPECT_FALSE(mnuFind_Nast->isEnabled());
    EXPECT_EQ(dialogs->texts(), QStringList{kNotFoundNext});
    EXPECT_EQ(shown, 0);
}

TEST_F(FindCommand, HiddenListWindowIsShownForTheFoundRow)
{
    // A hidden list window must be shown again when a find lands on a row.
    window.hide();
    find({"mysz"});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_TRUE(mnuFind_Nast->isEnabled());
    EXPECT_EQ(window.focusWidget(), grid);
}

TEST_F(FindCommand, HiddenEmptyListStaysHidden)
{
    window.hide();
    grid->setRowCount(2);   // an empty list keeps one blank row below the header
    // Blanks the only data row, so the list has no content to find.
    grid->ClearRows(1, 1);
    find({"kot"});
    // When nothing is found, the hidden window is left hidden.
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(mnuFind_Nast->isEnabled());
    EXPECT_EQ(dialogs->texts(), QStringList{notFound(QStringLiteral("kot"))});
    // Enabled by hand so find-next runs too, and it must also keep the window hidden.
    mnuFind_Nast->setEnabled(true);
    findNext();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(mnuFind_Nast->isEnabled());
    EXPECT_EQ(dialogs->lastText(), kNotFoundNext);
}

} // namespace

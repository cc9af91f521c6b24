// The grid as assistive technology reads it: a table of the columns the user sees,
// a header row, each cell's text as shown (lesson bytes decoded), the current cell,
// and the events when the cursor, the selection or the contents change.
#include "Fajny.h"
#include "ListSource.h"

#include "Access.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Heard {
    QAccessible::Event type;
    int child;
    int modelChange = -1;
    int firstRow = -1, firstColumn = -1;
};
std::vector<Heard> *g_heard = nullptr;
void recordEvent(QAccessibleEvent *e)
{
    if (!g_heard)
        return;
    Heard h{e->type(), e->child()};
    if (e->type() == QAccessible::TableModelChanged) {
        auto *m = static_cast<QAccessibleTableModelChangeEvent *>(e);
        h.modelChange = m->modelChangeType();
        h.firstRow = m->firstRow();
        h.firstColumn = m->firstColumn();
    }
    g_heard->push_back(h);
}

// The viewer's list: Nr, ID (width 0), Lp., two phrases, four hidden columns.
class GridAccessTest : public ::testing::Test {
protected:
    std::vector<Heard> heard;
    std::unique_ptr<TFajny> g;

    void SetUp() override
    {
        g_heard = &heard;
        platform::setAccessRecorder(recordEvent);
        g = std::make_unique<TFajny>();
        g->setWindowTitle(QStringLiteral("Pliki katalogu"));
        g->resize(384, 417);
        g->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
        g->setColCount(9);
        g->setFixedRows(1);
        const char *headers[9] = {"Nr", "ID", "  Lp.", "   Fraza pierwsza", "    Fraza druga",
                                  " Plik dźwiękowy 1", " Plik dźwiękowy 2", "zn1", "zn2"};
        const int widths[9] = {30, 0, 40, 140, 130, 110, 110, 20, 20};
        for (int c = 0; c < 9; ++c) {
            g->setCells(c, 0, QString::fromUtf8(headers[c]));
            g->setColWidths(c, widths[c]);
        }
        g->HideColumns(5, 8);
        // Lesson bytes in Windows-1250: "\xA3\xF3d\xBC" is "Łódź", "\xBF\xF3\xB3w" is "żółw".
        auto rows = std::make_shared<lesson::ListRows>();
        const std::string_view r1[lesson::kListColumnCount] = {"7", "001", "To jest \xBF\xF3\xB3w.", "A turtle.", "a.wav", "b.wav", "Nie", "Nie"};
        const std::string_view r2[lesson::kListColumnCount] = {"9", "002", "\xA3\xF3" "d\x9F", "", "", "", "", ""};
        const std::string_view r3[lesson::kListColumnCount] = {"11", "003", "Dom.", "A house.", "", "", "", ""};
        rows->appendRow(r1);
        rows->appendRow(r2);
        rows->appendRow(r3);
        ShowListRows(*g, rows);
        g->show();
        heard.clear();
    }
    void TearDown() override
    {
        g.reset();
        platform::setAccessRecorder({});
        g_heard = nullptr;
    }

    QAccessibleInterface *table() const { return QAccessible::queryAccessibleInterface(g.get()); }
    QAccessibleTableInterface *ti() const { return table()->tableInterface(); }
    bool heardType(QAccessible::Event t) const
    {
        for (const Heard &h : heard)
            if (h.type == t)
                return true;
        return false;
    }
};

} // namespace

TEST_F(GridAccessTest, IsATableOfTheShownColumns)
{
    QAccessibleInterface *t = table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->role(), QAccessible::Table);
    ASSERT_NE(ti(), nullptr);
    EXPECT_EQ(t->text(QAccessible::Name), QStringLiteral("Pliki katalogu"));
    g->setAccessibleName(QStringLiteral("Lista rekordów"));
    EXPECT_EQ(t->text(QAccessible::Name), QStringLiteral("Lista rekordów"));
    EXPECT_EQ(ti()->rowCount(), 3);
    EXPECT_EQ(ti()->columnCount(), 4);   // Nr, Lp., Fraza pierwsza, Fraza druga
    const QStringList headers = {"Nr", "Lp.", "Fraza pierwsza", "Fraza druga"};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(ti()->columnDescription(c), headers[c]);
        QAccessibleInterface *h = t->child(c);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->role(), QAccessible::ColumnHeader);
        EXPECT_EQ(h->text(QAccessible::Name), headers[c]);
    }
    // The cells read as the list shows them: lesson bytes decoded, nothing of the
    // hidden columns.
    const QStringList row1 = {"1", "001", QString::fromUtf8("To jest żółw."), "A turtle."};
    const QStringList row2 = {"2", "002", QString::fromUtf8("Łódź"), ""};
    for (int c = 0; c < 4; ++c) {
        QAccessibleInterface *cell = ti()->cellAt(0, c);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(cell->text(QAccessible::Name), row1[c]);
        EXPECT_EQ(ti()->cellAt(1, c)->text(QAccessible::Name), row2[c]);
        QAccessibleTableCellInterface *ci = cell->tableCellInterface();
        ASSERT_NE(ci, nullptr);
        EXPECT_EQ(ci->rowIndex(), 0);
        EXPECT_EQ(ci->columnIndex(), c);
        ASSERT_EQ(ci->columnHeaderCells().size(), 1);
        EXPECT_EQ(ci->columnHeaderCells()[0]->text(QAccessible::Name), headers[c]);
        EXPECT_EQ(ci->table(), t);
        EXPECT_EQ(t->indexOfChild(cell), 4 + c);
        EXPECT_EQ(t->child(4 + c), cell);
    }
    EXPECT_EQ(ti()->rowDescription(2), QStringLiteral("3"));
    EXPECT_EQ(t->childCount(), 4 * 4);
    EXPECT_EQ(ti()->cellAt(3, 0), nullptr);
    EXPECT_EQ(ti()->cellAt(0, 4), nullptr);
    // A cell on screen has its place on screen.
    EXPECT_FALSE(ti()->cellAt(0, 2)->rect().isEmpty());
}

TEST_F(GridAccessTest, TheCurrentCellIsTheFocusedOne)
{
    QApplication::setActiveWindow(g.get());
    g->setFocus();
    g->setRow(2);
    QAccessibleInterface *focus = table()->focusChild();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->tableCellInterface()->rowIndex(), 1);
    EXPECT_TRUE(focus->state().focused);
    EXPECT_TRUE(focus->state().selected);
    EXPECT_TRUE(ti()->isRowSelected(1));
    EXPECT_EQ(ti()->selectedRows(), QList<int>{1});
    EXPECT_FALSE(ti()->cellAt(0, 2)->state().selected);
    // The viewer marks a row with the cursor in the hidden column 6: the table shows it
    // on the first data column the user sees.
    g->setSelection(TGridRect{2, 3, 6, 3});
    focus = table()->focusChild();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->tableCellInterface()->rowIndex(), 2);
    EXPECT_EQ(focus->tableCellInterface()->columnIndex(), 1);
    // Choosing a row from assistive technology is a click on it.
    int clicks = 0;
    g->OnClick = [&](TStringGrid *) { ++clicks; };
    EXPECT_TRUE(ti()->selectRow(0));
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(GridAccessTest, TellsOfMovesSelectionsAndChanges)
{
    struct Case {
        const char *what;
        std::function<void(TFajny &)> act;
        QAccessible::Event expected;
        int modelChange;
    };
    const Case cases[] = {
        {"arrow key", [](TFajny &g) {
             QApplication::setActiveWindow(&g);
             g.setFocus();
             QTest::keyClick(&g, Qt::Key_Down);
         }, QAccessible::Focus, -1},
        {"row set by the program", [](TFajny &g) { g.setRow(3); }, QAccessible::Selection, -1},
        {"selection set by the program", [](TFajny &g) { g.setSelection(TGridRect{2, 2, 6, 2}); },
         QAccessible::SelectionWithin, -1},
        {"a cell written", [](TFajny &g) { g.setCells(3, 2, QStringLiteral("Nowy")); },
         QAccessible::TableModelChanged, QAccessibleTableModelChangeEvent::DataChanged},
        {"rows added", [](TFajny &g) { g.setRowCount(6); },
         QAccessible::TableModelChanged, QAccessibleTableModelChangeEvent::ModelReset},
        {"list cleared", [](TFajny &g) { g.ClearAllRows(); },
         QAccessible::TableModelChanged, QAccessibleTableModelChangeEvent::ModelReset},
        {"column shown", [](TFajny &g) { g.ShowColumns(5, 5); },
         QAccessible::TableModelChanged, QAccessibleTableModelChangeEvent::ModelReset},
    };
    for (const Case &c : cases) {
        heard.clear();
        c.act(*g);
        bool found = false;
        for (const Heard &h : heard)
            if (h.type == c.expected && (c.modelChange < 0 || h.modelChange == c.modelChange))
                found = true;
        EXPECT_TRUE(found) << c.what;
    }
    // The written cell was told by its table place.
    heard.clear();
    g->setCells(3, 2, QStringLiteral("Znowu"));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front().firstRow, 1);
    EXPECT_EQ(heard.front().firstColumn, 2);
    EXPECT_EQ(ti()->cellAt(1, 2)->text(QAccessible::Name), QStringLiteral("Znowu"));
    // Column 5 shown: the table has one column more.
    EXPECT_EQ(ti()->columnCount(), 5);
}

// Nobody listening: the grid sends nothing (a long list fills without the cost).
TEST_F(GridAccessTest, SilentWhileNobodyListens)
{
    platform::setAccessRecorder({});
    heard.clear();
    g->setRow(2);
    g->setCells(3, 1, QStringLiteral("x"));
    g->setRowCount(10);
    EXPECT_TRUE(heard.empty());
}

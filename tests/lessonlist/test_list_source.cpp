// A grid showing a lesson list from its buffer behaves exactly like a grid whose
// cells were written one by one, through every edit, move, sort and search.
#include "Fajny.h"
#include "ListSource.h"
#include "TextCodec.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Windows-1250 bytes: \xB3 is "ł", \xB9 is "ą", \x9C is "ś"; some cells empty, lp repeats.
std::shared_ptr<lesson::ListRows> MakeList(int n)
{
    // Rows are built so sorting and searching have something to tell apart. The id steps by 7
    // (100, 107, 114, …). Since 5 ≡ 1 mod 4, lp = (i*5)%4 equals i%4 and cycles 0, 1, 2, 3.
    auto rows = std::make_shared<lesson::ListRows>();
    for (int i = 0; i < n; ++i) {
        const std::string id = std::to_string(100 + i * 7);
        const std::string lp = std::to_string((i * 5) % 4);
        // When i is a multiple of 3 the phrase starts "kot", otherwise it starts with the
        // Windows-1250 word. n-i keeps each phrase different: MakeList(3) gives "łąka 2" at i = 1.
        const std::string w1 = (i % 3 ? "\xB3\xB9ka " : "kot ") + std::to_string(n - i);
        const std::string w2 = i % 4 ? "\x9Cwiat" : "";
        const std::string m1 = "a" + std::to_string(i % 2) + ".wav";
        // The cells follow lesson::ListColumn order. The sixth cell is always empty, and the last
        // alternates between "Tak" and empty.
        const std::string_view cells[lesson::kListColumnCount] = {id, lp, w1, w2, m1, "", "Nie", i % 2 ? "Tak" : ""};
        rows->appendRow(cells);
    }
    return rows;
}

void SetUpList(TFajny &g)
{
    // Both grids in a comparison start from this one shape: one fixed header row reading H0..H8.
    // Any later difference therefore comes from how the rows were filled.
    g.resize(400, 300);
    g.setColCount(9);
    g.setRowCount(2);
    g.setFixedRows(1);
    for (int c = 0; c < 9; ++c)
        g.setCells(c, 0, QStringLiteral("H%1").arg(c));
}

// The programs' fill: a number, then each listed cell converted and written.
void FillByCells(TFajny &g, const lesson::ListRows &rows)
{
    // The row count is the data rows plus the header. Column 0 gets a 1-based number, and list
    // column c goes to grid column c+1, decoded by platform::fromAnsi.
    g.setRowCount(rows.size() + 1);
    for (int r = 0; r < rows.size(); ++r) {
        g.setCells(0, r + 1, QString::number(r + 1));
        for (int c = 0; c < lesson::kListColumnCount; ++c) {
            const std::string_view v = rows.cell(r, lesson::ListColumn(c));
            g.setCells(c + 1, r + 1, platform::fromAnsi(std::string(v)));
        }
    }
}

void ExpectSameCells(TFajny &a, TFajny &b, const char *step)
{
    // ASSERT stops at the first mismatch, so a failure reports one cell and the step that caused
    // it, not every cell after it.
    ASSERT_EQ(a.RowCount(), b.RowCount()) << step;
    ASSERT_EQ(a.ColCount(), b.ColCount()) << step;
    for (int r = 0; r < a.RowCount(); ++r)
        for (int c = 0; c < a.ColCount(); ++c)
            ASSERT_EQ(a.Cells(c, r), b.Cells(c, r)) << step << " cell " << c << "," << r;
}

void Sort(TFajny &g, int col, TSortDirection d)
{
    // Only the direction is set; all other sort options keep their defaults.
    TSortOptions o;
    o.Direction = d;
    g.SortByColumn(col, o);
}

void Type(TFajny &g, int col, int row, const char *text)
{
    // Editing has to be allowed in Options before editor mode can open. The keys then reach the
    // in-place editor as a user's would, and editor mode is closed again.
    g.setOptions(g.Options() | goEditing);
    g.FocusCell(col, row);
    g.setEditorMode(true);
    QTest::keyClicks(g.InplaceEditor(), QString::fromUtf8(text));
    g.setEditorMode(false);
}

struct Step {
    const char *name;
    std::function<void(TFajny &)> apply;
};

} // namespace

TEST(ListSource, ShowsWhatCellByCellFillingShowsThroughEveryChange)
{
    // Each inner list is one sequence, applied step by step to grids freshly filled for it. Later
    // steps thus act on the result of earlier ones, but never on another sequence's changes.
    const std::vector<std::vector<Step>> sequences = {
        {{"sort by phrase", [](TFajny &g) { Sort(g, 3, sdAscending); }},
         {"sort by lp descending", [](TFajny &g) { Sort(g, 2, sdDescending); }},
         {"undo sort", [](TFajny &g) { g.UndoSort(); }}},
        {{"insert row", [](TFajny &g) { g.InsertRow(3); }},
         {"write into the new row", [](TFajny &g) { g.setCells(4, 3, QString::fromUtf8("nowa źdźbło")); }},
         {"remove row", [](TFajny &g) { g.RemoveRow(1); }},
         {"move row down", [](TFajny &g) { g.MoveRowTo(1, 9); }},
         {"exchange rows", [](TFajny &g) { g.ExchangeRows(2, 7); }}},
        {{"insert column", [](TFajny &g) { g.InsertColumn(2); }},
         {"remove column", [](TFajny &g) { g.RemoveColumn(5); }},
         {"move column", [](TFajny &g) { g.MoveColumnTo(1, 7); }},
         {"exchange columns", [](TFajny &g) { g.ExchangeColumns(0, 3); }}},
        {{"edit a cell", [](TFajny &g) { g.setCells(3, 4, QString::fromUtf8("żółw")); }},
         {"empty a cell", [](TFajny &g) { g.setCells(3, 5, QString()); }},
         {"type in the editor", [](TFajny &g) { Type(g, 4, 6, "xy"); }},
         {"clear a row", [](TFajny &g) { g.ClearRow(7); }},
         {"clear a column", [](TFajny &g) { g.ClearCol(5); }},
         {"fewer columns, then more", [](TFajny &g) { g.setColCount(4); g.setColCount(9); }},
         {"fewer rows, then more", [](TFajny &g) { g.setRowCount(6); g.setRowCount(12); }}},
        {{"clear all rows", [](TFajny &g) { g.ClearAllRows(); }}},
    };
    // One list object is shared by every shown grid. Its 14 data rows reach past the row indexes
    // and counts the steps use.
    const auto list = MakeList(14);
    for (const auto &steps : sequences) {
        TFajny plain, shown;
        SetUpList(plain);
        SetUpList(shown);
        FillByCells(plain, *list);
        // The shown grid gets the shared buffer instead of written cells, and the comparison just
        // after checks that both start equal.
        ShowListRows(shown, list);
        ExpectSameCells(plain, shown, "after filling");
        for (const Step &s : steps) {
            s.apply(plain);
            s.apply(shown);
            ExpectSameCells(plain, shown, s.name);
            int pc = 0, pr = 0, sc = 0, sr = 0;
            // The search word must be found at the same cell in both grids, so searching has to
            // read through the buffer as well.
            const bool pf = plain.FindFirst(QString::fromUtf8("łąka"), true, pc, pr);
            const bool sf = shown.FindFirst(QString::fromUtf8("łąka"), true, sc, sr);
            EXPECT_EQ(pf, sf) << s.name;
            EXPECT_EQ(pc, sc) << s.name;
            EXPECT_EQ(pr, sr) << s.name;
        }
    }
}

TEST(ListSource, ListIsLetGoWhenNoRowShowsItAndReplacedByTheNextList)
{
    TFajny g;
    SetUpList(g);
    auto first = MakeList(5);
    ShowListRows(g, first);
    // Five data rows plus the header make 6. Column 0 numbers the rows, so the last data row reads
    // 5.
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.Cells(3, 1), QString::fromUtf8("kot 5"));
    EXPECT_EQ(g.Cells(0, 5), QStringLiteral("5"));
    // While its rows show the list, the grid holds its own reference to it.
    EXPECT_GT(first.use_count(), 1);

    // The next list replaces the rows it covers; the first list is no longer held.
    auto second = MakeList(3);
    ShowListRows(g, second);
    EXPECT_EQ(g.RowCount(), 4);
    // A use count back to 1 shows the grid let go of the first list.
    EXPECT_EQ(first.use_count(), 1);
    EXPECT_EQ(g.Cells(3, 2), QString::fromUtf8("łąka 2"));
    EXPECT_EQ(g.Cells(0, 0), QStringLiteral("H0"));

    // Clearing all rows also releases the second list and leaves the grid with no cell source.
    g.ClearAllRows();
    EXPECT_EQ(second.use_count(), 1);
    EXPECT_EQ(g.CellSource(), nullptr);
    EXPECT_TRUE(g.Cells(3, 2).isEmpty());

    // An empty list shows no rows and holds nothing.
    ShowListRows(g, std::make_shared<lesson::ListRows>());
    EXPECT_EQ(g.CellSource(), nullptr);
}

namespace {

// A numbered column reads each data row's place, through inserts, moves and deletes,
// exactly as a column renumbered after each of them would; nothing written to it shows.
TEST(NumberedColumn, ReadsEachRowsPlaceThroughEveryChange)
{
    // Column 1 holds w1..w5 under a fixed header, and nothing is ever written to column 0 below
    // the header.
    TFajny g;
    g.setColCount(3);
    g.setRowCount(6);
    g.setFixedRows(1);
    g.setCells(0, 0, QStringLiteral("Nr"));
    for (int r = 1; r < 6; ++r)
        g.setCells(1, r, QStringLiteral("w%1").arg(r));
    g.setNumberedColumn(0);
    auto expectNumbered = [&g] {
        EXPECT_EQ(g.Cells(0, 0), QStringLiteral("Nr"));   // the fixed row keeps its text
        for (int r = 1; r < g.RowCount(); ++r)
            EXPECT_EQ(g.Cells(0, r), QString::number(r)) << r;
        // The cell just past the last row reads empty, not a number.
        EXPECT_EQ(g.Cells(0, g.RowCount()), QString());
    };
    expectNumbered();
    // Moving row 5 to place 2 puts w5 at row 2, yet column 0 still reads 1..5 by place.
    g.MoveRow(5, 2);
    EXPECT_EQ(g.Cells(1, 2), QStringLiteral("w5"));
    expectNumbered();
    // After the move the order is w1, w5, w2, w3, w4. Deleting row 1 shifts w5 up to row 1.
    g.DeleteRow(1);
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("w5"));
    expectNumbered();
    g.setRowCount(9);
    // The 99 written into the numbered column is hidden by the place number, but it is kept.
    // Turning numbering off with -1 shows it again, while unwritten cells read empty.
    g.setCells(0, 7, QStringLiteral("99"));
    expectNumbered();
    g.setNumberedColumn(-1);
    EXPECT_EQ(g.Cells(0, 1), QString());
    EXPECT_EQ(g.Cells(0, 7), QStringLiteral("99"));
}

} // namespace

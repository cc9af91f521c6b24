// The list grid's operations without user input: clearing, hiding, search,
// sorting, validation, row and column editing, delimited text.
#include "Fajny.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Builds a QString from UTF-8 bytes, used for the Polish test texts.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// A grid of `rows` x `cols` with one fixed row and column; cell (c, r) holds "c,r"
// unless a test writes its own texts.
struct GridFixture : ::testing::Test {
    TFajny g;
    // Labels every cell, the fixed row and column included, so a test can tell where a text came
    // from after rows or columns move.
    void SetUpGrid(int cols, int rows, bool label = true)
    {
        g.resize(400, 300);
        g.setColCount(cols);
        g.setRowCount(rows);
        if (label)
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    g.setCells(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
    }
    void SetColumn(int col, const QStringList &texts) // data rows from row 1
    {
        // The row count becomes texts + 1, so row 0 stays the header and rows past the list are
        // dropped.
        g.setRowCount(int(texts.size()) + 1);
        for (int i = 0; i < texts.size(); ++i)
            g.setCells(col, i + 1, texts[i]);
    }
    QStringList Column(int col)
    {
        QStringList r;
        // Starts at the first non-fixed row, so the header is never part of the result.
        for (int i = g.FixedRows(); i < g.RowCount(); ++i)
            r << g.Cells(col, i);
        return r;
    }
};

} // namespace

using Construction = GridFixture;

TEST_F(Construction, ValuesAtConstruction)
{
    EXPECT_EQ(g.KeyType(), soString);
    EXPECT_EQ(g.KeyPos(), 1);
    // The largest int; the search test sets it again to return to whole-cell keys.
    EXPECT_EQ(g.KeyLen(), 2147483647);
    EXPECT_EQ(g.UseFixed(), hfNot);
    EXPECT_FALSE(g.SearchSubstring());
    EXPECT_FALSE(g.SearchExists());
    EXPECT_TRUE(g.SortOnClick());
    EXPECT_TRUE(g.ProportionalScrollBars());
    EXPECT_EQ(g.SortColumn(), 1);
    EXPECT_EQ(g.SortSpacingHor(), 2);
    EXPECT_EQ(g.SortSymbol(), sgNone);
    EXPECT_EQ(g.FooterColor(), QColor(0, 255, 255));
    EXPECT_EQ(g.FooterRows(), 0);
    EXPECT_EQ(g.SelectedRows(), std::vector<int>{1});
    EXPECT_EQ(g.PrintOptions().PageFooter, QStringLiteral("date|time|page"));
    EXPECT_EQ(g.PrintOptions().Copies, 1u);
    // The test expects the saved count to stay 1 after setting 7.
    g.setSavedFixedRows(7);
    EXPECT_EQ(g.SavedFixedRows(), 1);
}

TEST(SortGlyphs, BuiltInGlyphsHaveTheirSizesAndAquaBackground)
{
    for (const char *name : {"SORTUP", "SORTDN"}) {
        const QImage img = SortGlyphResource(QString::fromLatin1(name));
        // The arrow glyphs are 8 by 7 pixels; the A-Z glyphs are 16 by 16 with an aqua (0, 255,
        // 255) corner pixel.
        ASSERT_EQ(img.size(), QSize(8, 7)) << name;
    }
    for (const char *name : {"SORTAZ", "SORTZA"}) {
        const QImage img = SortGlyphResource(QString::fromLatin1(name));
        ASSERT_EQ(img.size(), QSize(16, 16)) << name;
        EXPECT_EQ(img.pixelColor(0, 0), QColor(0, 255, 255)) << name;
    }
    // An unknown glyph name gives a null image rather than an error.
    EXPECT_TRUE(SortGlyphResource(QStringLiteral("SORTXX")).isNull());
    EXPECT_NE(SortGlyphResource(QStringLiteral("SORTUP")), SortGlyphResource(QStringLiteral("SORTDN")));
}

// ---------------------------------------------------------------- clearing, hiding

using Clearing = GridFixture;

TEST_F(Clearing, ClearAllRowsEmptiesHeaderAndKeepsCount)
{
    SetUpGrid(5, 6);
    // Row 0, the fixed row, is emptied too.
    g.ClearAllRows();
    EXPECT_EQ(g.RowCount(), 6);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_TRUE(g.Cells(c, r).isEmpty());
}

TEST_F(Clearing, ClearColumnsStepsByTwo)
{
    SetUpGrid(6, 3);
    // Clears every second column from the first: 1 and 3, while 5 lies past the last, so columns 2
    // and 4 keep their texts.
    EXPECT_TRUE(g.ClearColumns(1, 4));
    EXPECT_TRUE(g.Cells(1, 2).isEmpty());
    EXPECT_TRUE(g.Cells(3, 2).isEmpty());
    EXPECT_EQ(g.Cells(2, 2), QStringLiteral("2,2"));
    EXPECT_EQ(g.Cells(4, 2), QStringLiteral("4,2"));
}

TEST_F(Clearing, InvalidRangesChangeNothing)
{
    SetUpGrid(4, 4);
    // A negative first index, a first index above the last, and a last index equal to the count of
    // 4.
    struct { int first, last; } bad[] = {{-1, 2}, {3, 2}, {0, 4}};
    for (auto b : bad) {
        EXPECT_FALSE(g.ClearRows(b.first, b.last));
        EXPECT_FALSE(g.ClearColumns(b.first, b.last));
        EXPECT_FALSE(g.RemoveRows(b.first, b.last));
        EXPECT_FALSE(g.RemoveColumns(b.first, b.last));
    }
    EXPECT_EQ(g.Cells(3, 3), QStringLiteral("3,3"));
    EXPECT_EQ(g.RowCount(), 4);
    // A valid range still works afterwards; row 1, outside it, keeps its text.
    EXPECT_TRUE(g.ClearRows(2, 3));
    EXPECT_TRUE(g.Cells(0, 3).isEmpty());
    EXPECT_EQ(g.Cells(0, 1), QStringLiteral("0,1"));
}

using Hiding = GridFixture;

TEST_F(Hiding, HiddenTwiceShownOnceGetsFirstSizeBack)
{
    SetUpGrid(7, 3);
    g.setColWidths(5, 80);
    // The second hide finds the column already at 0; showing must still bring back 80.
    g.HideColumns(5, 5);
    g.HideColumns(5, 5);
    EXPECT_EQ(g.ColWidths(5), 0);
    g.ShowColumns(5, 5);
    EXPECT_EQ(g.ColWidths(5), 80);
    // A visible column is left alone.
    g.setColWidths(5, 33);
    g.ShowColumns(5, 5);
    EXPECT_EQ(g.ColWidths(5), 33);
}

TEST_F(Hiding, RowsRememberTheirHeights)
{
    SetUpGrid(3, 6);
    g.setRowHeights(2, 40);
    g.HideRows(1, 3);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(g.RowHeights(r), 0);
    g.ClearAllRows(); // clearing keeps what was remembered
    // After ClearAllRows, ShowRows still finds row 2's remembered 40.
    g.ShowRows(1, 3);
    EXPECT_EQ(g.RowHeights(2), 40);
    // Row 1 had no height of its own and comes back at the default.
    EXPECT_EQ(g.RowHeights(1), g.DefaultRowHeight());
    // Showing the three rows drops all three remembered entries.
    EXPECT_EQ(g.HiddenSizes().Count(), 0);
}

TEST(HiddenSizesList, LookupTakesFirstAndRemoveTakesLast)
{
    TOldRowColValueList l;
    l.Add(2, 5, 80);
    l.Add(2, 5, 0);
    l.Add(1, 5, 7);
    // Two entries match (2, 5): Lookup returns the first added, 80, and -1 when none match.
    EXPECT_EQ(l.Lookup(2, 5), 80);
    EXPECT_EQ(l.Lookup(2, 6), -1);
    // Remove drops the later entry (0), leaving 80 first and the (1, 5) entry after it.
    l.Remove(2, 5);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Items()[0].OldValue, 80);
    EXPECT_EQ(l.Lookup(1, 5), 7);
}

TEST_F(Hiding, ScrollBarPageAndGotoCell)
{
    // The same arguments give 30 with proportional bars and 0 without them.
    EXPECT_EQ(g.ProportionalPage(5 + 1, 20, 0, 99), 30);
    g.setProportionalScrollBars(false);
    EXPECT_EQ(g.ProportionalPage(5 + 1, 20, 0, 99), 0);
    SetUpGrid(5, 5);
    // Cell (0, 0) lies in the fixed row and column; the cursor lands on (1, 1), the first cell
    // outside them.
    g.GotoCell(0, 0);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 1);
}

// ---------------------------------------------------------------- search

using Search = GridFixture;

TEST_F(Search, OrderByRowsAndByColumns)
{
    SetUpGrid(4, 4, false);
    g.setCells(2, 1, QStringLiteral("x"));
    g.setCells(1, 2, QStringLiteral("x"));
    int c, r;
    // true searches row by row, so (2, 1) on row 1 comes before (1, 2).
    ASSERT_TRUE(g.FindFirst(QStringLiteral("x"), true, c, r));
    EXPECT_EQ(std::pair(c, r), std::pair(2, 1));
    ASSERT_TRUE(g.FindNext(c, r));
    EXPECT_EQ(std::pair(c, r), std::pair(1, 2));
    EXPECT_FALSE(g.FindNext(c, r));
    // A failed FindNext sets both outputs to -1.
    EXPECT_EQ(std::pair(c, r), std::pair(-1, -1));
    // false searches column by column, so column 1's (1, 2) comes first.
    ASSERT_TRUE(g.FindFirst(QStringLiteral("x"), false, c, r));
    EXPECT_EQ(std::pair(c, r), std::pair(1, 2));
    EXPECT_TRUE(g.SearchExists());
}

TEST_F(Search, TwoMatchesInARowLeftToRightThenNextRow)
{
    SetUpGrid(4, 4, false);
    g.setCells(3, 1, QStringLiteral("k"));
    g.setCells(1, 1, QStringLiteral("k"));
    g.setCells(1, 2, QStringLiteral("k"));
    int c, r;
    std::vector<std::pair<int, int>> found;
    for (bool ok = g.FindFirst(QStringLiteral("k"), true, c, r); ok; ok = g.FindNext(c, r))
        found.emplace_back(c, r);
    // Within row 1 the matches come left to right, (1, 1) then (3, 1), although (3, 1) was written
    // first.
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{1, 1}, {3, 1}, {1, 2}}));
}

// One search: the cell text, the text sought, the key type, substring mode and whether a match is
// expected.
struct CaseRow {
    const char *cell;
    const char *text;
    TMSortType type;
    bool substring;
    bool found;
};

TEST_F(Search, CaseRules)
{
    const CaseRow rows[] = {
        {"ala ma kota", "MA KO", soString, true, true},
        {"żółw", "żÓłw", soString, true, false},           // only a-z fold in substring search
        {"żółw", "ŻÓŁW", soString, false, true},           // whole cells fold all letters
        {"Kot", "kot", soStringCaseSensitive, false, false},
        {"Kot", "Kot", soStringCaseSensitive, false, true},
        {"ala ma kota", "MA", soStringCaseSensitive, true, false},
        {"ala ma kota", "ma", soStringCaseSensitive, true, true},
        {"ala", "", soString, true, false},                // empty text is in no cell
        {"ala", "al", soString, false, false},             // whole cell needed
    };
    for (const auto &row : rows) {
        // Each row gets a fresh 3 x 3 grid with its single text in (1, 1).
        SetUpGrid(3, 3, false);
        g.setCells(1, 1, S(row.cell));
        g.setKeyType(row.type);
        g.setSearchSubstring(row.substring);
        int c, r;
        EXPECT_EQ(g.FindFirst(S(row.text), true, c, r), row.found) << row.cell << " / " << row.text;
    }
}

TEST_F(Search, WholeCellKeyPartAndEmptyText)
{
    SetUpGrid(3, 3, false);
    g.setCells(1, 1, QStringLiteral("abcdef"));
    g.setCells(2, 1, QStringLiteral("zz"));
    g.setKeyPos(2);
    g.setKeyLen(3);
    int c, r;
    // With KeyPos 2 and KeyLen 3 only characters 2 to 4 of "abcdef", "bcd", are compared.
    ASSERT_TRUE(g.FindFirst(QStringLiteral("bcd"), true, c, r));
    EXPECT_EQ(std::pair(c, r), std::pair(1, 1));
    g.setKeyPos(1);
    g.setKeyLen(2147483647);
    // Empty text matches the first empty cell: row 1 holds "abcdef" and "zz", so the match is (1,
    // 2); fixed column 0 is not searched.
    ASSERT_TRUE(g.FindFirst(QString(), true, c, r)); // first empty cell
    EXPECT_EQ(std::pair(c, r), std::pair(1, 2));
}

TEST_F(Search, AreaFixedAtStartAndHeaderRules)
{
    int c, r;
    TFajny fresh;
    // FindNext with no FindFirst before it fails and reports -1.
    EXPECT_FALSE(fresh.FindNext(c, r));
    EXPECT_EQ(c, -1);

    SetUpGrid(3, 3, false);
    g.setCells(1, 0, QStringLiteral("Nagłówek"));
    // The header row stays outside the search while UseFixed is hfNot.
    EXPECT_FALSE(g.FindFirst(S("Nagłówek"), true, c, r));
    g.setUseFixed(hfYes);
    EXPECT_TRUE(g.FindFirst(S("Nagłówek"), true, c, r));

    g.setCells(2, 2, QStringLiteral("end"));
    ASSERT_TRUE(g.FindFirst(QStringLiteral("end"), true, c, r));
    EXPECT_EQ(std::pair(c, r), std::pair(2, 2));
    g.setRowCount(5);
    g.setCells(1, 4, QStringLiteral("end"));
    // (2, 2) is the last cell of the 3 x 3 area set by FindFirst, so the "end" added later in row
    // 4 is not reached.
    EXPECT_FALSE(g.FindNext(c, r)); // last cell, and new rows are outside the area
    EXPECT_EQ(std::pair(c, r), std::pair(-1, -1));

    // A new search reads the current rows, so row 4 is found now.
    ASSERT_TRUE(g.FindFirstInRow(QStringLiteral("end"), 4, c, r));
    EXPECT_EQ(std::pair(c, r), std::pair(1, 4));
    ASSERT_TRUE(g.FindFirstInCol(QStringLiteral("end"), 2, c, r));
    EXPECT_EQ(std::pair(c, r), std::pair(2, 2));
    EXPECT_FALSE(g.FindFirstInCol(QStringLiteral("end"), 17, c, r)); // outside reads empty
}

// ---------------------------------------------------------------- sorting

using Sorting = GridFixture;

TEST_F(Sorting, KeyDetection)
{
    SetUpGrid(3, 2, false);
    // "1,5" and "-2" count as numbers, times alone or with dates as date-time, and one empty or
    // non-numeric cell makes the column text.
    struct { QStringList keys; TSortKeyKind kind; } cases[] = {
        {{"10", "9", "100"}, skNumber},
        {{"1,5", "-2"}, skNumber},
        {{"01.02.2020", "12:30", "3.3.2021 10:00"}, skDateTime},
        {{"12:30", "08:00"}, skDateTime},
        {{"10", "", "9"}, skText},
        {{"abc", "10"}, skText},
    };
    for (const auto &cs : cases) {
        SetColumn(1, cs.keys);
        EXPECT_EQ(g.DetectColumnType(1), cs.kind) << cs.keys.join('|').toStdString();
    }
}

TEST_F(Sorting, NumbersAndTextWithEmptyCell)
{
    SetUpGrid(3, 2, false);
    TSortOptions o;
    SetColumn(1, {"10", "9", "100"});
    g.SortByColumn(1, o);
    EXPECT_EQ(Column(1), (QStringList{"9", "10", "100"}));
    SetColumn(1, {"10", "9", "", "100"});
    g.SortByColumn(1, o);
    // The empty cell makes the column text, so it sorts by characters: "" < "10" < "100" < "9".
    EXPECT_EQ(Column(1), (QStringList{"", "10", "100", "9"}));
    o.Direction = sdDescending;
    SetColumn(1, {"10", "9", "100"});
    g.SortByColumn(1, o);
    EXPECT_EQ(Column(1), (QStringList{"100", "10", "9"}));
    // The grid keeps the direction used, while the options passed in stay as the caller set them.
    EXPECT_EQ(g.SortDirection(), sdDescending);
    EXPECT_EQ(o.Direction, sdDescending); // caller's record unchanged
    EXPECT_EQ(o.KeyKind, skAuto);
}

TEST_F(Sorting, StableInBothDirections)
{
    SetUpGrid(3, 2, false);
    for (auto dir : {sdAscending, sdDescending}) {
        // Keys b, a, A, a on rows 1 to 4, with each row's number in column 2 to follow it.
        SetColumn(1, {"b", "a", "A", "a"});
        for (int r = 1; r <= 4; ++r)
            g.setCells(2, r, QString::number(r));
        TSortOptions o;
        o.Direction = dir;
        g.SortByColumn(1, o);
        if (dir == sdAscending)
            EXPECT_EQ(Column(2), (QStringList{"2", "3", "4", "1"}));
        else
            EXPECT_EQ(Column(2), (QStringList{"1", "2", "3", "4"}));
    }
}

TEST_F(Sorting, CaseSensitiveAndPolishOrder)
{
    SetUpGrid(3, 2, false);
    SetColumn(1, {S("żaba"), S("zebra"), S("łąka"), S("Łąka"), S("mak")});
    TSortOptions o;
    o.CaseSensitive = true;
    g.SortByColumn(1, o);
    // ł sorts before m and ż after z, and with CaseSensitive the lower-case ł precedes Ł.
    EXPECT_EQ(Column(1), (QStringList{S("łąka"), S("Łąka"), S("mak"), S("zebra"), S("żaba")}));
}

TEST_F(Sorting, FooterRowsAndCursorAndUndo)
{
    SetUpGrid(3, 2, false);
    // With one footer row the last data row, "z-footer", stays at the bottom outside the sort.
    SetColumn(1, {"c", "a", "b", "z-footer"});
    g.setFooterRows(1);
    g.setRow(1); // "c"
    TSortOptions o;
    g.SortByColumn(1, o);
    EXPECT_EQ(Column(1), (QStringList{"a", "b", "c", "z-footer"}));
    // "c" moves from row 1 to row 3 and the cursor goes with it.
    EXPECT_EQ(g.Row(), 3); // the cursor follows its record
    EXPECT_FALSE(g.CanUndoSort()); // a kept-out footer makes the counts differ

    SetColumn(1, {"c", "a", "b", "0"});
    g.setFooterRows(1);
    // With SortFooter the "0" row is sorted with the rest, reaching the top, and undo becomes
    // possible.
    g.setSortFooter(true);
    g.SortByColumn(1, o);
    EXPECT_EQ(Column(1), (QStringList{"0", "a", "b", "c"}));
    ASSERT_TRUE(g.CanUndoSort());
    // The cursor is on "c", now at row 4; the undo must put it back on row 1.
    g.setRow(4); // "c", came from row 1
    g.UndoSort();
    EXPECT_EQ(Column(1), (QStringList{"c", "a", "b", "0"}));
    EXPECT_EQ(g.Row(), 1);
    EXPECT_FALSE(g.CanUndoSort());

    g.SortByColumn(1, o);
    // A row insert after a sort ends the undo and empties the sort map.
    g.InsertRow(2);
    EXPECT_FALSE(g.CanUndoSort());
    EXPECT_TRUE(g.SortMap().empty());
}

TEST_F(Sorting, EventsAndGuards)
{
    SetUpGrid(3, 2, false);
    int begins = 0, ends = 0;
    g.OnBeginSort = [&](TFajny *, int, TSortOptions &o) {
        ++begins;
        EXPECT_EQ(o.KeyKind, skNumber);
        // The handler sees the detected number kind and swaps in a comparison by length, which
        // orders "100", "1", "10" as "1", "10", "100".
        o.KeyKind = skCustom;
        o.CompareProc = [](const QString &a, const QString &b) { return int(a.size()) - int(b.size()); };
    };
    g.OnEndSort = [&](TFajny *, int) { ++ends; };
    TSortOptions o;
    g.setCells(1, 1, QStringLiteral("5"));
    // A single data row is not sorted and neither event fires.
    g.SortByColumn(1, o); // one data row: nothing
    EXPECT_EQ(begins + ends, 0);
    SetColumn(1, {"100", "1", "10"});
    g.SortByColumn(1, o);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Column(1), (QStringList{"1", "10", "100"}));

    g.setSortColumn(2);
    g.setSortColumn(g.ColCount());
    g.setSortColumn(-1);
    // With 3 columns, index 3 and -1 are refused, keeping 2.
    EXPECT_EQ(g.SortColumn(), 2);
}

// Comparisons that are no order at all must still leave every row in the grid once,
// with its cells together; a consistent comparison over many rows with many equal
// keys gives the stable order in both directions.
TEST_F(Sorting, InconsistentComparisonsKeepEveryRowOnce)
{
    const int n = 2000;
    unsigned seed = 12345;
    // Never returns 0, so two equal keys each compare as greater than the other: no consistent
    // order exists.
    auto lessThanOrOne = [](const QString &a, const QString &b) { return a < b ? -1 : 1; };
    auto coinToss = [&seed](const QString &, const QString &) {
        // A fixed-seed linear congruential step, so the tosses repeat between runs; the result is
        // -1, 0 or 1.
        seed = seed * 1103515245u + 12345u; // the same tosses on every run
        return int((seed >> 16) % 3) - 1;
    };
    struct {
        const char *name;
        TSortKeyKind kind;
        TSortDirection dir;
        std::function<int(const QString &, const QString &)> proc;
        std::function<QString(int)> key;
    } cases[] = {
        {"a<b?-1:1 descending, all keys equal", skCustom, sdDescending, lessThanOrOne, [](int) { return QStringLiteral("x"); }},
        {"a<b?-1:1 descending, few keys", skCustom, sdDescending, lessThanOrOne, [](int i) { return QString::number(i % 7); }},
        {"a<b?-1:1 ascending, few keys", skCustom, sdAscending, lessThanOrOne, [](int i) { return QString::number(i % 7); }},
        {"coin toss", skCustom, sdAscending, coinToss, [](int i) { return QString::number(i); }},
        {"numbers mixed with words", skNumber, sdDescending, nullptr,
         [](int i) { return i % 3 ? QString::number((i * 7919) % 1000) : QStringLiteral("brak"); }},
    };
    for (const auto &cs : cases) {
        SetUpGrid(3, n + 1, false);
        for (int r = 1; r <= n; ++r) {
            g.setCells(1, r, cs.key(r));
            g.setCells(2, r, QString::number(r));
        }
        TSortOptions o;
        o.KeyKind = cs.kind;
        o.Direction = cs.dir;
        o.CompareProc = cs.proc;
        g.SortByColumn(1, o);
        std::vector<int> seen(n + 1, 0);
        bool together = true;
        for (int r = 1; r <= n; ++r) {
            // Column 2 holds each row's original number; after the sort every number from 1 to n
            // must appear exactly once.
            const int src = g.Cells(2, r).toInt();
            ASSERT_GE(src, 1) << cs.name;
            ASSERT_LE(src, n) << cs.name;
            ++seen[src];
            // Column 1 must still hold the key made for that original row, so each row's cells
            // moved together.
            together = together && g.Cells(1, r) == cs.key(src);
        }
        EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), n) << cs.name;
        EXPECT_TRUE(together) << cs.name;
        // The sort map holds one entry per data row.
        ASSERT_EQ(int(g.SortMap().size()), n) << cs.name;
    }
}

TEST_F(Sorting, ManyEqualKeysKeepTheirOrderInBothDirections)
{
    const int n = 3000;
    auto byNumber = [](const QString &a, const QString &b) { return a.toInt() - b.toInt(); };
    struct {
        TSortKeyKind kind;
        std::function<int(const QString &, const QString &)> proc;
    } kinds[] = {{skNumber, nullptr}, {skText, nullptr}, {skCustom, byNumber}};
    for (const auto &k : kinds)
        for (auto dir : {sdAscending, sdDescending}) {
            SetUpGrid(3, n + 1, false);
            for (int r = 1; r <= n; ++r) {
                // Keys (r * 5) % 7 take every value from 0 to 6: r = 1 gives 5 and r = 7 gives 0,
                // so each key covers about 428 rows.
                g.setCells(1, r, QString::number((r * 5) % 7));
                g.setCells(2, r, QString::number(r));
            }
            TSortOptions o;
            o.KeyKind = k.kind;
            o.Direction = dir;
            o.CompareProc = k.proc;
            g.SortByColumn(1, o);
            // Expected: key groups in the direction, rows of a group in their old order.
            QStringList expected;
            // Builds the expected column: key groups in the sort direction, each group's rows
            // ascending by row number even when descending.
            for (int i = 0; i < 7; ++i) {
                const int key = dir == sdAscending ? i : 6 - i;
                for (int r = 1; r <= n; ++r)
                    if ((r * 5) % 7 == key)
                        expected << QString::number(r);
            }
            EXPECT_EQ(Column(2), expected) << int(k.kind) << " " << int(dir);
        }
}

// ---------------------------------------------------------------- validation

using Validation = GridFixture;

TEST_F(Validation, HandlerDecidesTheCellText)
{
    SetUpGrid(3, 3);
    g.setRow(1);
    g.setCol(1);
    // Each case writes "1,1", remembers it, then types "new", so the handler always sees a changed
    // cell.
    g.RememberCurrentCell();
    struct { bool valid; const char *replace; const char *expect; } cases[] = {
        {false, nullptr, "1,1"},     // refused: the remembered text comes back
        {true, nullptr, "new"},      // accepted as typed
        {false, "fixed", "fixed"},   // a changed value goes in either way
        {true, "fixed", "fixed"},
    };
    for (const auto &cs : cases) {
        g.setCells(1, 1, QStringLiteral("1,1"));
        g.RememberCurrentCell();
        g.setCells(1, 1, QStringLiteral("new"));
        int calls = 0;
        g.OnCellValidate = [&](TFajny *, int c, int r, QString &value, bool &valid) {
            ++calls;
            EXPECT_EQ(std::pair(c, r), std::pair(1, 1));
            EXPECT_EQ(value, QStringLiteral("new"));
            valid = cs.valid;
            if (cs.replace)
                value = QString::fromLatin1(cs.replace);
        };
        // The handler runs once because "new" differs from the remembered "1,1"; the expected text
        // shows what the grid keeps.
        g.ValidateCell();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(g.Cells(1, 1), QString::fromLatin1(cs.expect));
    }
    // After the last case's validation the same cell is expected to raise nothing again.
    int calls = 0;
    g.OnCellValidate = [&](TFajny *, int, int, QString &, bool &) { ++calls; };
    g.ValidateCell(); // unchanged: nothing raised
    EXPECT_EQ(calls, 0);
}

// Rows or columns rearranged under the remembered cell: nobody edited it, so the next
// validation raises nothing and writes nothing back, even with a refusing handler.
TEST_F(Validation, RearrangedCellsAreNoEdit)
{
    struct {
        const char *name;
        int row; // the current and remembered cell is (1, row)
        std::function<void(TFajny &)> rearrange;
    } cases[] = {
        {"sort", 1, [](TFajny &g) { TSortOptions o; g.SortByColumn(1, o); }},
        {"undo of sort", 1, [](TFajny &g) {
             TSortOptions o;
             g.SortByColumn(1, o);
             // Remembers the cell again after the sort so that the undo is what rearranges it.
             g.RememberCurrentCell();
             g.UndoSort();
         }},
        {"insert row", 2, [](TFajny &g) { g.InsertRow(1); }},
        {"remove row", 2, [](TFajny &g) { g.RemoveRow(1); }},
        {"remove last row", 4, [](TFajny &g) { g.RemoveRow(4); }},
        {"move row", 1, [](TFajny &g) { g.MoveRowTo(4, 1); }},
        {"exchange rows", 1, [](TFajny &g) { g.ExchangeRows(1, 4); }},
        {"insert column", 1, [](TFajny &g) { g.InsertColumn(1); }},
        {"remove column", 1, [](TFajny &g) { g.RemoveColumn(1); }},
        {"exchange columns", 1, [](TFajny &g) { g.ExchangeColumns(1, 2); }},
    };
    for (const auto &cs : cases) {
        // Drops the previous case's refusing handler before the grid is rebuilt.
        g.OnCellValidate = nullptr;
        SetUpGrid(4, 5);
        // Column 1 gets 4, 3, 2, 1 so that a sort really moves rows.
        SetColumn(1, {"4", "3", "2", "1"});
        g.setCol(1);
        g.setRow(cs.row);
        g.RememberCurrentCell();
        cs.rearrange(g);
        // Snapshot after the rearrangement; validation must leave every row as it is here.
        QList<QStringList> before;
        for (int r = 0; r < g.RowCount(); ++r)
            before << g.Rows(r);
        int calls = 0;
        g.OnCellValidate = [&](TFajny *, int, int, QString &, bool &valid) {
            ++calls;
            valid = false;
        };
        g.ValidateCell();
        EXPECT_EQ(calls, 0) << cs.name;
        for (int r = 0; r < g.RowCount(); ++r)
            EXPECT_EQ(g.Rows(r), before[r]) << cs.name << " row " << r;
    }
}

// ---------------------------------------------------------------- row and column editing

using Editing = GridFixture;

TEST_F(Editing, InsertRowsAndEvents)
{
    SetUpGrid(3, 6);
    // InsertRows at the row count is refused.
    EXPECT_FALSE(g.InsertRows(g.RowCount(), 2));
    std::vector<int> events;
    g.OnRowInsert = [&](TFajny *, int i) { events.push_back(i); };
    ASSERT_TRUE(g.InsertRows(3, 2));
    // The event fires once per inserted row, both times with index 3.
    EXPECT_EQ(events, (std::vector<int>{3, 3}));
    EXPECT_TRUE(g.Cells(0, 3).isEmpty());
    EXPECT_TRUE(g.Cells(0, 4).isEmpty());
    // The old row 3 now sits at row 5, below the two new empty rows.
    EXPECT_EQ(g.Cells(0, 5), QStringLiteral("0,3"));
    EXPECT_EQ(g.RowCount(), 8);
    g.InsertRow(g.RowCount()); // appends
    EXPECT_EQ(g.RowCount(), 9);
    // Appending moves the cursor to the new last row, 8.
    EXPECT_EQ(g.Row(), 8);
    EXPECT_TRUE(g.Cells(1, 8).isEmpty());
}

TEST_F(Editing, RemoveRowKeepsHiddenSizesSelectionAndFooter)
{
    SetUpGrid(3, 11);
    g.setRowHeights(6, 30);
    g.setRowHeights(9, 31);
    g.HideRows(6, 6);
    g.HideRows(9, 9);
    g.RemoveRow(4);
    // Removing row 4 shifts hidden rows 6 and 9 to 5 and 8; they stay hidden and keep 30 and 31
    // for ShowRows.
    EXPECT_EQ(g.RowHeights(5), 0);
    EXPECT_EQ(g.RowHeights(8), 0);
    g.ShowRows(5, 5);
    g.ShowRows(8, 8);
    EXPECT_EQ(g.RowHeights(5), 30);
    EXPECT_EQ(g.RowHeights(8), 31);

    // Row 1 is selected from construction, so it is deselected to leave only rows 3 and 6.
    g.SetRowSelected(1, false);
    g.SetRowSelected(3, true);
    g.SetRowSelected(6, true);
    g.RemoveRow(3);
    // Row 3 is gone and row 6 has moved up to 5.
    EXPECT_EQ(g.SelectedRows(), std::vector<int>{5});

    // Every data row becomes a footer; removing one must shrink the footer so it never exceeds the
    // data rows.
    g.setFooterRows(g.RowCount() - g.FixedRows());
    const int before = g.FooterRows();
    g.RemoveRow(1);
    EXPECT_EQ(g.FooterRows(), before - 1);
    EXPECT_EQ(g.FooterRows(), g.RowCount() - g.FixedRows());
}

TEST_F(Editing, FooterRowsSetterBounds)
{
    SetUpGrid(3, 10);
    g.setFooterRows(9);
    EXPECT_EQ(g.FooterRows(), 9);
    // 10 rows with one fixed leave 9 data rows, so 10 and -1 are refused and 9 stays.
    g.setFooterRows(10);
    EXPECT_EQ(g.FooterRows(), 9);
    g.setFooterRows(-1);
    EXPECT_EQ(g.FooterRows(), 9);
    EXPECT_EQ(g.UnsortedFooterRows(), 9);
    g.setSortFooter(true);
    // With SortFooter set, no footer row is kept out of sorting.
    EXPECT_EQ(g.UnsortedFooterRows(), 0);
}

TEST_F(Editing, FooterRowsFollowAShrinkingRowCount)
{
    struct { int footer, rows, fixed, expect; } cases[] = {
        {5, 3, 1, 2},  // the header row is no footer
        {5, 1, 0, 1},  // one row left: the fixed row goes, the row may be a footer
        {2, 4, 1, 2},  // still room: unchanged
        {0, 2, 1, 0},
    };
    for (const auto &cs : cases) {
        SetUpGrid(3, 10);
        g.setSortFooter(false);
        g.setFooterRows(cs.footer);
        g.setRowCount(cs.rows);
        EXPECT_EQ(g.FixedRows(), cs.fixed) << cs.footer << "->" << cs.rows;
        EXPECT_EQ(g.FooterRows(), cs.expect) << cs.footer << "->" << cs.rows;
        EXPECT_EQ(g.UnsortedFooterRows(), cs.expect) << cs.footer << "->" << cs.rows;
        // Restores 10 rows and the fixed row, which the one-row case removes.
        g.setRowCount(10);
        g.setFixedRows(1);
    }
}

TEST_F(Editing, MoveExchangeAndColumns)
{
    SetUpGrid(5, 6);
    g.ExchangeRows(1, 4);
    EXPECT_EQ(g.Cells(0, 1), QStringLiteral("0,4"));
    EXPECT_EQ(g.Cells(0, 4), QStringLiteral("0,1"));
    EXPECT_EQ(g.Cells(0, 2), QStringLiteral("0,2"));
    g.ExchangeColumns(3, 1);
    EXPECT_EQ(g.Cells(1, 2), QStringLiteral("3,2"));
    EXPECT_EQ(g.Cells(3, 2), QStringLiteral("1,2"));
    // Row 5 moves up to row 1.
    g.MoveRowTo(5, 1);
    EXPECT_EQ(g.Cells(0, 1), QStringLiteral("0,5"));

    g.setColWidths(4, 50);
    g.HideColumns(4, 4);
    std::vector<int> inserted, deleted;
    g.OnColumnInsert = [&](TFajny *, int i) { inserted.push_back(i); };
    g.OnColumnDelete = [&](TFajny *, int i) { deleted.push_back(i); };
    g.InsertColumn(2);
    EXPECT_EQ(g.ColCount(), 6);
    // Hidden column 4 shifts to 5 after the insert at 2 and stays at width 0.
    EXPECT_EQ(g.ColWidths(5), 0);
    g.RemoveColumn(0);
    g.ShowColumns(4, 4);
    // Removing column 0 brings it back to index 4, where its remembered 50 is restored.
    EXPECT_EQ(g.ColWidths(4), 50);
    EXPECT_EQ(inserted, std::vector<int>{2});
    EXPECT_EQ(deleted, std::vector<int>{0});
    EXPECT_TRUE(g.InsertColumns(1, 2));
    // 5 columns plus two gives 7; RemoveColumns(1, 2) then takes two away.
    EXPECT_EQ(g.ColCount(), 7);
    EXPECT_TRUE(g.RemoveColumns(1, 2));
    EXPECT_EQ(g.ColCount(), 5);
}

TEST_F(Editing, AutoSizeUsesWidestTextAndFormatHandler)
{
    SetUpGrid(3, 3);
    g.setCells(1, 2, QStringLiteral("a much longer text than the others"));
    g.AutoSizeColumn(1);
    const int plain = g.ColWidths(1);
    // The width exceeds the advance of part of the long text in the grid's font.
    EXPECT_GT(plain, QFontMetrics(g.font()).horizontalAdvance(QStringLiteral("a much longer text")));
    // A format handler that enlarges the font to 40 pixels must make the measured width grow.
    g.OnGetCellFormat = [](TFajny *, int, int, TGridDrawState, TFormatOptions &f) { f.Font->setPixelSize(40); };
    g.AutoSizeColumn(1);
    EXPECT_GT(g.ColWidths(1), plain);
}

// ---------------------------------------------------------------- delimited text

using DelimitedText = GridFixture;

TEST_F(DelimitedText, ModifyRowAndCol)
{
    SetUpGrid(4, 4, false);
    // Returns the piece count, three here, with an empty middle piece.
    EXPECT_EQ(g.ModifyRow(2, QStringLiteral("one;;three"), QStringLiteral(";")), 3);
    EXPECT_EQ(g.Rows(2).mid(0, 3), (QStringList{"one", "", "three"}));
    // An empty delimiter leaves the text whole in cell 0 and returns 1.
    EXPECT_EQ(g.ModifyRow(2, QStringLiteral("a;b"), QString()), 1);
    EXPECT_EQ(g.Cells(0, 2), QStringLiteral("a;b"));
    // A two-character delimiter splits as one unit: "x" in cell 0, "y" in cell 1.
    EXPECT_EQ(g.ModifyRow(1, QStringLiteral("x<>y"), QStringLiteral("<>")), 2);
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("y"));
    // The count covers all 6 pieces though only 4 columns are written; cell 3 gets "4".
    EXPECT_EQ(g.ModifyRow(3, QStringLiteral("1,2,3,4,5,6"), QStringLiteral(",")), 6); // extra pieces dropped
    EXPECT_EQ(g.Cells(3, 3), QStringLiteral("4"));
    EXPECT_EQ(g.ModifyCol(1, QStringLiteral("h|d"), QStringLiteral("|")), 2);
    EXPECT_EQ(g.Cols(1).mid(0, 2), (QStringList{"h", "d"}));
}

TEST_F(DelimitedText, LoadAndSaveRoundTrip)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Rows end in CRLF, LF and a lone CR, and the last has no ending; "1;ab;" ends in a
        // delimiter. The test expects the non-ASCII bytes to read as żółw.
        f.write("Nr;Fraza\r\n1;ab;\n2;\xbf\xf3\xb3w\r3");
    }
    SetUpGrid(2, 2);
    g.LoadFromTextFile(in, QLatin1Char(';'));
    // Four rows, the header and three lines; the grid widens to at least three columns for
    // "1;ab;".
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_GE(g.ColCount(), 3);
    EXPECT_EQ(g.Rows(1).mid(0, 3), (QStringList{"1", "ab", ""}));
    EXPECT_EQ(g.Cells(1, 2), S("żółw"));
    EXPECT_EQ(g.Cells(0, 3), QStringLiteral("3"));

    const QString out = dir.filePath(QStringLiteral("out.txt"));
    g.SaveToTextFile(out, QLatin1Char('\t'));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Saved with tabs and CRLF, every row padded to the same three cells, and the third row's
    // bytes written back as they were read.
    EXPECT_EQ(f.readAll(), QByteArray("Nr\tFraza\t\r\n1\tab\t\r\n2\t\xbf\xf3\xb3w\t\r\n3\t\t\r\n"));

    // A missing input file throws std::runtime_error.
    EXPECT_THROW(g.LoadFromTextFile(dir.filePath(QStringLiteral("missing.txt")), QLatin1Char(';')),
                 std::runtime_error);
}

TEST_F(DelimitedText, FindCellIgnoresCase)
{
    SetUpGrid(3, 3, false);
    g.setCells(2, 1, S("żółw"));
    int c = 9, r = 9;
    // Polish capitals match their lower-case forms.
    ASSERT_TRUE(g.FindCell(S("ŻÓŁW"), c, r));
    EXPECT_EQ(std::pair(c, r), std::pair(2, 1));
    c = r = 9;
    EXPECT_FALSE(g.FindCell(QStringLiteral("nic"), c, r));
    // A miss leaves both outputs as they were.
    EXPECT_EQ(std::pair(c, r), std::pair(9, 9));
}

// The grid's logic without a window and without an application object: the cell
// store, key detection and sorting, the search and the row bookkeeping.
#include "CellStore.h"
#include "RowSelection.h"
#include "Search.h"
#include "Sorting.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// A source whose cell (c, r) reads "s<c>.<r>", counting how often it is read.
class CountingSource : public TGridCellSource {
public:
    CountingSource(int cols, int rows) : FCols(cols), FRows(rows) {}
    int RowCount() const override { return FRows; }
    int ColCount() const override { return FCols; }
    QString Cell(int col, int row) const override
    {
        ++Reads;
        return QStringLiteral("s%1.%2").arg(col).arg(row);
    }
    mutable int Reads = 0;

private:
    int FCols, FRows;
};

QStringList RowTexts(const gridcore::CellStore &s, int row)
{
    QStringList r;
    for (int c = 0; c < s.ColCount(); ++c)
        r << s.Cell(c, row);
    return r;
}

} // namespace

// ---------------------------------------------------------------- cell store

TEST(CellStore, TextsObjectsAndShrinking)
{
    gridcore::CellStore s(4, 3);
    EXPECT_EQ(s.Cell(0, 0), QString());
    s.setCell(2, 1, S("żółw"));
    s.setCell(0, 1, QStringLiteral("a"));
    s.setCell(3, 1, QString());
    EXPECT_EQ(RowTexts(s, 1), (QStringList{"a", "", S("żółw"), ""}));
    EXPECT_EQ(s.Cell(-1, 1), QString());
    EXPECT_EQ(s.Cell(4, 1), QString());
    EXPECT_EQ(s.Cell(0, 3), QString());

    int marker = 0;
    s.setObject(1, 2, &marker);
    EXPECT_EQ(s.Object(1, 2), &marker);
    EXPECT_EQ(s.Object(0, 2), nullptr);
    s.ClearCol(1);
    EXPECT_EQ(s.Object(1, 2), nullptr);

    s.setColCount(2); // column 2 goes with its text
    s.setColCount(4);
    EXPECT_EQ(RowTexts(s, 1), (QStringList{"a", "", "", ""}));
    s.setRowCount(1);
    s.setRowCount(3);
    EXPECT_EQ(s.Cell(0, 1), QString());
}

TEST(CellStore, MovesAndPermutationsCarryTextsAndObjects)
{
    gridcore::CellStore s(3, 5);
    int objs[5];
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 3; ++c)
            s.setCell(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
        s.setObject(0, r, &objs[r]);
    }
    s.MoveRow(4, 1);
    EXPECT_EQ(s.Cell(0, 1), QStringLiteral("0,4"));
    EXPECT_EQ(s.Cell(0, 2), QStringLiteral("0,1"));
    EXPECT_EQ(s.Object(0, 1), &objs[4]);
    s.MoveColumn(0, 2);
    EXPECT_EQ(RowTexts(s, 0), (QStringList{"1,0", "2,0", "0,0"}));
    EXPECT_EQ(s.Object(2, 1), &objs[4]);
    // Row 1+i receives what row source[i] held.
    s.PermuteRows(1, {3, 4, 1, 2});
    QStringList firstCells;
    for (int r = 0; r < 5; ++r)
        firstCells << s.Cell(2, r);
    EXPECT_EQ(firstCells, (QStringList{"0,0", "0,2", "0,3", "0,4", "0,1"}));
}

// Rows showing a source read it cell by cell; writing a cell, or clearing a column,
// makes the row hold its own texts; the last row to leave lets the source go.
TEST(CellStore, SourceRowsUntilEachTakesItsOwnTexts)
{
    gridcore::CellStore s(4, 4);
    s.setCell(1, 1, QStringLiteral("old"));
    auto src = std::make_shared<CountingSource>(2, 5);
    ASSERT_TRUE(s.setSource(src, 1, 1));
    EXPECT_EQ(RowTexts(s, 1), (QStringList{"", "s0.0", "s1.0", ""}));
    EXPECT_EQ(RowTexts(s, 3), (QStringList{"", "s0.2", "s1.2", ""})); // rows the store has
    EXPECT_EQ(s.Cell(0, 0), QString());

    s.setCell(3, 1, QStringLiteral("own"));
    EXPECT_EQ(RowTexts(s, 1), (QStringList{"", "s0.0", "s1.0", "own"}));
    s.ClearCol(2);
    EXPECT_EQ(RowTexts(s, 2), (QStringList{"", "s0.1", "", ""}));
    s.MoveColumn(1, 0);
    EXPECT_EQ(RowTexts(s, 3), (QStringList{"s0.2", "", "", ""}));
    EXPECT_NE(s.Source(), nullptr);

    s.ClearRow(2);
    s.setCell(0, 3, QStringLiteral("x"));
    EXPECT_EQ(s.Source(), nullptr); // no row shows it any more
    const int reads = src->Reads;
    EXPECT_EQ(RowTexts(s, 3), (QStringList{"x", "", "", ""}));
    EXPECT_EQ(src->Reads, reads);

    EXPECT_FALSE(s.setSource(std::make_shared<CountingSource>(2, 0), 0, 1)); // nothing to show
    EXPECT_FALSE(s.setSource(src, 0, 4));
}

// ---------------------------------------------------------------- sorting

namespace {

TSortedList Entries(const std::vector<const char *> &keys)
{
    TSortedList l;
    for (std::size_t i = 0; i < keys.size(); ++i)
        l.push_back({S(keys[i]), int(i) + 1});
    return l;
}

std::vector<int> SourceRows(const TSortedList &l)
{
    std::vector<int> r;
    for (const auto &e : l)
        r.push_back(e.SourceRow);
    return r;
}

} // namespace

TEST(KeyDetection, EveryKeyMustConvert)
{
    struct {
        QStringList keys;
        TSortKeyKind kind;
    } cases[] = {
        {{"10", "9", "100"}, skNumber},
        {{"1,5", "-2"}, skNumber},
        {{}, skNumber},
        {{"01.02.2020", "12:30", "3.3.2021 10:00"}, skDateTime},
        {{"12:30", "08:00"}, skDateTime},
        {{"10", "", "9"}, skText},
        {{"abc", "10"}, skText},
        {{"1.5"}, skDateTime}, // no number: the decimal separator is a comma; a date: 1 May
    };
    for (const auto &cs : cases)
        EXPECT_EQ(gridcore::DetectKeyKind(int(cs.keys.size()), [&](int i) { return cs.keys[i]; }), cs.kind)
            << cs.keys.join('|').toStdString();
}

TEST(KeyDetection, StopsReadingOnceNothingFits)
{
    int reads = 0;
    const QStringList keys{"abc", "1", "2", "3"};
    EXPECT_EQ(gridcore::DetectKeyKind(4, [&](int i) { ++reads; return keys[i]; }), skText);
    EXPECT_EQ(reads, 1);
}

TEST(SortEntries, KindsDirectionsAndStability)
{
    auto byLength = [](const QString &a, const QString &b) { return int(a.size()) - int(b.size()); };
    struct {
        const char *name;
        std::vector<const char *> keys;
        TSortKeyKind kind;
        TSortDirection dir;
        bool caseSensitive;
        std::function<int(const QString &, const QString &)> proc;
        std::vector<int> rows; // source rows in sorted order
    } cases[] = {
        {"numbers", {"10", "9", "100"}, skNumber, sdAscending, false, nullptr, {2, 1, 3}},
        {"numbers down", {"10", "9", "100"}, skNumber, sdDescending, false, nullptr, {3, 1, 2}},
        {"numbers as text", {"10", "9", "", "100"}, skText, sdAscending, false, nullptr, {3, 1, 4, 2}},
        {"case folded, stable up", {"b", "a", "A", "a"}, skText, sdAscending, false, nullptr, {2, 3, 4, 1}},
        {"case folded, stable down", {"b", "a", "A", "a"}, skText, sdDescending, false, nullptr, {1, 2, 3, 4}},
        {"Polish, case-sensitive", {"żaba", "zebra", "łąka", "Łąka", "mak"}, skText, sdAscending, true, nullptr,
         {3, 4, 5, 2, 1}},
        {"dates", {"02.01.2020", "01.02.2020", "01.01.2020"}, skDateTime, sdAscending, false, nullptr, {3, 1, 2}},
        {"custom", {"ccc", "a", "bb", "d"}, skCustom, sdAscending, false, byLength, {2, 4, 3, 1}},
        {"custom without a comparison", {"b", "a"}, skCustom, sdAscending, false, nullptr, {1, 2}},
    };
    for (const auto &cs : cases) {
        TSortedList l = Entries(cs.keys);
        TSortOptions o;
        o.KeyKind = cs.kind;
        o.Direction = cs.dir;
        o.CaseSensitive = cs.caseSensitive;
        o.CompareProc = cs.proc;
        gridcore::SortEntries(l, o);
        EXPECT_EQ(SourceRows(l), cs.rows) << cs.name;
    }
}

TEST(SortEntries, KeysAreUpperCasedUnlessCaseSensitiveOrConverted)
{
    struct {
        TSortKeyKind kind;
        bool caseSensitive;
        const char *key;
    } cases[] = {{skText, false, "ŻÓŁW"}, {skText, true, "żółw"}, {skCustom, false, "ŻÓŁW"}, {skNumber, false, "żółw"}};
    for (const auto &cs : cases) {
        TSortedList l = Entries({"żółw", "a"});
        TSortOptions o;
        o.KeyKind = cs.kind;
        o.CaseSensitive = cs.caseSensitive;
        gridcore::SortEntries(l, o);
        const bool found = l[0].Key == S(cs.key) || l[1].Key == S(cs.key);
        EXPECT_TRUE(found) << int(cs.kind) << cs.caseSensitive;
    }
}

// Keys sorted as numbers (or dates, or times) that do not convert: an empty cell, a
// word, a number with a point. Such a key compares equal to every other key, so the
// comparison is no order and the result is the merge sort's. Within a run of up to 16
// rows that means: a key that does not convert stays where it stood, and the numbers
// between two such keys sort among themselves; equal numbers keep their order. Runs
// are then merged: a number of the later run goes before a number of the earlier run
// it is smaller than (larger, descending); a key that does not convert at the head of
// either run lets the earlier run go first.
TEST(SortEntries, KeysThatDoNotConvertHaveAPinnedOrder)
{
    struct {
        const char *name;
        std::vector<const char *> keys;
        TSortKeyKind kind;
        TSortDirection dir;
        std::vector<int> rows; // source rows in sorted order
    } cases[] = {
        {"empty cell between numbers, up", {"3", "", "2", "1", "brak", "0"}, skNumber, sdAscending, {1, 2, 4, 3, 5, 6}},
        {"empty cell between numbers, down", {"3", "", "1", "2", "brak", "0"}, skNumber, sdDescending, {1, 2, 4, 3, 5, 6}},
        {"leading empty cell, up", {"", "5", "4"}, skNumber, sdAscending, {1, 3, 2}},
        {"leading empty cell, down", {"", "4", "5"}, skNumber, sdDescending, {1, 3, 2}},
        {"trailing word, up", {"5", "4", "x"}, skNumber, sdAscending, {2, 1, 3}},
        {"trailing word, down", {"4", "5", "x"}, skNumber, sdDescending, {2, 1, 3}},
        {"point is no decimal separator", {"2", "1.5", "1"}, skNumber, sdAscending, {1, 2, 3}},
        {"only words stay as they are", {"b", "a", "c"}, skNumber, sdAscending, {1, 2, 3}},
        {"only words stay as they are, down", {"a", "c", "b"}, skNumber, sdDescending, {1, 2, 3}},
        {"ties after a word, up", {"2", "x", "1", "2", "1"}, skNumber, sdAscending, {1, 2, 3, 5, 4}},
        {"ties after a word, down", {"2", "x", "1", "2", "1"}, skNumber, sdDescending, {1, 2, 4, 3, 5}},
        {"equal values written apart", {"1,0", "1", "+1", "", "01"}, skNumber, sdAscending, {1, 2, 3, 4, 5}},
        {"equal values written apart, down", {"1,0", "1", "+1", "", "01"}, skNumber, sdDescending, {1, 2, 3, 4, 5}},
        {"dates around a word", {"01.02.2020", "brak", "02.01.2020", "01.01.2020"}, skDateTime, sdAscending,
         {1, 2, 4, 3}},
        {"times around an empty cell, down", {"08:00", "", "09:00", "12:30"}, skTime, sdDescending, {1, 2, 4, 3}},
        // 18 rows: the first 16 are one run (the word stays second), the last two the next.
        {"a later run's number passes an earlier run's, up",
         {"5", "x", "20", "19", "18", "17", "16", "15", "14", "13", "12", "11", "10", "9", "8", "7", "1", "6"},
         skNumber, sdAscending, {17, 1, 2, 18, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3}},
        {"a later run's number passes an earlier run's, down",
         {"5", "x", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "20", "1", "6"},
         skNumber, sdDescending, {18, 1, 2, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 17}},
    };
    for (const auto &cs : cases) {
        TSortedList l = Entries(cs.keys);
        TSortOptions o;
        o.KeyKind = cs.kind;
        o.Direction = cs.dir;
        gridcore::SortEntries(l, o);
        EXPECT_EQ(SourceRows(l), cs.rows) << cs.name;
        for (const auto &e : l)
            EXPECT_EQ(e.Key, S(cs.keys[e.SourceRow - 1])) << cs.name; // keys stay with their rows
    }
}

// ---------------------------------------------------------------- search

namespace {

struct SearchTable {
    std::vector<QStringList> rows; // rows[r][c]
    gridcore::GridShape Shape() const { return {int(rows.size()), int(rows[0].size()), 1, 1}; }
    QString operator()(int c, int r) const
    {
        return r >= 0 && r < int(rows.size()) && c >= 0 && c < rows[r].size() ? rows[r][c] : QString();
    }
};

SearchTable Blank(int cols, int rows)
{
    SearchTable t;
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < cols; ++c)
            row << QString();
        t.rows.push_back(row);
    }
    return t;
}

} // namespace

TEST(CellSearch, OrderByRowsAndByColumns)
{
    SearchTable t = Blank(4, 4);
    t.rows[1][2] = t.rows[2][1] = t.rows[1][3] = QStringLiteral("x");
    gridcore::CellSearch s;
    int c, r;
    std::vector<std::pair<int, int>> byRows, byCols;
    for (bool ok = s.FindFirst(QStringLiteral("x"), true, t.Shape(), t, c, r); ok; ok = s.FindNext(t, c, r))
        byRows.emplace_back(c, r);
    EXPECT_EQ(std::pair(c, r), std::pair(-1, -1));
    for (bool ok = s.FindFirst(QStringLiteral("x"), false, t.Shape(), t, c, r); ok; ok = s.FindNext(t, c, r))
        byCols.emplace_back(c, r);
    EXPECT_EQ(byRows, (std::vector<std::pair<int, int>>{{2, 1}, {3, 1}, {1, 2}}));
    EXPECT_EQ(byCols, (std::vector<std::pair<int, int>>{{1, 2}, {2, 1}, {3, 1}}));
    EXPECT_TRUE(s.SearchExists());
    EXPECT_FALSE(s.FindNext(t, c, r)); // stays ended
}

TEST(CellSearch, CaseRulesAndKeyPart)
{
    struct {
        const char *cell;
        const char *text;
        TMSortType type;
        bool substring;
        int keyPos, keyLen;
        bool found;
    } cases[] = {
        {"ala ma kota", "MA KO", soString, true, 1, INT_MAX, true},
        {"żółw", "żÓłw", soString, true, 1, INT_MAX, false}, // only a-z fold in substring search
        {"żółw", "ŻÓŁW", soString, false, 1, INT_MAX, true}, // whole cells fold all letters
        {"Kot", "kot", soStringCaseSensitive, false, 1, INT_MAX, false},
        {"ala ma kota", "ma", soStringCaseSensitive, true, 1, INT_MAX, true},
        {"ala", "", soString, true, 1, INT_MAX, false},
        {"abcdef", "bcd", soString, false, 2, 3, true},
        {"abcdef", "abc", soString, false, 0, 3, true},  // a position below 1 counts as 1
        {"abc", "", soString, false, 7, 3, true},        // past the end: an empty key
        {"abc", "", soString, false, 1, 0, true},        // no length: an empty key
    };
    for (const auto &cs : cases) {
        gridcore::CellSearch s;
        s.setKeyType(cs.type);
        s.setSearchSubstring(cs.substring);
        s.setKeyPos(cs.keyPos);
        s.setKeyLen(cs.keyLen);
        SearchTable t = Blank(2, 2);
        t.rows[1][1] = S(cs.cell);
        int c, r;
        EXPECT_EQ(s.FindFirstInRow(S(cs.text), 1, t.Shape(), t, c, r), cs.found) << cs.cell << " / " << cs.text;
    }
}

TEST(CellSearch, AreaFixedAtStartAndFixedCells)
{
    SearchTable t = Blank(3, 3);
    t.rows[0][1] = S("Nagłówek");
    t.rows[2][2] = QStringLiteral("end");
    gridcore::CellSearch s;
    int c, r;
    EXPECT_FALSE(s.FindNext(t, c, r)); // before any start
    EXPECT_FALSE(s.SearchExists());
    EXPECT_FALSE(s.FindFirst(S("Nagłówek"), true, t.Shape(), t, c, r));
    s.setUseFixed(hfYes);
    EXPECT_TRUE(s.FindFirst(S("Nagłówek"), true, t.Shape(), t, c, r));
    s.setUseFixed(hfNot);

    ASSERT_TRUE(s.FindFirst(QStringLiteral("end"), true, t.Shape(), t, c, r));
    t.rows.push_back({QString(), QStringLiteral("end"), QString()});
    EXPECT_FALSE(s.FindNext(t, c, r)); // the new row is outside the area
    ASSERT_TRUE(s.FindFirstInCol(QStringLiteral("end"), 1, t.Shape(), t, c, r));
    EXPECT_EQ(std::pair(c, r), std::pair(1, 3));
    EXPECT_FALSE(s.FindFirstInRow(QStringLiteral("end"), 17, t.Shape(), t, c, r)); // reads empty
}

// ---------------------------------------------------------------- row bookkeeping

TEST(RowSelection, PressesAndDragsTellEveryChangedRow)
{
    gridcore::RowSelection sel(1);
    std::vector<int> changed;
    sel.OnRowChanged = [&](int r) { changed.push_back(r); };
    EXPECT_EQ(sel.SelectedRows(), std::vector<int>{1});

    sel.Press(3, false, false);
    EXPECT_EQ(sel.SelectedRows(), std::vector<int>{3});
    sel.DragTo(6);
    EXPECT_EQ(sel.SelectedRows(), (std::vector<int>{3, 4, 5, 6}));
    sel.DragTo(4); // back towards the anchor: the row under the pointer goes too
    EXPECT_EQ(sel.SelectedRows(), std::vector<int>{3});
    sel.DragTo(1); // past the anchor
    EXPECT_EQ(sel.SelectedRows(), (std::vector<int>{3, 1, 2}));
    changed.clear();
    sel.Press(5, true, false); // Ctrl adds and moves the anchor
    EXPECT_EQ(changed, std::vector<int>{5});
    sel.Press(7, false, true); // Shift: anchor..7 only
    EXPECT_EQ(sel.SelectedRows(), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(sel.AnchorRow(), 5);

    sel.RowRemoved(6);
    EXPECT_EQ(sel.SelectedRows(), (std::vector<int>{5, 6}));
    sel.RowRemoved(2); // not selected: nothing moves
    EXPECT_EQ(sel.SelectedRows(), (std::vector<int>{5, 6}));
}

TEST(HiddenSizes, LookupFirstRemoveLastAndShifts)
{
    TOldRowColValueList l;
    l.Add(2, 5, 80);
    l.Add(2, 5, 0);
    l.Add(1, 5, 7);
    EXPECT_EQ(l.Lookup(2, 5), 80);
    l.Remove(2, 5);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Items()[0].OldValue, 80);
    l.Inserted(1, 5);
    EXPECT_EQ(l.Lookup(1, 6), 7);
    EXPECT_EQ(l.Lookup(2, 5), 80); // another kind stays
    l.Removed(1, 2);
    EXPECT_EQ(l.Lookup(1, 5), 7);
}

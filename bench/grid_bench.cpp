// The list grid at lesson-list sizes: filling, painting the visible area,
// scrolling, sorting and searching. Painting and scrolling should not depend on
// the number of rows; sorting should stay near a plain stable sort of the keys.
#include "Fajny.h"
#include "Locale.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <numeric>

namespace {

// Column 0 holds the row number, column 1 ID-like numbers, column 2 the row number modulo 1000
// (many ties), and columns 3 to 8 text; MakeGrid hides columns 5 to 8.
constexpr int kCols = 9;

QString TextFor(int i)
{
    // Words in no particular order, with Polish letters, like phrases of a lesson.
    static const char *words[] = {"żółw", "ala", "kot", "łąka", "ćma", "zebra", "ósemka", "Ńa", "pies", "dom"};
    // The unsigned multiply scatters neighbouring i over the word list. For example, i = 1 gives h
    // = 2654435761: h % 10 = 1 picks "ala", (h >> 8) % 10 = 9 picks "dom", and h % 100000 = 35761,
    // so the text is "ala dom 35761".
    const unsigned h = unsigned(i) * 2654435761u;
    return QString::fromUtf8(words[h % 10]) + QLatin1Char(' ') + QString::fromUtf8(words[(h >> 8) % 10])
           + QLatin1Char(' ') + QString::number(h % 100000);
}

// Row 0 is the header and the data sits in rows 1 to rows, so RowCount() is rows + 1 and the last
// data row is RowCount() - 1; the fixed row is set back to 1 only after the row count.
void Fill(TFajny &g, int rows)
{
    g.ClearAllRows();
    g.setFixedRows(0);
    g.setColCount(kCols);
    g.setRowCount(rows + 1);
    g.setFixedRows(1);
    for (int c = 0; c < kCols; ++c)
        g.setCells(c, 0, QStringLiteral("H%1").arg(c));
    for (int r = 1; r <= rows; ++r) {
        g.setCells(0, r, QString::number(r));
        // Row 1 gets 35761, so these keys are out of row order; this is the column the number
        // sorts use.
        g.setCells(1, r, QString::number((unsigned(r) * 2654435761u) % 100000)); // ID-like numbers
        g.setCells(2, r, QString::number(r % 1000));
        for (int c = 3; c < kCols; ++c)
            g.setCells(c, r, TextFor(r * kCols + c));
    }
}

std::unique_ptr<TFajny> MakeGrid(int rows)
{
    auto g = std::make_unique<TFajny>();
    g->resize(800, 600);
    g->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
    Fill(*g, rows);
    g->HideColumns(5, 8);
    // Sorting happens only through SortByColumn in these benchmarks.
    g->setSortOnClick(false);
    return g;
}

void BM_Fill(benchmark::State &state)
{
    // One grid is refilled on every iteration, so each iteration after the first also clears the
    // 100,000 rows left by the one before it.
    TFajny g;
    g.resize(800, 600);
    for (auto _ : state)
        Fill(g, int(state.range(0)));
    // The item count is cells written: iterations × rows × 9.
    state.SetItemsProcessed(state.iterations() * state.range(0) * kCols);
}
BENCHMARK(BM_Fill)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RepaintVisible(benchmark::State &state)
{
    auto g = MakeGrid(int(state.range(0)));
    // The cursor is put mid-list so the painted area is not the top of the grid.
    g->setRow(int(state.range(0)) / 2);
    // Only the viewport is rendered, so the time at 1,000 and 100,000 rows should match.
    QImage img(g->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        g->viewport()->render(&img);
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_RepaintVisible)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ScrollToEndAndBack(benchmark::State &state)
{
    auto g = MakeGrid(int(state.range(0)));
    QImage img(g->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        g->setRow(g->RowCount() - 1); // moves the cursor and scrolls it into view
        g->viewport()->render(&img);
        g->setRow(1);
        g->viewport()->render(&img);
    }
}
BENCHMARK(BM_ScrollToEndAndBack)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_SortText(benchmark::State &state)
{
    auto g = MakeGrid(int(state.range(0)));
    for (auto _ : state) {
        TSortOptions o;
        o.KeyKind = skText;
        o.Direction = sdAscending;
        g->SortByColumn(3, o);
        // UndoSort runs outside the timing and puts the rows back, so every iteration sorts the
        // same unsorted column.
        state.PauseTiming();
        g->UndoSort();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortText)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SortNumber(benchmark::State &state)
{
    auto g = MakeGrid(int(state.range(0)));
    for (auto _ : state) {
        TSortOptions o;
        o.KeyKind = skNumber;
        g->SortByColumn(1, o);
        state.PauseTiming();
        g->UndoSort();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortNumber)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SortNumberAutoDetect(benchmark::State &state)
{
    auto g = MakeGrid(int(state.range(0)));
    for (auto _ : state) {
        // No key kind is set, so the grid must detect numbers itself; this differs from
        // BM_SortNumber only by that detection.
        TSortOptions o; // detection finds numbers
        g->SortByColumn(1, o);
        state.PauseTiming();
        g->UndoSort();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortNumberAutoDetect)->Arg(100000)->Unit(benchmark::kMillisecond);

// The reference: a plain stable sort of the same keys, compared the same way
// (upper-cased locale text; numbers converted), without touching a grid.
void BM_StdStableSortText(benchmark::State &state)
{
    auto g = MakeGrid(int(state.range(0)));
    // The grid is built only to get the very same keys; upper-casing and conversion stay inside
    // the timed loop, as the grid's sort must also do them.
    std::vector<QString> keys;
    for (int r = 1; r < g->RowCount(); ++r)
        keys.push_back(g->Cells(3, r));
    for (auto _ : state) {
        std::vector<std::pair<QString, int>> v;
        v.reserve(keys.size());
        for (size_t i = 0; i < keys.size(); ++i)
            v.emplace_back(platform::AnsiUpperCase(keys[i]), int(i));
        std::stable_sort(v.begin(), v.end(), [](const auto &a, const auto &b) {
            return platform::AnsiCompareStr(a.first, b.first) < 0;
        });
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_StdStableSortText)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StdStableSortNumber(benchmark::State &state)
{
    auto g = MakeGrid(int(state.range(0)));
    std::vector<QString> keys;
    for (int r = 1; r < g->RowCount(); ++r)
        keys.push_back(g->Cells(1, r));
    for (auto _ : state) {
        std::vector<std::pair<double, int>> v;
        v.reserve(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            double d = 0;
            // A key that fails to convert sorts as 0, but every key in column 1 is a number.
            platform::TryStrToFloat(keys[i], d);
            v.emplace_back(d, int(i));
        }
        std::stable_sort(v.begin(), v.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_StdStableSortNumber)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SubstringSearchToLastCell(benchmark::State &state)
{
    auto g = MakeGrid(int(state.range(0)));
    // The only cell containing the word is in the last column of the last row, so the search has
    // to scan the whole grid before it finds it.
    g->setCells(kCols - 1, g->RowCount() - 1, QStringLiteral("sam koniec listy"));
    g->setKeyType(soString);
    g->setSearchSubstring(true);
    for (auto _ : state) {
        int c = 0, r = 0;
        const bool found = g->FindFirst(QStringLiteral("KONIEC"), true, c, r);
        if (!found || r != g->RowCount() - 1)
            state.SkipWithError("the last cell was not found");
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_SubstringSearchToLastCell)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the widgets run without a display unless the caller picks
    // another.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Arguments left over after the benchmark library has read its own flags end the run with
    // status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#pragma once
// Sorting a grid column's keys without a window: which kind of key a column holds,
// and the stable order of its entries under one sort's options.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

enum TSortDirection : std::uint8_t { sdAscending = 0, sdDescending = 1 };
enum TSortKeyKind : std::uint8_t { skAuto = 0, skText = 1, skNumber = 2, skDateTime = 3, skTime = 4, skCustom = 5 };

struct TSortOptions {
    TSortKeyKind KeyKind = skAuto;
    TSortDirection Direction = sdAscending;
    bool CaseSensitive = false;
    std::function<int(const QString &, const QString &)> CompareProc;
};

struct TSortedListEntry {
    QString Key;
    int SourceRow = 0;
};
using TSortedList = std::vector<TSortedListEntry>;

namespace gridcore {

// The kind of the keys keyAt(0) .. keyAt(count - 1): numbers if every key converts
// to one, else date-times, else times, else text. Reading stops once nothing fits.
TSortKeyKind DetectKeyKind(int count, const std::function<QString(int)> &keyAt);

// Sorts entries given in row order by their keys under the options (KeyKind already
// decided; skAuto compares as text). Keys are upper-cased first unless the sort is
// case-sensitive or compares converted values. Equal keys keep their order in both
// directions. A key that does not convert compares equal to every other key, so the
// previous order decides; over such keys the result is that of the merge below, whose
// every step stays inside the range whatever the comparison answers.
void SortEntries(TSortedList &entries, const TSortOptions &options);

} // namespace gridcore

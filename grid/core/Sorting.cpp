#include "Sorting.h"

#include "Locale.h"

#include <algorithm>
#include <numeric>
#include <string>

using namespace platform;

namespace gridcore {

TSortKeyKind DetectKeyKind(int count, const std::function<QString(int)> &keyAt)
{
    bool number = true, time = true, dateTime = true;
    for (int i = 0; i < count; ++i) {
        const QString t = keyAt(i);
        double v;
        if (number)
            number = TryStrToFloat(t, v);
        if (time)
            time = TryStrToTime(t, v);
        if (dateTime)
            dateTime = TryStrToDateTime(t, v);
        if (!number && !time && !dateTime)
            break;
    }
    if (number)
        return skNumber;
    if (dateTime)
        return skDateTime;
    if (time)
        return skTime;
    return skText;
}

namespace {

bool ComparesValues(TSortKeyKind kind) { return kind == skNumber || kind == skDateTime || kind == skTime; }

// One entry's converted key: the conversion done once, not per comparison.
struct ValueKey {
    double v = 0;
    int i = 0; // the entry's place in row order
    bool ok = false;
};

// Stable merge sort whose every access is bounded by the range itself, never by what
// the comparison answered: a caller's comparison, or keys that fail to convert, need
// not make a consistent order.
template <typename T, typename Less>
void BoundedMergeSort(std::vector<T> &v, Less less)
{
    const std::size_t n = v.size();
    constexpr std::size_t kRun = 16;
    for (std::size_t lo = 0; lo < n; lo += kRun) {
        const std::size_t hi = std::min(n, lo + kRun);
        for (std::size_t i = lo + 1; i < hi; ++i) {
            T x = std::move(v[i]);
            std::size_t j = i;
            for (; j > lo && less(x, v[j - 1]); --j)
                v[j] = std::move(v[j - 1]);
            v[j] = std::move(x);
        }
    }
    if (n <= kRun)
        return;
    std::vector<T> buffer(n);
    std::vector<T> *src = &v, *dst = &buffer;
    for (std::size_t width = kRun; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(n, lo + width), hi = std::min(n, lo + 2 * width);
            std::size_t i = lo, j = mid, k = lo;
            T *s = src->data(), *d = dst->data();
            while (i < mid && j < hi)
                d[k++] = less(s[j], s[i]) ? std::move(s[j++]) : std::move(s[i++]);
            while (i < mid)
                d[k++] = std::move(s[i++]);
            while (j < hi)
                d[k++] = std::move(s[j++]);
        }
        std::swap(src, dst);
    }
    if (src != &v)
        v = std::move(*src);
}

// Numbers, date-times and times: the values side by side with their entries, so the
// comparison stays in cache.
std::vector<int> OrderByValue(const TSortedList &entries, TSortKeyKind kind, bool desc)
{
    const int n = int(entries.size());
    std::vector<ValueKey> keys(n);
    for (int i = 0; i < n; ++i) {
        ValueKey &k = keys[i];
        k.i = i;
        const QString &text = entries[i].Key;
        if (kind == skNumber)
            k.ok = TryStrToFloat(text, k.v);
        else if (kind == skDateTime)
            k.ok = TryStrToDateTime(text, k.v);
        else
            k.ok = TryStrToTime(text, k.v);
    }
    BoundedMergeSort(keys, [desc](const ValueKey &a, const ValueKey &b) {
        const int r = (!a.ok || !b.ok) ? 0 : (a.v < b.v ? -1 : (a.v > b.v ? 1 : 0));
        if (r == 0)
            return a.i < b.i; // entries are in row order
        return desc ? r > 0 : r < 0;
    });
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = keys[i].i;
    return order;
}

// Text (by its collation key) and a caller's comparison; keys upper-cased first unless
// the sort is case-sensitive. One pass over the keys: each old key's memory is freed
// just before its collation key takes some, which keeps the allocator quick.
std::vector<int> OrderByComparison(TSortedList &entries, const TSortOptions &o,
                                   std::vector<std::u32string> &collation)
{
    const int n = int(entries.size());
    if (o.KeyKind != skCustom)
        collation.resize(n);
    for (int i = 0; i < n; ++i) {
        if (!o.CaseSensitive)
            entries[i].Key = AnsiUpperCase(entries[i].Key);
        if (o.KeyKind != skCustom)
            collation[i] = AnsiSortKey(entries[i].Key, true);
    }
    auto rawCompare = [&](int a, int b) -> int {
        if (o.KeyKind == skCustom)
            return o.CompareProc ? o.CompareProc(entries[a].Key, entries[b].Key) : 0;
        const int c = collation[a].compare(collation[b]);
        return (c > 0) - (c < 0);
    };
    const bool desc = o.Direction == sdDescending;
    // The tie-break by previous row ignores the direction, so equal keys keep their order.
    auto less = [&](int a, int b) {
        const int r = rawCompare(a, b);
        if (r == 0)
            return entries[a].SourceRow < entries[b].SourceRow;
        return desc ? r > 0 : r < 0;
    };
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    BoundedMergeSort(order, less);
    return order;
}

} // namespace

void SortEntries(TSortedList &entries, const TSortOptions &o)
{
    // Conversions of numbers, dates and times do not depend on case. The collation keys
    // go only after the entries are in their new order: freeing them earlier leaves the
    // allocator a heap of small holes for the new list.
    std::vector<std::u32string> collation;
    const std::vector<int> order = ComparesValues(o.KeyKind)
                                       ? OrderByValue(entries, o.KeyKind, o.Direction == sdDescending)
                                       : OrderByComparison(entries, o, collation);
    TSortedList sorted;
    sorted.reserve(entries.size());
    for (int i : order)
        sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

} // namespace gridcore

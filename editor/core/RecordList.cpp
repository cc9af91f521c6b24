/*
 * Keeps the list's order as a vector of keys sorted by before(), plus a map from ID to key so a
 * record's position can be found by binary search instead of a walk. reset() rebuilds both from a
 * full read. insert(), update() and remove() then edit the vector at the place lower_bound gives,
 * so the order stays what a new read would give.
 */
#include "RecordList.h"

#include <algorithm>

namespace editor {

// SQLite's order for a text column without a collation: NULL first, then the bytes as
// unsigned values; the list query gives equal lp in table (ID) order.
bool RecordList::before(const Key &a, const Key &b)
{
    if (a.null != b.null)
        return a.null;
    if (const int c = a.lp.compare(b.lp); c != 0)
        return c < 0;
    return a.id < b.id;
}

void RecordList::clear()
{
    FKeys.clear();
    FById.clear();
    FExact = true;
}

void RecordList::reset(const lesson::ListRows &rows)
{
    clear();
    FKeys.reserve(std::size_t(rows.size()));
    FById.reserve(std::size_t(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        Key k{rows.lpIsNull(r), std::string(rows.cell(r, lesson::ListColumn::lp)), rows.id(r)};
        // A record the read names twice keeps its first key in the map and marks the list as not
        // exact.
        if (!FById.emplace(k.id, k).second)
            FExact = false;
        FKeys.push_back(std::move(k));
    }
}

int RecordList::place(const Key &k) const
{
    // This is the first position whose key is not before k. For example, with keys ("a", 3) and
    // ("b", 1), a new ("a", 5) goes to position 1.
    return int(std::lower_bound(FKeys.begin(), FKeys.end(), k, before) - FKeys.begin());
}

int RecordList::positionOf(std::int64_t id) const
{
    const auto it = FById.find(id);
    if (it == FById.end())
        return -1;
    const int p = place(it->second);
    // The key found must really hold this ID; otherwise -1 is returned.
    return p < size() && FKeys[std::size_t(p)].id == id ? p : -1;
}

int RecordList::firstPositionOf(std::int64_t id) const
{
    for (int p = 0; p < size(); ++p)
        if (FKeys[std::size_t(p)].id == id)
            return p;
    return -1;
}

int RecordList::insert(std::int64_t id, const std::string &lp)
{
    // An inserted record always gets a non-NULL lp, so it sorts after every NULL key.
    Key k{false, lp, id};
    const int p = place(k);
    FKeys.insert(FKeys.begin() + p, k);
    FById[id] = std::move(k);
    return p;
}

std::pair<int, int> RecordList::update(std::int64_t id, const std::string &lp)
{
    // Remove comes before insert, so the position after is counted in the list without the record.
    const int from = remove(id);
    if (from < 0)
        return {-1, -1};
    return {from, insert(id, lp)};
}

int RecordList::remove(std::int64_t id)
{
    const int p = positionOf(id);
    if (p < 0)
        return -1;
    FKeys.erase(FKeys.begin() + p);
    FById.erase(id);
    return p;
}

} // namespace editor

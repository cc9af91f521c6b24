#pragma once
// The order of the record list as the list query gives it (lp in byte order, NULL
// first, equal lp by ID), kept up to date by each edit instead of read again: an add,
// a save or a delete finds its place by binary search.
#include "LessonRead.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace editor {

class RecordList {
public:
    // The order of a full read. A list that names a record twice (a lesson with more
    // than one identity row) cannot follow edits: exact() is then false.
    void reset(const lesson::ListRows &rows);
    void clear();

    int size() const { return int(FKeys.size()); }
    bool exact() const { return FExact; }
    // Position of the record (0-based), or -1 when it is not listed.
    int positionOf(std::int64_t id) const;
    std::int64_t idAt(int position) const { return FKeys[std::size_t(position)].id; }
    const std::string &lpAt(int position) const { return FKeys[std::size_t(position)].lp; }
    // The first position of the record by a walk through the list (a record listed
    // twice), or -1.
    int firstPositionOf(std::int64_t id) const;

    // A new record: its position.
    int insert(std::int64_t id, const std::string &lp);
    // A record's new lp: its position before and after (-1, -1 when not listed).
    std::pair<int, int> update(std::int64_t id, const std::string &lp);
    // A record gone: its former position, or -1 when it was not listed.
    int remove(std::int64_t id);

private:
    struct Key {
        bool null = false;
        std::string lp;
        std::int64_t id = 0;
    };
    static bool before(const Key &a, const Key &b);
    int place(const Key &k) const;

    std::vector<Key> FKeys;
    std::unordered_map<std::int64_t, Key> FById;
    bool FExact = true;
};

} // namespace editor

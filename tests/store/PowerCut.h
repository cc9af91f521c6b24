#pragma once
// A power cut for SQLite, in the tests' own hands: an SQLite VFS in front of the
// system's one that passes every call through but keeps, beside the live files, what a
// disk would still hold after the power went: a file's content only as of its last sync,
// a created or deleted file only once its folder was synced (as the system VFS does for
// a new journal at its first sync, and for a deletion asked to sync its folder).
//
// Every call that changes a file (write, truncate, sync, delete) is a write point,
// counted from 0. cutAt(k) takes the disk's picture just before write point k runs;
// the work goes on live, and image() gives what the disk held at the cut.
#include <map>
#include <string>
#include <vector>

namespace powercut {

enum class Point { Write, Truncate, Sync, Delete };

class PowerCut {
public:
    PowerCut();    // connections opened from now on go through it
    ~PowerCut();   // close those connections first
    PowerCut(const PowerCut &) = delete;
    PowerCut &operator=(const PowerCut &) = delete;

    void cutAt(int point);   // -1: never
    void cutNow();           // the picture as it stands now
    bool cut() const;
    const std::vector<Point> &points() const;   // every write point seen, in order

    // File name (without folder) -> bytes, of every file the disk held at the cut (or
    // now, without one) among those the VFS has seen.
    std::map<std::string, std::string> image() const;
    // Writes image() into folder.
    void writeImage(const std::string &folder) const;
};

const char *nameOf(Point p);

} // namespace powercut

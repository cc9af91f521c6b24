#pragma once
// A disk that fills up on request, for tests that cannot mount a small file system:
// an SQLite VFS in front of the system's one that fails the chosen calls the way a full
// disk does there (a write gives SQLITE_FULL, as ENOSPC does; a sync SQLITE_IOERR_FSYNC).

namespace diskfaults {

enum class Fault {
    None,
    JournalWrite,    // writes to a rollback journal
    DatabaseWrite,   // writes to a lesson file itself
    Sync,            // syncs of either
    AnyWrite,        // writes and syncs of any file
};

// While it lives, connections opened from then on go through it; it passes every call
// through until told to fail. Close those connections before it ends.
class FaultyDisk {
public:
    FaultyDisk();
    ~FaultyDisk();
    FaultyDisk(const FaultyDisk &) = delete;
    FaultyDisk &operator=(const FaultyDisk &) = delete;

    void fail(Fault f);      // every matching call from now on, until fail(Fault::None)
    // The first `passing` matching calls go through, every later one fails: the disk
    // fills up at that point of a command.
    void failAfter(Fault f, int passing);
    int failures() const;    // calls failed since the last fail()
    // Lessons opened from now on are on read-only media, as the system opens a file it
    // may not write: read-only, whatever the connection asked for.
    void readOnly(bool on);
};

const char *nameOf(Fault f);

} // namespace diskfaults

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
    int failures() const;    // calls failed since the last fail()
};

const char *nameOf(Fault f);

} // namespace diskfaults

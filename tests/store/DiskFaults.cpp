/*
 * Puts an SQLite VFS in front of the system's default one, so that a test can make writes or syncs
 * fail the way a full disk does. The constructor copies the system VFS, swaps in its own open and
 * registers the copy as the default, so connections opened later go through it. Each file it opens
 * gets the system VFS's file placed right behind a small header, and every call is forwarded to
 * that file. Only writes and syncs first ask failing(), which reads the fault that fail() or
 * failAfter() put in globals shared by all files. Because the state is global, only one FaultyDisk
 * may live at a time.
 */
#include "DiskFaults.h"

#include <sqlite3.h>

#include <stdexcept>

namespace diskfaults {

namespace {

// The system VFS captured by the constructor; it is non-null exactly while a FaultyDisk lives,
// which is how a second one is refused.
sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_vfs;
Fault g_fault = Fault::None;
int g_failures = 0;
bool g_readOnly = false;
// How many matching calls may still go through before they start to fail; failing() counts it
// down.
int g_passing = 0;

// SQLite allocates szOsFile bytes per file and hands over a pointer to them; base must come first
// so that the pointer can be cast to File.
struct File {
    sqlite3_file base;
    sqlite3_file *real;   // the system VFS's file, right behind this struct
    bool journal;
};

sqlite3_file *realOf(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f)->real;
}

// Worked through: after failAfter(Sync, 2) the first two syncs return false (g_passing goes 2, 1,
// 0), the third returns true and failures() becomes 1. Callers pass only a specific fault, so
// AnyWrite matches every one of them, and None matches nothing.
bool failing(Fault f)
{
    if (g_fault != f && g_fault != Fault::AnyWrite)
        return false;
    if (g_passing > 0) {
        --g_passing;
        return false;
    }
    ++g_failures;
    return true;
}

int xClose(sqlite3_file *f)
{
    return realOf(f)->pMethods->xClose(realOf(f));
}
int xRead(sqlite3_file *f, void *p, int n, sqlite3_int64 off)
{
    return realOf(f)->pMethods->xRead(realOf(f), p, n, off);
}
int xWrite(sqlite3_file *f, const void *p, int n, sqlite3_int64 off)
{
    // The journal flag comes from the open flags, so a write to any other file, such as a database
    // or a temporary file, counts as DatabaseWrite.
    if (failing(reinterpret_cast<File *>(f)->journal ? Fault::JournalWrite : Fault::DatabaseWrite))
        return SQLITE_FULL;
    return realOf(f)->pMethods->xWrite(realOf(f), p, n, off);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int xSync(sqlite3_file *f, int flags)
{
    if (failing(Fault::Sync))
        return SQLITE_IOERR_FSYNC;
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int xLock(sqlite3_file *f, int l)
{
    return realOf(f)->pMethods->xLock(realOf(f), l);
}
int xUnlock(sqlite3_file *f, int l)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), l);
}
int xCheckReservedLock(sqlite3_file *f, int *out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int xFileControl(sqlite3_file *f, int op, void *arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int xSectorSize(sqlite3_file *f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int xDeviceCharacteristics(sqlite3_file *f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int xShmMap(sqlite3_file *f, int page, int size, int extend, void volatile **p)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, p);
}
int xShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file *f)
{
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int xShmUnmap(sqlite3_file *f, int del)
{
    return realOf(f)->pMethods->xShmUnmap(realOf(f), del);
}
int xFetch(sqlite3_file *f, sqlite3_int64 off, int n, void **p)
{
    return realOf(f)->pMethods->xFetch(realOf(f), off, n, p);
}
int xUnfetch(sqlite3_file *f, sqlite3_int64 off, void *p)
{
    return realOf(f)->pMethods->xUnfetch(realOf(f), off, p);
}

// Version 3 makes SQLite use the shared-memory and fetch entries as well; every entry forwards to
// the real file, apart from the checks in write and sync.
const sqlite3_io_methods kMethods = {
    3,           xClose,      xRead,    xWrite,        xTruncate,
    xSync,       xFileSize,   xLock,    xUnlock,       xCheckReservedLock,
    xFileControl, xSectorSize, xDeviceCharacteristics,
    xShmMap,     xShmLock,    xShmBarrier, xShmUnmap,  xFetch,
    xUnfetch,
};

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *file = reinterpret_cast<File *>(f);
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file *>(file + 1);
    file->journal = (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0;
    // Only the main database is forced read-only: READWRITE and CREATE are cleared and READONLY is
    // set, while journals keep the flags they asked for.
    if (g_readOnly && (flags & SQLITE_OPEN_MAIN_DB))
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    // If the real open left no methods, none are set here either, so SQLite will not call xClose
    // on a file that was never opened.
    if (file->real->pMethods)
        file->base.pMethods = &kMethods;   // also after a failed open: SQLite closes it
    return rc;
}

} // namespace

FaultyDisk::FaultyDisk()
{
    if (g_real)
        throw std::logic_error("one faulty disk at a time");
    g_real = sqlite3_vfs_find(nullptr);
    // Everything but the open is the system VFS's own; none of those look at the VFS
    // object beyond the fields copied with it.
    g_vfs = *g_real;
    g_vfs.zName = "faultydisk";
    // Each file's slot must hold the header and, right behind it, the system VFS's own file.
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
    g_vfs.pNext = nullptr;
    g_vfs.xOpen = xOpen;
    g_fault = Fault::None;
    g_failures = 0;
    g_readOnly = false;
    // Registered as the default (second argument 1), so any connection that names no VFS uses this
    // one.
    sqlite3_vfs_register(&g_vfs, 1);
}

FaultyDisk::~FaultyDisk()
{
    // The system VFS is made the default again before this one is removed, so there is never a
    // moment without a default.
    sqlite3_vfs_register(g_real, 1);
    sqlite3_vfs_unregister(&g_vfs);
    g_real = nullptr;
    g_fault = Fault::None;
}

void FaultyDisk::fail(Fault f)
{
    failAfter(f, 0);
}

void FaultyDisk::failAfter(Fault f, int passing)
{
    g_fault = f;
    g_passing = passing;
    // Resetting the count here means failures() only covers calls made since the fault was last
    // chosen.
    g_failures = 0;
}

void FaultyDisk::readOnly(bool on)
{
    g_readOnly = on;
}

int FaultyDisk::failures() const
{
    return g_failures;
}

const char *nameOf(Fault f)
{
    switch (f) {
    case Fault::None: return "none";
    case Fault::JournalWrite: return "journal write";
    case Fault::DatabaseWrite: return "lesson write";
    case Fault::Sync: return "sync";
    case Fault::AnyWrite: return "any write";
    }
    return "?";
}

} // namespace diskfaults

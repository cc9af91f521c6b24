/*
 * Gives tests a power cut for SQLite: a VFS in front of the system's default one that forwards
 * reads, locks and the other calls, while keeping in g_disk a model of what the disk would still
 * hold. A file's content enters the model only when it is synced, and a file's existence changes
 * only when its folder is synced. Every write, truncate, sync and delete first goes through
 * point(), which numbers it and, at the chosen number, copies the model into g_atCut before that
 * call runs. image() then returns that copy, or the current model if no cut was taken. All state
 * is global, so only one PowerCut may live at a time.
 */
#include "PowerCut.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace powercut {

namespace {

// What the disk holds of one file: whether its folder entry is on disk, and the content
// as of the last sync.
struct Durable {
    bool exists = false;
    std::string content;
};

sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_vfs;
// Keys are absolute, normalised paths, so one file reached through different spellings has one
// entry; only files this VFS has opened appear here.
std::map<std::string, Durable> g_disk;   // by full path
// Empty until a cut is taken; once it is set, neither point() nor cutNow() replaces it, so the
// first cut is the one that holds.
std::optional<std::map<std::string, Durable>> g_atCut;
std::vector<Point> g_points;
// The index of the write point to cut before; -1 matches no index, so no cut is ever taken.
int g_cutAt = -1;

struct File {
    sqlite3_file base;
    sqlite3_file *real;
    // Null for a file opened without a name or whose open failed; sync then only records the
    // point.
    std::string *path;       // owned; freed at close
    bool syncFolderOnSync;   // a new journal: the system VFS syncs its folder at the first sync
};

sqlite3_file *realOf(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f)->real;
}

std::string readWhole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same normalised paths that xOpen stores, so syncFolder can compare folders as strings.
std::string folderOf(const std::string &path)
{
    return std::filesystem::path(path).parent_path().string();
}

// Every entry of the folder becomes what the live folder says.
void syncFolder(const std::string &folder)
{
    // Only files already in the model are updated; other files in the live folder are not added.
    for (auto &[path, d] : g_disk) {
        if (folderOf(path) != folder)
            continue;
        d.exists = std::filesystem::exists(path);
        if (!d.exists)
            d.content.clear();
    }
}

// Worked through: with cutAt(2), the first two points get indices 0 and 1; at the third call the
// size is 2, so the model is copied before index 2 is pushed and before the caller runs the real
// operation.
void point(Point p)
{
    if (int(g_points.size()) == g_cutAt && !g_atCut)
        g_atCut = g_disk;
    g_points.push_back(p);
}

int xClose(sqlite3_file *f)
{
    auto *file = reinterpret_cast<File *>(f);
    const int rc = realOf(f)->pMethods->xClose(realOf(f));
    // The path is freed only after the real close, and it is set to null so that nothing can use
    // it again.
    delete file->path;
    file->path = nullptr;
    return rc;
}
int xRead(sqlite3_file *f, void *p, int n, sqlite3_int64 off)
{
    return realOf(f)->pMethods->xRead(realOf(f), p, n, off);
}
int xWrite(sqlite3_file *f, const void *p, int n, sqlite3_int64 off)
{
    point(Point::Write);
    return realOf(f)->pMethods->xWrite(realOf(f), p, n, off);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    point(Point::Truncate);
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int xSync(sqlite3_file *f, int flags)
{
    point(Point::Sync);
    (void)flags;
    // The disk is the one kept here: the system's own sync would only cost time.
    auto *file = reinterpret_cast<File *>(f);
    const int rc = SQLITE_OK;
    // The model takes the whole live file as its durable content, whatever range of it the sync
    // concerned.
    if (file->path) {
        Durable &d = g_disk[*file->path];
        d.content = readWhole(*file->path);
        // The flag is cleared first, so only a new journal's first sync also makes the entries of
        // its folder durable.
        if (file->syncFolderOnSync) {
            file->syncFolderOnSync = false;
            syncFolder(folderOf(*file->path));
        }
    }
    return rc;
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
    *p = nullptr;   // no memory mapping: every change goes through xWrite
    (void)off;
    (void)n;
    return SQLITE_OK;
}
int xUnfetch(sqlite3_file *f, sqlite3_int64 off, void *p)
{
    return realOf(f)->pMethods->xUnfetch(realOf(f), off, p);
}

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
    file->path = nullptr;
    file->syncFolderOnSync = false;
    std::optional<std::string> path;
    bool existed = false;
    if (name) {
        // The existence check comes before the real open, because that open may create the file.
        path = std::filesystem::absolute(name).lexically_normal().string();
        existed = std::filesystem::exists(*path);
    }
    const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    if (!file->real->pMethods)
        return rc;
    file->base.pMethods = &kMethods;   // also after a failed open: SQLite closes it
    if (rc == SQLITE_OK && path) {
        file->path = new std::string(*path);
        // A later open of a file already in the model leaves its durable state as it is.
        if (!g_disk.count(*path)) {
            // A file that was there before the VFS saw it is taken as on the disk.
            Durable d;
            d.exists = existed;
            if (existed)
                d.content = readWhole(*path);
            g_disk[*path] = d;
        }
        // Only a main journal that did not exist before this open has its folder synced at its
        // first sync.
        file->syncFolderOnSync = !existed && (flags & SQLITE_OPEN_MAIN_JOURNAL);
    }
    return rc;
}

int xDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    // The point is taken before the real delete, so a cut at it keeps the file.
    point(Point::Delete);
    // The system VFS syncs the folder itself when asked; that sync is what makes the
    // deletion last.
    const int rc = g_real->xDelete(g_real, name, syncDir);
    // A delete without a folder sync leaves the model saying the file still exists, with its last
    // synced content.
    if (rc == SQLITE_OK && syncDir)
        syncFolder(folderOf(std::filesystem::absolute(name).lexically_normal().string()));
    return rc;
}

} // namespace

PowerCut::PowerCut()
{
    if (g_real)
        throw std::logic_error("one power cut at a time");
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs = *g_real;
    g_vfs.zName = "powercut";
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
    g_vfs.pNext = nullptr;
    g_vfs.xOpen = xOpen;
    g_vfs.xDelete = xDelete;
    // Every run starts with an empty model, no cut and no points.
    g_disk.clear();
    g_atCut.reset();
    g_points.clear();
    g_cutAt = -1;
    sqlite3_vfs_register(&g_vfs, 1);
}

PowerCut::~PowerCut()
{
    sqlite3_vfs_register(g_real, 1);
    sqlite3_vfs_unregister(&g_vfs);
    g_real = nullptr;
}

void PowerCut::cutAt(int p)
{
    g_cutAt = p;
}

void PowerCut::cutNow()
{
    if (!g_atCut)
        g_atCut = g_disk;
}

bool PowerCut::cut() const
{
    return bool(g_atCut);
}

const std::vector<Point> &PowerCut::points() const
{
    return g_points;
}

std::map<std::string, std::string> PowerCut::image() const
{
    std::map<std::string, std::string> out;
    // Files whose folder entry is not durable are left out; the key is the bare file name.
    for (const auto &[path, d] : g_atCut ? *g_atCut : g_disk)
        if (d.exists)
            out[std::filesystem::path(path).filename().string()] = d.content;
    return out;
}

void PowerCut::writeImage(const std::string &folder) const
{
    // Only files in the image are written; files already in the folder with other names are kept.
    for (const auto &[name, bytes] : image())
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

const char *nameOf(Point p)
{
    switch (p) {
    case Point::Write: return "write";
    case Point::Truncate: return "truncate";
    case Point::Sync: return "sync";
    case Point::Delete: return "delete";
    }
    return "?";
}

} // namespace powercut

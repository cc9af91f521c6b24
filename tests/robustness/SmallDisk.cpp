/*
 * Builds a size-limited tmpfs on a fresh temporary folder. The constructor makes the folder,
 * enters a private mount namespace once per process, falling back to a user namespace that maps
 * the caller's own uid and gid, and mounts tmpfs there; each failure stops it with the reason in
 * FWhy. fill writes zero blocks into one filler file until free space reaches the limit, unfill
 * deletes that file, and bindOver places one file over another. The destructor detaches the mount
 * and removes the folder.
 */
#include "SmallDisk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace robust {

namespace {

bool writeProc(const char *file, const std::string &text)
{
    std::ofstream out(file);
    out << text;
    out.flush();
    // The stream's state covers a failed open, write or flush alike.
    return bool(out);
}

// Mounts made from now on are seen by this process only. Entered once per process.
bool privateMounts(std::string &why)
{
    // Static, so a refusal is remembered and later calls report it without trying again.
    static int state = 0;   // 0 not tried, 1 entered, -1 refused
    static std::string refused;
    if (state == 0) {
        // Read before unshare, because inside a fresh user namespace the ids are unmapped until
        // the maps are written.
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWNS) != 0) {
            refused = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
            // Without the right to mount, a user namespace of our own may still give it.
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
                writeProc("/proc/self/setgroups", "deny") &&
                writeProc("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") &&
                writeProc("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
                refused.clear();
            else if (refused.find("user") == std::string::npos)
                refused += std::string("; user namespace: ") + std::strerror(errno);
        }
        // Marks every mount under / private, so the tmpfs mounted later does not propagate out of
        // this namespace.
        if (refused.empty() && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            refused = std::string("making mounts private: ") + std::strerror(errno);
        state = refused.empty() ? 1 : -1;
    }
    why = refused;
    return state == 1;
}

} // namespace

SmallDisk::SmallDisk(std::int64_t bytes)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "smalldiskXXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        FWhy = std::string("mkdtemp: ") + std::strerror(errno);
        return;
    }
    FFolder = tmpl;
    if (!privateMounts(FWhy))
        return;
    // For example, 1048576 bytes gives a 1 MB disk whose root only its owner can enter.
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", FFolder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        FWhy = std::string("mount tmpfs: ") + std::strerror(errno);
        return;
    }
    FMounted = true;
}

SmallDisk::~SmallDisk()
{
    if (FMounted)
        ::umount2(FFolder.c_str(), MNT_DETACH);
    if (!FFolder.empty())
        ::rmdir(FFolder.c_str());
}

std::int64_t SmallDisk::freeBytes() const
{
    struct statvfs st {};
    if (::statvfs(FFolder.c_str(), &st) != 0)
        return -1;
    // For example, 256 free blocks of 4096 bytes give 1048576; -1 on failure also ends fill's
    // loop.
    return std::int64_t(st.f_bavail) * std::int64_t(st.f_frsize);
}

void SmallDisk::fill(std::int64_t leave)
{
    const std::string filler = FFolder + "/FILLER";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    static const char block[4096] = {};
    while (freeBytes() > leave) {
        const std::int64_t want = freeBytes() - leave;
        // At most one block, less near the limit: 1000 bytes above leave gives n = 1000.
        const size_t n = size_t(want < std::int64_t(sizeof block) ? want : std::int64_t(sizeof block));
        // A write that fails or writes nothing, as on a full disk, stops the loop.
        if (::write(fd, block, n) <= 0)
            break;
    }
    ::fsync(fd);
    ::close(fd);
}

void SmallDisk::unfill()
{
    ::unlink((FFolder + "/FILLER").c_str());
}

bool SmallDisk::bindOver(const std::string &source, const std::string &target)
{
    return ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

void SmallDisk::unbind(const std::string &target)
{
    ::umount2(target.c_str(), MNT_DETACH);
}

} // namespace robust

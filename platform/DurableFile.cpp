/*
 * Writes, copies and renames files so the result survives a crash. New contents go to a temporary
 * file beside the target and are fsynced. That file is renamed over the target, and the folder is
 * fsynced so the rename lasts. Each successful sync, rename and lesson commit is reported to one
 * process-wide observer under a mutex, so tests can check the order of steps. Failures return
 * false with errno kept from the failing call; copy and rename can also fill a DurableError naming
 * the step and the paths.
 */
#include "DurableFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <mutex>
#include <vector>

namespace platform {

namespace {

std::mutex g_observerMutex;
FileEventObserver g_observer;

void tell(FileEvent::Kind kind, const std::string &path, const std::string &to = {})
{
    // The observer runs with the mutex held, so it must not call setFileEventObserver, which would
    // block on the same mutex.
    std::lock_guard<std::mutex> lock(g_observerMutex);
    if (g_observer)
        g_observer(FileEvent{kind, path, to});
}

bool syncPath(const std::string &path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const int rc = ::fsync(fd);
    // errno from fsync is kept across close, so the caller sees why the sync failed.
    const int err = errno;
    ::close(fd);
    errno = err;
    return rc == 0;
}

bool writeAll(int fd, const char *data, std::size_t size)
{
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; an
    // interrupted call is retried.
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

} // namespace

void setFileEventObserver(FileEventObserver observer)
{
    std::lock_guard<std::mutex> lock(g_observerMutex);
    g_observer = std::move(observer);
}

void tellCommitted(const std::string &lesson)
{
    tell(FileEvent::Kind::Commit, lesson);
}

bool syncFile(const std::string &path)
{
    if (!syncPath(path, O_RDONLY))
        return false;
    tell(FileEvent::Kind::SyncFile, path);
    return true;
}

bool syncFolder(const std::string &folder)
{
    if (!syncPath(folder, O_RDONLY | O_DIRECTORY))
        return false;
    tell(FileEvent::Kind::SyncFolder, folder);
    return true;
}

std::string folderOf(const std::string &path)
{
    // "a/b.db" gives "a", "b.db" gives "." and "/b.db" gives "/".
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool renameNoReplace(const std::string &from, const std::string &to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        // Any other error, such as EEXIST for a target that exists, fails at once.
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without the flag: the check and the rename are two steps there.
        struct stat st {};
        // lstat is used, so even a dangling symbolic link at the target counts as existing.
        if (::lstat(to.c_str(), &st) == 0) {
            errno = EEXIST;
            return false;
        }
        if (::rename(from.c_str(), to.c_str()) != 0)
            return false;
    }
    tell(FileEvent::Kind::Rename, from, to);
    return true;
}

bool renameReplace(const std::string &from, const std::string &to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return false;
    tell(FileEvent::Kind::Rename, from, to);
    return true;
}

std::string temporaryNameBeside(const std::string &path, const char *tag)
{
    // The form the programs' leftover sweep knows (".<name>.<pid>-XXXXXX.czesc"), so
    // a file a power cut or a kill left behind is removed by the next run.
    static std::atomic<unsigned> counter{0};
    const std::string folder = folderOf(path);
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string prefix = slash == std::string::npos ? std::string() : folder + "/";
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string unique(6, '0');
    // Path "/a/lekcja.db", tag "kopia", pid 1234 and counter 37 give
    // "/a/.lekcja.db.1234-k00011.czesc". The first character is the tag's first if it is
    // alphanumeric, else 'x'; the other five are the counter in base 36.
    unique[0] = tag && std::isalnum(static_cast<unsigned char>(tag[0])) ? tag[0] : 'x';
    for (unsigned n = counter++, i = 5; i > 0; --i, n /= 36)
        unique[i] = digits[n % 36];
    return prefix + "." + name + "." + std::to_string(::getpid()) + "-" + unique + ".czesc";
}

namespace {

// A new temporary file beside path, open for writing; -1 (errno set) when none could be made.
int createBeside(const std::string &path, const char *tag, mode_t mode, std::string &temp)
{
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = temporaryNameBeside(path, tag);
        // O_EXCL never opens an existing file, so a name in use is skipped and another is tried,
        // up to 100 times; any error other than EEXIST stops at once.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            return -1;
    }
    return fd;
}

bool failed(DurableError *error, DurableError::Step step, const std::string &path, const std::string &to = {})
{
    // Always returns false and restores errno after filling *error, so it can end a return or set
    // ok while callers still read errno.
    const int err = errno;
    if (error)
        *error = DurableError{step, err, path, to};
    errno = err;
    return false;
}

// Reads all of in into out; false with the failing step in *error.
bool pour(int in, int out, const std::string &from, const std::string &to, DurableError *error)
{
    // Copies in 1 MiB pieces; a read of 0 is end of file.
    std::vector<char> chunk(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(error, DurableError::Step::Read, from);
        if (n == 0)
            return true;
        if (!writeAll(out, chunk.data(), std::size_t(n)))
            return failed(error, DurableError::Step::Write, to);
    }
}

} // namespace

bool copyFileDurably(const std::string &from, const std::string &to, DurableError *error)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failed(error, DurableError::Step::Read, from);
    std::string temp;
    // The temporary is made beside the destination, so the final rename stays within one folder.
    const int out = createBeside(to, "kopia", 0666, temp);
    if (out < 0) {
        failed(error, DurableError::Step::Write, to);
        ::close(in);
        return false;
    }
    bool ok = pour(in, out, from, to, error);
    ::close(in);
    // The data is synced before the rename, so the destination name never points at contents not
    // yet on disk.
    if (ok && ::fsync(out) != 0)
        ok = failed(error, DurableError::Step::Write, to);
    if (::close(out) != 0 && ok)
        ok = failed(error, DurableError::Step::Write, to);
    if (ok) {
        tell(FileEvent::Kind::SyncFile, temp);
        if (!renameReplace(temp, to))
            ok = failed(error, DurableError::Step::Rename, temp, to);
    }
    // On any failure the temporary is removed, and the errno of the failing step is kept.
    if (!ok) {
        const int err = errno;
        ::unlink(temp.c_str());
        errno = err;
        return false;
    }
    const std::string folder = folderOf(to);
    // The destination is already replaced when the folder sync runs; a failed sync still returns
    // false.
    return syncFolder(folder) || failed(error, DurableError::Step::SyncFolder, folder);
}

bool renameDurably(const std::string &from, const std::string &to, DurableError *error)
{
    // The source's contents are synced first, so the new name never points at unsynced data.
    if (!syncFile(from))
        return failed(error, DurableError::Step::SyncFile, from);
    if (!renameReplace(from, to))
        return failed(error, DurableError::Step::Rename, from, to);
    const std::string folder = folderOf(to);
    return syncFolder(folder) || failed(error, DurableError::Step::SyncFolder, folder);
}

bool sameBytes(const std::string &a, const std::string &b)
{
    const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
    const int fb = fa < 0 ? -1 : ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat sa {}, sb {};
    // A missing file or a different size gives false before any byte is read; two empty files
    // count as the same.
    bool same = fb >= 0 && ::fstat(fa, &sa) == 0 && ::fstat(fb, &sb) == 0 && sa.st_size == sb.st_size;
    std::vector<char> x(1 << 16), y(1 << 16);
    while (same) {
        const ssize_t n = ::read(fa, x.data(), x.size());
        if (n <= 0) {
            same = n == 0;
            break;
        }
        // A regular file gives what it has in one read; anything short is not the same.
        same = ::read(fb, y.data(), std::size_t(n)) == n && std::equal(x.begin(), x.begin() + n, y.begin());
    }
    if (fa >= 0)
        ::close(fa);
    if (fb >= 0)
        ::close(fb);
    return same;
}

bool writeFileDurably(const std::string &path, const std::string &bytes)
{
    // The new file keeps the old one's permissions; a new one gets the usual ones.
    mode_t mode = 0666;
    struct stat st {};
    // The permission bits, setuid, setgid and sticky included, come from the existing file; a new
    // file asks for 0666, which the umask narrows.
    if (::stat(path.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    std::string temp;
    const int fd = createBeside(path, "zapis", mode, temp);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // err keeps the errno of the first failing step (write, fsync, close or rename), so the unlink
    // below cannot overwrite it.
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) {
        tell(FileEvent::Kind::SyncFile, temp);
        ok = renameReplace(temp, path);
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = err;
        return false;
    }
    // The content is in place; a folder that cannot be synced is reported all the same,
    // since the rename may not last.
    return syncFolder(folderOf(path));
}

} // namespace platform

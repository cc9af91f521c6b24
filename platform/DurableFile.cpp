#include "DurableFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <mutex>

namespace platform {

namespace {

std::mutex g_observerMutex;
FileEventObserver g_observer;

void tell(FileEvent::Kind kind, const std::string &path, const std::string &to = {})
{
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
    const int err = errno;
    ::close(fd);
    errno = err;
    return rc == 0;
}

bool writeAll(int fd, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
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
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without the flag: the check and the rename are two steps there.
        struct stat st {};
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
    unique[0] = tag && std::isalnum(static_cast<unsigned char>(tag[0])) ? tag[0] : 'x';
    for (unsigned n = counter++, i = 5; i > 0; --i, n /= 36)
        unique[i] = digits[n % 36];
    return prefix + "." + name + "." + std::to_string(::getpid()) + "-" + unique + ".czesc";
}

bool writeFileDurably(const std::string &path, const std::string &bytes)
{
    // The new file keeps the old one's permissions; a new one gets the usual ones.
    mode_t mode = 0666;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = temporaryNameBeside(path, "zapis");
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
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

// Preloaded (LD_PRELOAD) into a real process by the durability tests: writes every call
// that decides whether a file survives a power cut to the file named by
// ORLIK_SYNC_LOG, one line each, tab-separated:
//   create PATH | write PATH | sync PATH | rename FROM TO | link FROM TO | mkdir PATH |
//   remove PATH
// A file opened with no name (O_TMPFILE) is told as its descriptor shows it, until a link
// names it.
// Paths are absolute with links resolved, so they compare with the test's own. Only
// regular files and folders are told; pipes and terminals are not the test's business.
// The process's own observers are bypassed on purpose: this sees what the kernel was asked.
// Its wrappers would stand in the way of the definitions below.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;
int g_log = -2;           // -2: not opened yet, -1: no log asked for
std::string g_last;       // the previous line, so a run of writes is told once
thread_local bool t_inside = false;

template <typename F>
F real(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Raw system calls for the log itself, so it never records its own writes.
int logFd()
{
    if (g_log == -2) {
        const char *name = ::getenv("ORLIK_SYNC_LOG");
        g_log = name && *name ? int(::syscall(SYS_openat, AT_FDCWD, name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)) : -1;
    }
    return g_log;
}

void emit(const char *kind, const std::string &path, const std::string &to = std::string())
{
    if (path.empty())
        return;
    std::string line = std::string(kind) + '\t' + path;
    if (!to.empty())
        line += '\t' + to;
    line += '\n';
    std::lock_guard<std::mutex> lock(g_mutex);
    const int fd = logFd();
    if (fd < 0 || line == g_last)
        return;
    g_last = line;
    for (std::size_t done = 0; done < line.size();) {
        const long n = ::syscall(SYS_write, fd, line.data() + done, line.size() - done);
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
}

bool isLog(int fd)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return fd >= 0 && fd == g_log;
}

// The file behind a descriptor; empty for anything but a regular file or a folder.
std::string pathOfFd(int fd)
{
    struct stat st {};
    if (fd < 0 || isLog(fd) || ::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return {};
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return {};
    return std::string(target, std::size_t(n));
}

// A name as given to a call, made absolute with its folder's links resolved; the name
// itself may not exist (yet or any more).
std::string pathAt(int dirfd, const char *name)
{
    if (!name || !*name)
        return {};
    std::string full(name);
    if (full[0] != '/') {
        std::string base;
        if (dirfd == AT_FDCWD) {
            char cwd[PATH_MAX];
            if (!::getcwd(cwd, sizeof cwd))
                return {};
            base = cwd;
        } else {
            char link[64], target[PATH_MAX];
            snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
            const ssize_t n = ::readlink(link, target, sizeof target - 1);
            if (n <= 0)
                return {};
            base.assign(target, std::size_t(n));
        }
        full = base + '/' + full;
    }
    while (full.size() > 1 && full.back() == '/')
        full.pop_back();
    const auto slash = full.find_last_of('/');
    const std::string folder = slash == 0 ? std::string("/") : full.substr(0, slash);
    char resolved[PATH_MAX];
    if (!::realpath(folder.c_str(), resolved))
        return full;
    const std::string leaf = full.substr(slash + 1);
    return std::string(resolved) == "/" ? "/" + leaf : std::string(resolved) + '/' + leaf;
}

// Guards against a hook seeing the calls the recorder makes itself.
struct Inside {
    bool outer;
    Inside() : outer(!t_inside) { t_inside = true; }
    ~Inside()
    {
        if (outer)
            t_inside = false;
    }
};

bool exists(int dirfd, const char *name)
{
    struct stat st {};
    return ::fstatat(dirfd, name, &st, 0) == 0;
}

int opened(int flags, bool existed, int fd)
{
    if (fd >= 0 && (flags & O_CREAT) && !existed) {
        Inside in;
        if (in.outer)
            emit("create", pathOfFd(fd));
    }
    return fd;
}

void wrote(int fd)
{
    Inside in;
    if (in.outer)
        emit("write", pathOfFd(fd));
}

void synced(int fd)
{
    Inside in;
    if (in.outer)
        emit("sync", pathOfFd(fd));
}

void renamed(int fromDir, const char *from, int toDir, const char *to)
{
    Inside in;
    if (in.outer)
        emit("rename", pathAt(fromDir, from), pathAt(toDir, to));
}

// The file a link is made from: a descriptor's own (an unnamed file), or a name.
std::string linkSource(int dirfd, const char *from, int flags)
{
    if ((flags & AT_EMPTY_PATH) && (!from || !*from))
        return pathOfFd(dirfd);
    if (from && std::strncmp(from, "/proc/self/fd/", 14) == 0)
        return pathOfFd(std::atoi(from + 14));
    return pathAt(dirfd, from);
}

mode_t modeOf(int flags, va_list ap)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(ap, int)) : 0;
}

} // namespace

extern "C" {

#define ORLIK_OPEN(name)                                                                     \
    int name(const char *path, int flags, ...)                                               \
    {                                                                                        \
        va_list ap;                                                                          \
        va_start(ap, flags);                                                                 \
        const mode_t mode = modeOf(flags, ap);                                               \
        va_end(ap);                                                                          \
        static auto next = real<int (*)(const char *, int, ...)>(#name);                     \
        const bool existed = !(flags & O_CREAT) || t_inside || exists(AT_FDCWD, path);       \
        return opened(flags, existed, next(path, flags, mode));                              \
    }
ORLIK_OPEN(open)
ORLIK_OPEN(open64)

#define ORLIK_OPENAT(name)                                                                   \
    int name(int dirfd, const char *path, int flags, ...)                                    \
    {                                                                                        \
        va_list ap;                                                                          \
        va_start(ap, flags);                                                                 \
        const mode_t mode = modeOf(flags, ap);                                               \
        va_end(ap);                                                                          \
        static auto next = real<int (*)(int, const char *, int, ...)>(#name);                \
        const bool existed = !(flags & O_CREAT) || t_inside || exists(dirfd, path);          \
        return opened(flags, existed, next(dirfd, path, flags, mode));                       \
    }
ORLIK_OPENAT(openat)
ORLIK_OPENAT(openat64)

// The checked forms a fortified build calls; they never take O_CREAT.
int __open_2(const char *path, int flags)
{
    return open(path, flags);
}
int __open64_2(const char *path, int flags)
{
    return open64(path, flags);
}
int __openat_2(int dirfd, const char *path, int flags)
{
    return openat(dirfd, path, flags);
}
int __openat64_2(int dirfd, const char *path, int flags)
{
    return openat64(dirfd, path, flags);
}

int creat(const char *path, mode_t mode)
{
    return open(path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}
int creat64(const char *path, mode_t mode)
{
    return open64(path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

ssize_t write(int fd, const void *buf, size_t n)
{
    static auto next = real<ssize_t (*)(int, const void *, size_t)>("write");
    const ssize_t r = next(fd, buf, n);
    if (r > 0)
        wrote(fd);
    return r;
}
ssize_t pwrite(int fd, const void *buf, size_t n, off_t at)
{
    static auto next = real<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    const ssize_t r = next(fd, buf, n, at);
    if (r > 0)
        wrote(fd);
    return r;
}
ssize_t pwrite64(int fd, const void *buf, size_t n, off64_t at)
{
    static auto next = real<ssize_t (*)(int, const void *, size_t, off64_t)>("pwrite64");
    const ssize_t r = next(fd, buf, n, at);
    if (r > 0)
        wrote(fd);
    return r;
}
ssize_t writev(int fd, const struct iovec *v, int count)
{
    static auto next = real<ssize_t (*)(int, const struct iovec *, int)>("writev");
    const ssize_t r = next(fd, v, count);
    if (r > 0)
        wrote(fd);
    return r;
}
ssize_t pwritev(int fd, const struct iovec *v, int count, off_t at)
{
    static auto next = real<ssize_t (*)(int, const struct iovec *, int, off_t)>("pwritev");
    const ssize_t r = next(fd, v, count, at);
    if (r > 0)
        wrote(fd);
    return r;
}
// A copy made by the kernel changes the file as much as a write does.
ssize_t copy_file_range(int in, off64_t *inAt, int out, off64_t *outAt, size_t n, unsigned flags)
{
    static auto next = real<ssize_t (*)(int, off64_t *, int, off64_t *, size_t, unsigned)>("copy_file_range");
    const ssize_t r = next(in, inAt, out, outAt, n, flags);
    if (r > 0)
        wrote(out);
    return r;
}
ssize_t sendfile(int out, int in, off_t *at, size_t n)
{
    static auto next = real<ssize_t (*)(int, int, off_t *, size_t)>("sendfile");
    const ssize_t r = next(out, in, at, n);
    if (r > 0)
        wrote(out);
    return r;
}
ssize_t sendfile64(int out, int in, off64_t *at, size_t n)
{
    static auto next = real<ssize_t (*)(int, int, off64_t *, size_t)>("sendfile64");
    const ssize_t r = next(out, in, at, n);
    if (r > 0)
        wrote(out);
    return r;
}
int ftruncate(int fd, off_t size)
{
    static auto next = real<int (*)(int, off_t)>("ftruncate");
    const int r = next(fd, size);
    if (r == 0)
        wrote(fd);
    return r;
}
int ftruncate64(int fd, off64_t size)
{
    static auto next = real<int (*)(int, off64_t)>("ftruncate64");
    const int r = next(fd, size);
    if (r == 0)
        wrote(fd);
    return r;
}

int fsync(int fd)
{
    static auto next = real<int (*)(int)>("fsync");
    const int r = next(fd);
    if (r == 0)
        synced(fd);
    return r;
}
int fdatasync(int fd)
{
    static auto next = real<int (*)(int)>("fdatasync");
    const int r = next(fd);
    if (r == 0)
        synced(fd);
    return r;
}

int rename(const char *from, const char *to)
{
    static auto next = real<int (*)(const char *, const char *)>("rename");
    const int r = next(from, to);
    if (r == 0)
        renamed(AT_FDCWD, from, AT_FDCWD, to);
    return r;
}
int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    static auto next = real<int (*)(int, const char *, int, const char *)>("renameat");
    const int r = next(fromDir, from, toDir, to);
    if (r == 0)
        renamed(fromDir, from, toDir, to);
    return r;
}
int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned flags)
{
    static auto next = real<int (*)(int, const char *, int, const char *, unsigned)>("renameat2");
    const int r = next(fromDir, from, toDir, to, flags);
    if (r == 0)
        renamed(fromDir, from, toDir, to);
    return r;
}

int link(const char *from, const char *to)
{
    static auto next = real<int (*)(const char *, const char *)>("link");
    Inside in;
    const std::string source = in.outer ? linkSource(AT_FDCWD, from, 0) : std::string();
    const int r = next(from, to);
    if (r == 0 && in.outer)
        emit("link", source, pathAt(AT_FDCWD, to));
    return r;
}
int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    static auto next = real<int (*)(int, const char *, int, const char *, int)>("linkat");
    Inside in;
    const std::string source = in.outer ? linkSource(fromDir, from, flags) : std::string();
    const int r = next(fromDir, from, toDir, to, flags);
    if (r == 0 && in.outer)
        emit("link", source, pathAt(toDir, to));
    return r;
}

int mkdir(const char *path, mode_t mode)
{
    static auto next = real<int (*)(const char *, mode_t)>("mkdir");
    const int r = next(path, mode);
    if (r == 0) {
        Inside in;
        if (in.outer)
            emit("mkdir", pathAt(AT_FDCWD, path));
    }
    return r;
}
int mkdirat(int dirfd, const char *path, mode_t mode)
{
    static auto next = real<int (*)(int, const char *, mode_t)>("mkdirat");
    const int r = next(dirfd, path, mode);
    if (r == 0) {
        Inside in;
        if (in.outer)
            emit("mkdir", pathAt(dirfd, path));
    }
    return r;
}

int unlink(const char *path)
{
    static auto next = real<int (*)(const char *)>("unlink");
    const std::string gone = pathAt(AT_FDCWD, path);
    const int r = next(path);
    if (r == 0)
        emit("remove", gone);
    return r;
}
int unlinkat(int dirfd, const char *path, int flags)
{
    static auto next = real<int (*)(int, const char *, int)>("unlinkat");
    const std::string gone = pathAt(dirfd, path);
    const int r = next(dirfd, path, flags);
    if (r == 0)
        emit("remove", gone);
    return r;
}

} // extern "C"

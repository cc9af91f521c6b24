// The real Czeladnik process: after „Odsłuchaj” has opened the sound output (SDL), a
// SIGTERM or SIGINT still ends the program, as it ends Orlik. A preloaded probe drives
// the window (opens a lesson, plays phrase 1's sound) before the signal is sent.
#include "LessonFixture.h"
#include "WavWriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __asan_init();
#endif

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A sanitized build's runtime must come first in the preload list, before the probe.
std::string preloadList()
{
    std::string list;
#if defined(__SANITIZE_ADDRESS__)
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&__asan_init), &info) && info.dli_fname)
        list = std::string(info.dli_fname) + ":";
#endif
    return list + CZELADNIK_PROBE;
}

} // namespace

namespace {

using Clock = std::chrono::steady_clock;

class CzeladnikProcess {
public:
    // Starts the program with the probe preloaded; its standard error comes to us.
    CzeladnikProcess(const QString &lesson, const QString &sound, const QString &home)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        FPid = ::fork();
        if (FPid == 0) {
            ::dup2(fds[1], STDERR_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            ::setenv("LD_PRELOAD", preloadList().c_str(), 1);
            ::setenv("CZELADNIK_PROBE_LESSON", lesson.toLocal8Bit().constData(), 1);
            ::setenv("CZELADNIK_PROBE_SOUND", sound.toLocal8Bit().constData(), 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::setenv("XDG_CONFIG_HOME", home.toLocal8Bit().constData(), 1);
            ::unsetenv("SDL_NO_SIGNAL_HANDLERS");
            ::execl(CZELADNIK_EXE, CZELADNIK_EXE, static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        FErr = fds[0];
    }
    ~CzeladnikProcess()
    {
        if (FPid > 0 && !FEnded) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
        if (FErr >= 0)
            ::close(FErr);
    }
    bool started() const { return FPid > 0; }
    const std::string &said() const { return FSaid; }

    // Reads standard error until it holds text or the time is up.
    bool waitToSay(const std::string &text, std::chrono::seconds limit)
    {
        const auto end = Clock::now() + limit;
        while (FSaid.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{FErr, POLLIN, 0};
            if (::poll(&p, 1, int(left)) <= 0)
                continue;
            char buf[512];
            const ssize_t n = ::read(FErr, buf, sizeof buf);
            if (n <= 0)
                return FSaid.find(text) != std::string::npos;
            FSaid.append(buf, std::size_t(n));
        }
        return true;
    }

    // Whether the process ended within the time; how it ended in *status.
    bool endsWithin(std::chrono::seconds limit, int *status)
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            const pid_t r = ::waitpid(FPid, status, WNOHANG);
            if (r == FPid) {
                FEnded = true;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void signal(int sig) { ::kill(FPid, sig); }

private:
    pid_t FPid = -1;
    int FErr = -1;
    bool FEnded = false;
    std::string FSaid;
};

TEST(CzeladnikProcessTest, EndsOnTheSignalAfterItPlayedASound)
{
    struct Case {
        const char *name;
        int sig;
    };
    for (const Case &c : {Case{"SIGTERM", SIGTERM}, Case{"SIGINT", SIGINT}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString lesson = dir.filePath(QStringLiteral("lekcja.db"));
        fixture::RawLesson l;
        l.records.push_back({.lp = "001", .werset1 = "Kot", .muzyk1 = "kot.wav"});
        fixture::writeLesson(lesson.toStdString(), l);
        ASSERT_TRUE(writeWav(dir.filePath(QStringLiteral("kot.wav")), 3000, 440));

        CzeladnikProcess p(lesson, QStringLiteral("kot.wav"), dir.filePath(QStringLiteral("config")));
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(p.waitToSay("odsluchano", std::chrono::seconds(60))) << p.said();
        p.signal(c.sig);
        int status = 0;
        ASSERT_TRUE(p.endsWithin(std::chrono::seconds(5), &status))
            << "still running 5 s after " << c.name << "; it said: " << p.said();
        // Ended by the signal itself, or by a handler that quits on it.
        EXPECT_TRUE(WIFSIGNALED(status) || WIFEXITED(status)) << status;
        if (WIFSIGNALED(status))
            EXPECT_EQ(WTERMSIG(status), c.sig);
    }
}

} // namespace

/*
 * Keeps a flag that SIGINT and SIGTERM set for work loops to poll, a guard that blocks both
 * signals while it lives, and a progress bar on stderr. start must come before step and finish.
 * step redraws at most every 100 ms, never in the first second. finish draws the full bar and ends
 * the line only when something was drawn.
 */
#include "Progress.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace lekcja {

namespace {

// A volatile sig_atomic_t is the type a signal handler may set portably.
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void onInterrupt(int)
{
    g_interrupted = 1;
}

QString clock(qint64 seconds)
{
    // Minutes are not capped at 59: 125 seconds gives "2:05".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
}

} // namespace

bool interruptRequested()
{
    return g_interrupted != 0;
}

void installInterruptHandler()
{
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

namespace {
sigset_t interruptSignals()
{
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGINT);
    sigaddset(&s, SIGTERM);
    return s;
}
} // namespace

InterruptHold::InterruptHold()
{
    const sigset_t s = interruptSignals();
    // Blocked signals stay pending and are delivered when the destructor unblocks them, and then
    // the handler sets the flag.
    sigprocmask(SIG_BLOCK, &s, nullptr);
}

InterruptHold::~InterruptHold()
{
    const sigset_t s = interruptSignals();
    sigprocmask(SIG_UNBLOCK, &s, nullptr);
}

void TerminalProgress::start(int total, const QString &what)
{
    FTotal = total;
    FWhat = what;
    FShown = false;
    FLastDraw = -1;
    // Off a terminal, step draws nothing, so finish does nothing either.
    FTerminal = ::isatty(STDERR_FILENO) != 0;
    FClock.start();
}

void TerminalProgress::step(int done)
{
    if (!FTerminal)
        return;
    const qint64 now = FClock.elapsed();
    if (now < 1000 || (FLastDraw >= 0 && now - FLastDraw < 100))
        return;
    FLastDraw = now;
    draw(done);
}

void TerminalProgress::draw(int done)
{
    const double seconds = FClock.elapsed() / 1000.0;
    const double rate = seconds > 0 ? done / seconds : 0;
    const int width = 30;
    // Widened to qint64 so width times done cannot overflow; 50 of 200 rows fills 30*50/200 = 7
    // cells.
    const int filled = FTotal > 0 ? int(qint64(width) * done / FTotal) : 0;
    const QString bar = QString(filled, u'#') + QString(width - filled, u'-');
    // Time left is the rows remaining divided by the rate so far, rounded; with no rate yet it
    // shows "?".
    const QString left = rate > 0 ? clock(qint64((FTotal - done) / rate + 0.5)) : QStringLiteral("?");
    const QString line = QStringLiteral("\r%1 [%2] %3/%4 wierszy, %5 w/s, pozostało %6 ")
                             .arg(FWhat, bar)
                             .arg(done)
                             .arg(FTotal)
                             .arg(rate, 0, 'f', rate < 10 ? 1 : 0)
                             .arg(left);
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    FShown = true;
}

void TerminalProgress::finish()
{
    if (FShown) {
        draw(FTotal);
        std::fputs("\n", stderr);
        std::fflush(stderr);
    }
    FShown = false;
}

} // namespace lekcja

#include "Progress.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace lekcja {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void onInterrupt(int)
{
    g_interrupted = 1;
}

QString clock(qint64 seconds)
{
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
    sigprocmask(SIG_BLOCK, &s, nullptr);
}

InterruptHold::~InterruptHold()
{
    const sigset_t s = interruptSignals();
    sigprocmask(SIG_UNBLOCK, &s, nullptr);
}

void TerminalProgress::start(int total, const QString &what)
{
    m_total = total;
    m_what = what;
    m_shown = false;
    m_lastDraw = -1;
    m_terminal = ::isatty(STDERR_FILENO) != 0;
    m_clock.start();
}

void TerminalProgress::step(int done)
{
    if (!m_terminal)
        return;
    const qint64 now = m_clock.elapsed();
    if (now < 1000 || (m_lastDraw >= 0 && now - m_lastDraw < 100))
        return;
    m_lastDraw = now;
    draw(done);
}

void TerminalProgress::draw(int done)
{
    const double seconds = m_clock.elapsed() / 1000.0;
    const double rate = seconds > 0 ? done / seconds : 0;
    const int width = 30;
    const int filled = m_total > 0 ? int(qint64(width) * done / m_total) : 0;
    const QString bar = QString(filled, u'#') + QString(width - filled, u'-');
    const QString left = rate > 0 ? clock(qint64((m_total - done) / rate + 0.5)) : QStringLiteral("?");
    const QString line = QStringLiteral("\r%1 [%2] %3/%4 wierszy, %5 w/s, pozostało %6 ")
                             .arg(m_what, bar)
                             .arg(done)
                             .arg(m_total)
                             .arg(rate, 0, 'f', rate < 10 ? 1 : 0)
                             .arg(left);
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    m_shown = true;
}

void TerminalProgress::finish()
{
    if (m_shown) {
        draw(m_total);
        std::fputs("\n", stderr);
        std::fflush(stderr);
    }
    m_shown = false;
}

} // namespace lekcja

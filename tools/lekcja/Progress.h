#pragma once
// The terminal's progress bar and the Ctrl+C request.
#include <QElapsedTimer>
#include <QString>
#include <functional>

namespace lekcja {

// Whether Ctrl+C (SIGINT) or SIGTERM arrived since installInterruptHandler.
bool interruptRequested();
void installInterruptHandler();
// While it lives, Ctrl+C is held back (it arrives when the guard ends): the short step
// that commits and puts files in place is never cut in half.
class InterruptHold {
public:
    InterruptHold();
    ~InterruptHold();
    InterruptHold(const InterruptHold &) = delete;
    InterruptHold &operator=(const InterruptHold &) = delete;
};

// Reports rows done; the tool draws a bar on a terminal, the editor may show a dialog.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void start(int total, const QString &what) = 0;
    virtual void step(int done) = 0;
    virtual void finish() = 0;
};

class NoProgress : public Progress {
public:
    void start(int, const QString &) override {}
    void step(int) override {}
    void finish() override {}
};

// A one-line bar on standard error: rows done, rows per second and time left. It
// appears only when the work has lasted longer than a second and stderr is a terminal.
class TerminalProgress : public Progress {
public:
    void start(int total, const QString &what) override;
    void step(int done) override;
    void finish() override;
private:
    void draw(int done);
    QElapsedTimer FClock;
    qint64 FLastDraw = -1;
    int FTotal = 0;
    QString FWhat;
    bool FShown = false;
    bool FTerminal = false;
};

} // namespace lekcja

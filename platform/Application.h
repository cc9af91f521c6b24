#pragma once
#include <QApplication>

namespace platform {

// The application object of both programs: Polish standard dialogs, and the
// default handler that shows any escaped exception's message in the standard
// error box and lets the program go on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv, const QString &title);
    bool notify(QObject *receiver, QEvent *event) override;
    // Shows an exception's message the way the default handler does.
    static void showException(const std::exception &e);
};

// Runs f and routes any exception to the default handler; for code run outside
// Qt's event delivery (timer callbacks, std::function events).
template <class F> void guarded(F &&f)
{
    try { f(); }
    catch (const std::exception &e) { TApplication::showException(e); }
}

} // namespace platform

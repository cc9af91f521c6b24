#pragma once
#include "Guarded.h"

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

} // namespace platform

// Preloaded (LD_PRELOAD) into a real Czeladnik process by the signal test. Once the
// window is up it opens the lesson named by CZELADNIK_PROBE_LESSON and presses
// „Odsłuchaj” for phrase 1 with the sound named by CZELADNIK_PROBE_SOUND, unlocked with
// the author code CZELADNIK_PROBE_CODE (none: empty), as a teacher does; when the window says the sound plays, it writes "odsluchano" to standard error.
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMetaObject>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>

namespace {

QMainWindow *editorWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FEdycja") && w->isVisible())
            return qobject_cast<QMainWindow *>(w);
    return nullptr;
}

void listen(QMainWindow *w)
{
    const QString lesson = qEnvironmentVariable("CZELADNIK_PROBE_LESSON");
    if (!QMetaObject::invokeMethod(w, "OpenLessonFile", Qt::DirectConnection, Q_ARG(QString, lesson))) {
        std::fprintf(stderr, "probe: no OpenLessonFile\n");
        return;
    }
    auto *code = w->findChild<QLineEdit *>(QStringLiteral("edautor"));
    auto *sound = w->findChild<QLineEdit *>(QStringLiteral("edMuzyk1"));
    auto *button = w->findChild<QPushButton *>(QStringLiteral("bitOdsluchaj1"));
    if (!code || !sound || !button) {
        std::fprintf(stderr, "probe: no sound controls\n");
        return;
    }
    code->setText(qEnvironmentVariable("CZELADNIK_PROBE_CODE"));   // the buttons work unlocked
    sound->setText(qEnvironmentVariable("CZELADNIK_PROBE_SOUND"));
    button->click();
    const QString said = w->statusBar()->currentMessage();
    std::fprintf(stderr, "%s\n", said.startsWith(QStringLiteral("Odtwarzanie")) ? "odsluchano"
                                                                                : qPrintable(said));
    std::fflush(stderr);
}

void pollForTheWindow()
{
    auto *poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        if (QMainWindow *w = editorWindow()) {
            poll->stop();
            poll->deleteLater();
            listen(w);
        }
    });
    poll->start();
}

// Runs while the application object is being made: the polling starts from its event loop.
void waitForTheWindow()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), &pollForTheWindow, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(waitForTheWindow)

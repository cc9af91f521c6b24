// The application object: its own QApplication, so no Qt test main here.
#include "Application.h"
#include "ScriptedDialogs.h"
#include "Timer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform;

namespace {

// Throws while an event is being delivered, so the application's handling of exceptions raised
// inside the event loop can be checked.
class Thrower : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Błąd podczas odczytu bazy danych!");
        return QObject::event(e);
    }
};

} // namespace

TEST(Application, DefaultHandlerShowsMessageAndGoesOn)
{
    // Set before TApplication is built so that the QApplication can start with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "Orlik";
    char *argv[] = {name, nullptr};
    TApplication app(argc, argv, QStringLiteral("Orlik"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Orlik"));
    EXPECT_EQ(QLocale().language(), QLocale::Polish);

    ScopedScriptedDialogs d;
    Thrower t;
    QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
    // Two events are posted: a second message shows the first exception was reported and the loop
    // went on delivering.
    QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    ASSERT_EQ(d->messages.size(), 2u);   // the second event was still delivered
    EXPECT_EQ(d->messages[0].kind, MsgKind::Error);
    EXPECT_EQ(d->messages[0].caption, QStringLiteral("Orlik"));
    EXPECT_EQ(d->messages[0].text, QStringLiteral("Błąd podczas odczytu bazy danych!"));

    // guarded reports an exception from a plain callable through the same message dialog.
    guarded([] { throw std::runtime_error("Z funkcji"); });
    EXPECT_EQ(d->lastText(), QStringLiteral("Z funkcji"));

    // Standard buttons speak Polish.
    QMessageBox box(QMessageBox::Question, "t", "x", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Tak"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Nie"));
}

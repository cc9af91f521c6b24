// Czeladnik: the lesson editor.
#include "Application.h"
#include "Edycja.h"

int main(int argc, char **argv)
{
    // The sound library (opened by „Odsłuchaj” and „Nagraj”) must not take over
    // SIGINT/SIGTERM: the program ends on them, as Orlik does.
    if (qEnvironmentVariableIsEmpty("SDL_NO_SIGNAL_HANDLERS"))
        qputenv("SDL_NO_SIGNAL_HANDLERS", "1");
    platform::TApplication app(argc, argv, QStringLiteral("Czeladnik"));
    auto *window = new TFEdycja;
    // Closing the window frees it, and that ends the program.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
    window->show();
    return app.exec();
}

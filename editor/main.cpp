// Czeladnik: the lesson editor.
#include "Application.h"
#include "Edycja.h"

int main(int argc, char **argv)
{
    platform::TApplication app(argc, argv, QStringLiteral("Czeladnik"));
    auto *window = new TFEdycja;
    // Closing the window frees it, and that ends the program.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
    window->show();
    return app.exec();
}

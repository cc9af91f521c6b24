/*
 * Builds the application object for both programs: it names the application, makes Polish the
 * default locale and installs Qt's Polish translations when they load. It also turns any exception
 * that escapes event delivery into an error box.
 */
#include "Application.h"
#include "Dialogs.h"
#include "Fonts.h"
#include "Guarded.h"
#include "ScreenFit.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

TApplication::TApplication(int &argc, char **argv, const QString &title)
    : QApplication(argc, argv)
{
    setApplicationName(title);
    setApplicationDisplayName(title);
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));

    // Standard dialogs and message box buttons in Polish.
    auto *translator = new QTranslator(this);
    // A translator that fails to load is deleted rather than installed, so the standard dialogs
    // keep Qt's untranslated texts.
    if (translator->load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    else
        delete translator;
    mapClassicFonts();
    fitEveryWindowWhenShown();
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        showException(e);
    } catch (...) {
        showException(std::runtime_error("Nieznany błąd."));
    }
    // Reached only after an exception; the event then counts as not handled and the event loop
    // goes on.
    return false;
}

void TApplication::showException(const std::exception &e)
{
    try {
        showError(nullptr, QString::fromStdString(exceptionText(e)));
    } catch (...) {
        // The error box itself failed: nothing more can be shown; the program goes on.
    }
}

} // namespace platform

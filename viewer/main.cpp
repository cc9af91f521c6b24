#include "Viewer.h"

#include "Application.h"
#include "MediaPlayer.h"

int main(int argc, char **argv)
{
    // The sound library must not take over SIGINT/SIGTERM: the program ends on them.
    if (qEnvironmentVariableIsEmpty("SDL_NO_SIGNAL_HANDLERS"))
        qputenv("SDL_NO_SIGNAL_HANDLERS", "1");
    platform::TApplication app(argc, argv, QStringLiteral("Orlik"));
    platform::initAudio();
    createViewerWindows();
    FMain->setAttribute(Qt::WA_DeleteOnClose);
    showMainWindow();
    const int rc = app.exec();
    destroyViewerWindows();
    return rc;
}

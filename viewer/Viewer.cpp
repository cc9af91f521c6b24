#include "Viewer.h"

#include "Fonts.h"

void createViewerWindows()
{
    // Also here for windows built without the application object (tests).
    platform::mapClassicFonts();
    FMain = new TFMain;
    FPliki = new TFPliki;
    FObraz = new TFObraz;
    Form1 = new TForm1;
    Form2 = new TForm2;
}

void destroyViewerWindows()
{
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
    delete FObraz;
    FObraz = nullptr;
    delete FPliki;
    FPliki = nullptr;
    delete FMain;
    FMain = nullptr;
}

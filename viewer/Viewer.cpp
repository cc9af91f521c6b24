#include "Viewer.h"

#include <QFont>

namespace {

// The designed faces name a font this system does not have; without a mapping the
// font matcher may settle on a face that has no bold weight, and the phrases lose
// their designed look. Map it to the usual sans-serif faces, all with a bold face.
void mapDesignedFonts()
{
    static const bool once = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                                    QStringLiteral("Noto Sans"), QStringLiteral("FreeSans")});
        return true;
    }();
    (void)once;
}

} // namespace

void createViewerWindows()
{
    mapDesignedFonts();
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

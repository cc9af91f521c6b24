/*
 * Builds window I, the phrase window numbered 1, placed by the layout's Okno(1) entry.
 */
#include "Unit1.h"

#include "WindowLayout.h"

TForm1 *Form1 = nullptr;

TForm1::TForm1(const WindowLayout &layout, const viewer::ViewerCore &core)
    : TPhraseWindow(1, layout.Okno(1), core, QStringLiteral("lblNapis1"))
{
    setObjectName(QStringLiteral("Form1"));
}

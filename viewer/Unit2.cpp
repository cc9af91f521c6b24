/*
 * Builds window II, the phrase window numbered 2, placed by the layout's Okno(2) entry.
 */
#include "Unit2.h"

#include "WindowLayout.h"

TForm2 *Form2 = nullptr;

TForm2::TForm2(const WindowLayout &layout, const viewer::ViewerCore &core)
    : TPhraseWindow(2, layout.Okno(2), core, QStringLiteral("lblNapis2"))
{
    setObjectName(QStringLiteral("Form2"));
}

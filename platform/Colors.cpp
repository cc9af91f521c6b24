/*
 * Converts stored colour numbers to QColor and back. A negative number has its top bit set and
 * names a system colour. Its low 16 bits index a table of desktop palette roles. Any other number
 * packs red in the low byte, then green, then blue.
 */
#include "Colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace platform {

bool isSystemColor(TColor c)
{
    // Values from 0x80000000 up read as negative in a signed 32-bit number, so the sign alone
    // marks a system colour.
    return c < 0;
}

namespace {

QPalette desktopPalette()
{
    // Only a GUI application has a desktop palette; without one, Qt's default palette is used.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::palette();
    return QPalette();
}

QColor systemColor(int index)
{
    const QPalette p = desktopPalette();
    using R = QPalette::ColorRole;
    auto role = [&](R r, QPalette::ColorGroup g = QPalette::Active) { return p.color(g, r); };
    switch (index) {
    case 0: return role(R::Mid);                                   // scroll bar
    case 1: return QColor(0, 128, 128);                            // desktop: no such role here
    case 2: return role(R::Highlight);                             // active caption
    case 3: return role(R::Highlight, QPalette::Inactive);         // inactive caption
    case 4: return role(R::Window);                                // menu
    case 5: return role(R::Base);                                  // window background
    case 6: return role(R::Shadow);                                // window frame
    case 7: return role(R::WindowText);                            // menu text
    case 8: return role(R::Text);                                  // window text
    case 9: return role(R::HighlightedText);                       // caption text
    case 10: return role(R::Button);                               // active border
    case 11: return role(R::Button, QPalette::Inactive);           // inactive border
    case 12: return role(R::Dark);                                 // application workspace
    case 13: return role(R::Highlight);
    case 14: return role(R::HighlightedText);
    case 15: return role(R::Button);                               // button face
    case 16: return role(R::Dark);                                 // button shadow
    case 17: return role(R::Text, QPalette::Disabled);             // grey text
    case 18: return role(R::ButtonText);
    case 19: return role(R::HighlightedText, QPalette::Inactive);  // inactive caption text
    case 20: return role(R::Light);                                // button highlight
    case 21: return role(R::Shadow);                               // 3-D dark shadow
    case 22: return role(R::Midlight);                             // 3-D light
    case 23: return role(R::ToolTipText);
    case 24: return role(R::ToolTipBase);
    case 26: return role(R::Link);                                 // hot-tracked item
    case 27: return role(R::Highlight);                            // gradient active caption
    case 28: return role(R::Highlight, QPalette::Inactive);
    case 29: return role(R::Highlight);                            // menu highlight
    case 30: return role(R::Window);                               // menu bar
    // Any index not in the table, such as 25, gives black.
    default: return QColor(Qt::black);
    }
}

} // namespace

QColor toQColor(TColor c)
{
    // clBtnFace is 0x8000000F: its low 16 bits give 15, the button role.
    if (isSystemColor(c))
        return systemColor(static_cast<int>(static_cast<std::uint32_t>(c) & 0xFFFFu));
    const auto v = static_cast<std::uint32_t>(c);
    // clMaroon, 0x000080, gives red 128, green 0, blue 0.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

TColor fromQColor(const QColor &c)
{
    const QColor rgb = c.toRgb();
    // Alpha is dropped and the result is at most 0xFFFFFF, so a chosen colour never reads back as
    // a system colour.
    return static_cast<TColor>(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

} // namespace platform

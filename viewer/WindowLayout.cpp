/*
 * Keeps the picture window's position and each phrase window's geometry, panel colour and font.
 * These are held as decimal texts and colour values and mapped onto settings sections. The
 * constructor sets the designed defaults. Read overlays whatever keys the file holds, and Write
 * stores the same keys back. Fonts are stored as family, colour, size in points and a four-bit
 * style mask, using helpers that convert pixel sizes and style flags both ways.
 */
#include "WindowLayout.h"

#include "ProfileFile.h"

#include <cmath>

namespace {

// A font sized in pixels is converted at 96 dpi: 19 px becomes 14 points (14.25 rounded).
int fontSizePoints(const QFont &f)
{
    if (f.pointSize() > 0)
        return f.pointSize();
    return static_cast<int>(std::lround(f.pixelSize() * 72.0 / 96.0));
}

// Bit 1 is bold, 2 italic, 4 underline and 8 strike-out. setFontStyleBits reads the same map, so a
// mask written here reads back unchanged.
int fontStyleBits(const QFont &f)
{
    return (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0)
           | (f.strikeOut() ? 8 : 0);
}

void setFontStyleBits(QFont &f, int bits)
{
    f.setBold(bits & 1);
    f.setItalic(bits & 2);
    f.setUnderline(bits & 4);
    f.setStrikeOut(bits & 8);
}

// Gives section names Okno1/Okno2 and Font1/Font2 for windows 1 and 2.
QString oknoSection(int window) { return QStringLiteral("Okno%1").arg(window); }
QString fontSection(int window) { return QStringLiteral("Font%1").arg(window); }

} // namespace

// Sized in pixels, so fontSizePoints converts it whenever the size is written.
QFont designedFont(int pixels)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}

WindowLayout::WindowLayout()
{
    FOkno[0] = {QStringLiteral("010"), QStringLiteral("632"), QStringLiteral("630"),
                 QStringLiteral("122"), {platform::clBlack, designedFont(19), platform::clYellow}};
    FOkno[1] = {QStringLiteral("431"), QStringLiteral("265"), QStringLiteral("312"),
                 QStringLiteral("112"), {platform::clBlack, designedFont(16), platform::clWhite}};
}

void WindowLayout::Read(platform::TIniFile &ini)
{
    const QString obraz = QStringLiteral("Obraz");
    // The picture position falls back to fixed texts. The window entries below fall back to
    // whatever they already hold.
    lblLewoObraz = ini.ReadString(obraz, QStringLiteral("Left"), QStringLiteral("10"));
    lblTopObraz = ini.ReadString(obraz, QStringLiteral("Top"), QStringLiteral("20"));
    for (int n = 1; n <= 2; ++n) {
        PhraseWindowLayout &w = Okno(n);
        const QString okno = oknoSection(n), font = fontSection(n);
        w.Lewa = ini.ReadString(okno, QStringLiteral("Left"), w.Lewa);
        w.Top = ini.ReadString(okno, QStringLiteral("Top"), w.Top);
        w.Szer = ini.ReadString(okno, QStringLiteral("Width"), w.Szer);
        w.Wys = ini.ReadString(okno, QStringLiteral("Height"), w.Wys);
        TPanelLook &look = w.Look;
        look.Color = ini.ReadInteger(okno, QStringLiteral("Kolor"), look.Color);
        look.Font.setFamily(ini.ReadString(font, QStringLiteral("FontName"), look.Font.family()));
        look.FontColor = ini.ReadInteger(font, QStringLiteral("FontColor"), look.FontColor);
        // A missing or non-positive FontSize leaves the font's size as it was.
        const int size = ini.ReadInteger(font, QStringLiteral("FontSize"), fontSizePoints(look.Font));
        if (size > 0)
            look.Font.setPointSize(size);
        // FontStyle has a fixed default of 0, so a file without it clears bold, italic, underline
        // and strike-out, including the designed bold.
        setFontStyleBits(look.Font, ini.ReadInteger(font, QStringLiteral("FontStyle"), 0));
    }
}

// Writes every key that Read reads. The size always goes out in points, so after a write and a
// read, a 19 px designed font is held as 14 pt.
void WindowLayout::Write(platform::TIniFile &ini) const
{
    const QString obraz = QStringLiteral("Obraz");
    ini.WriteString(obraz, QStringLiteral("Left"), lblLewoObraz);
    ini.WriteString(obraz, QStringLiteral("Top"), lblTopObraz);
    for (int n = 1; n <= 2; ++n) {
        const PhraseWindowLayout &w = Okno(n);
        const QString okno = oknoSection(n), font = fontSection(n);
        ini.WriteString(okno, QStringLiteral("Left"), w.Lewa);
        ini.WriteString(okno, QStringLiteral("Top"), w.Top);
        ini.WriteString(okno, QStringLiteral("Width"), w.Szer);
        ini.WriteString(okno, QStringLiteral("Height"), w.Wys);
        ini.WriteInteger(okno, QStringLiteral("Kolor"), w.Look.Color);
        ini.WriteString(font, QStringLiteral("FontName"), w.Look.Font.family());
        ini.WriteInteger(font, QStringLiteral("FontColor"), w.Look.FontColor);
        ini.WriteInteger(font, QStringLiteral("FontSize"), fontSizePoints(w.Look.Font));
        ini.WriteInteger(font, QStringLiteral("FontStyle"), fontStyleBits(w.Look.Font));
    }
}

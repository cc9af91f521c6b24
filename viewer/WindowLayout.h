#pragma once
// WindowLayout: the places, colours and fonts of the picture window and of the two
// phrase windows, as hidden decimal texts, kept in the settings file.
#include "Colors.h"

#include <QFont>
#include <QString>

namespace platform {
class TIniFile;
}

// A panel used only as a holder of a colour and a font (with its colour).
struct TPanelLook {
    platform::TColor Color = platform::clBlack;
    QFont Font;
    platform::TColor FontColor = platform::clWhite;
};

// One phrase window: lblOknoN_Lewa, _Top, _Szer, _Wys and pnlOkN.
struct PhraseWindowLayout {
    QString Lewa, Top, Szer, Wys;
    TPanelLook Look;
};

struct WindowLayout {
    WindowLayout();
    QString lblLewoObraz = QStringLiteral("010"), lblTopObraz = QStringLiteral("020");
    // Okno(1) is window I (lblOkno1_*, pnlOk1), Okno(2) window II.
    PhraseWindowLayout &Okno(int window) { return FOkno[window - 1]; }
    const PhraseWindowLayout &Okno(int window) const { return FOkno[window - 1]; }

    // Sections Obraz, Okno1/Font1 and Okno2/Font2; absent keys keep what is held.
    void Read(platform::TIniFile &ini);
    void Write(platform::TIniFile &ini) const;

private:
    PhraseWindowLayout FOkno[2];
};

// The designed bold face of the viewer at a pixel size.
QFont designedFont(int pixels);

#pragma once
// Colours as the lesson programs store them: blue*65536 + green*256 + red, or a
// system colour as 0x80000000 + index, kept as a signed 32-bit number.
#include <QColor>
#include <cstdint>

namespace platform {

using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clNavy = 0x800000;
constexpr TColor clSystemBase = static_cast<TColor>(0x80000000u);
constexpr TColor clBackground = clSystemBase + 1;   // the desktop colour
constexpr TColor clWindow = clSystemBase + 5;
constexpr TColor clWindowText = clSystemBase + 8;
constexpr TColor clBtnFace = clSystemBase + 15;
constexpr TColor clHighlight = clSystemBase + 13;
constexpr TColor clHighlightText = clSystemBase + 14;

bool isSystemColor(TColor c);
// The colour to draw: system colours map to the matching role of the desktop palette.
QColor toQColor(TColor c);
// A plain colour value for a chosen colour.
TColor fromQColor(const QColor &c);

} // namespace platform

#pragma once
// The font names that lessons and Orlik.ini use come from another system (Arial,
// Times New Roman, Courier New, MS Sans Serif). This is the one place that maps them
// to installed faces with the same metrics, so that the designed places of labels
// and controls hold, and that lets the font dialog show and keep those names.
#include <QFont>
#include <QString>
#include <optional>

class QWidget;

namespace platform {

// Makes every font that names a classic family draw with its installed stand-in.
// Safe to call repeatedly; the application object calls it at start.
void mapClassicFonts();

// The installed family that draws fonts named `family`: its stand-in for a classic
// name, otherwise the name itself.
QString installedFamily(const QString &family);

// The font dialog for a font that may name a classic family: it opens on the face
// the text is drawn with (installed family, size in points, bold, italic, underline,
// strike-out). OK without a change gives back `current` as it was; a new size or
// style of the same face keeps the classic name. Cancel gives nothing.
std::optional<QFont> chooseFontKeepingName(QWidget *parent, const QFont &current);

} // namespace platform

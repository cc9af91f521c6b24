#pragma once
// What assistive technology and keyboard users need from every window: names for
// controls that show no text, spoken announcements, colour contrast and a focus frame.
#include <QColor>
#include <QList>
#include <QString>
#include <functional>

class QAbstractButton;
class QAccessibleEvent;
class QLabel;
class QWidget;

namespace platform {

// Relative luminance of a colour (sRGB, 0 for black, 1 for white).
double relativeLuminance(const QColor &c);
// Contrast ratio of two colours, from 1 (same) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b);
// Of black and white (and a few clear colours), the one that stands out most
// against every colour around it.
QColor frameColourAgainst(const QList<QColor> &surroundings);

// A button that shows only a picture or "..." is named by its hint.
void nameByHint(QAbstractButton *button);
// A field is named by the label in front of it.
void nameByLabel(QLabel *label, QWidget *field);

// Whether anyone hears the events: assistive technology through the platform, or a
// recorder set up in the program (tests hear the events this way: the offscreen
// platform has no bridge, and Qt drops events nobody hears). While nobody listens,
// controls send nothing.
bool accessListening();
void setAccessRecorder(std::function<void(QAccessibleEvent *)> recorder);
// Sends an event to assistive technology and to the recorder.
void tellAccess(QAccessibleEvent *event);

// Tells assistive technology that a window or control now says text: its name and
// description become the text and a name change and an alert are announced.
void announce(QWidget *w, const QString &text);

// Draws a 2-pixel frame around whichever control has the keyboard focus, in a colour
// that stands out against what surrounds it; the resting look stays as designed.
// Installing it again does nothing. Needs the application object.
void installFocusFrame();
// The frame now shown (for tests), or null when no control has a frame.
QWidget *focusFrame();

} // namespace platform

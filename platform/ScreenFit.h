#pragma once
// Keeps every window of both programs on the screen it opens on: HiDPI scales, small
// laptops and settings saved on a bigger monitor.
#include <QSize>

class QScrollArea;
class QWidget;

namespace platform {

// Moves a top-level window into the free area of its screen (the one under its
// middle, else its own), and makes it smaller only when it is larger than that area
// (see fitFrame). Call it right after a designed or saved place has been applied.
// Returns whether the window's place or size changed.
bool fitOnScreen(QWidget *window);

// From now on every top-level window of the program is fitted as it is shown: windows
// and dialogs added later, message boxes and file dialogs included. Windows that place
// themselves when shown fit again after placing.
void fitEveryWindowWhenShown();

// Holds content, laid out to fill it, in a frameless scroll area that shows its
// scroll bars only when it is given less than content's smallest size (minimum,
// or the content's own minimum where a side of it is 0), so every control stays
// reachable on a small screen and the designed look stays on a big one.
QScrollArea *scrollWhenSmall(QWidget *content, const QSize &minimum);

// How far the children of panel reach: the right and bottom edges of its widest
// and lowest child, plus margin.
QSize childrenReach(const QWidget *panel, int margin);

} // namespace platform

#pragma once
// Where a window goes on a screen. A designed or saved place is kept when the window
// fits there; otherwise the window is moved into the screen's free area, and made
// smaller only when it is larger than that area.
#include <QRect>
#include <QSize>

namespace platform {

// frame: the window with its frame, where it is about to go; area: the free area of
// the screen (without panels and docks); smallest: the smallest frame the window can
// take. Returns the frame to use. A side larger than the area is cut to the area,
// never below smallest; a window that still does not fit keeps its top left corner,
// where the title bar and the menu are, inside the area. An empty area or frame
// (nothing known) leaves the frame as it is.
QRect fitFrame(const QRect &frame, const QRect &area, const QSize &smallest = {});

} // namespace platform

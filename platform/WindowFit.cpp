#include "WindowFit.h"

#include <algorithm>

namespace platform {

namespace {

// One axis: the start and length of the window, the start and length of the area.
void fitSpan(int &start, int &length, int areaStart, int areaLength, int smallest)
{
    if (length > areaLength)
        length = std::max(areaLength, std::min(smallest, length));
    if (start + length > areaStart + areaLength)
        start = areaStart + areaLength - length;
    if (start < areaStart)
        start = areaStart;
}

} // namespace

QRect fitFrame(const QRect &frame, const QRect &area, const QSize &smallest)
{
    if (area.isEmpty() || frame.isEmpty())
        return frame;
    int x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
    fitSpan(x, w, area.x(), area.width(), smallest.width());
    fitSpan(y, h, area.y(), area.height(), smallest.height());
    return {x, y, w, h};
}

} // namespace platform

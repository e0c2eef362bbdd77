#include "view/PalettePlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace PalettePlacement {

namespace {

// The start of a span of length extent within [first, first + room), or
// first when it does not fit.
int Inside(int start, int extent, int first, int room) {
    return std::max(std::min(start, first + room - extent), first);
}

} // namespace

QPoint KeepInside(const QRect& frame, const QRect& available) {
    if (available.isEmpty())
        return frame.topLeft();
    return {Inside(frame.x(), frame.width(), available.x(), available.width()),
            Inside(frame.y(), frame.height(), available.y(), available.height())};
}

QPoint Below(const QRect& upperFrame, const QSize& lowerFrameSize, const QRect& available) {
    const QPoint below(upperFrame.left(), upperFrame.bottom() + 1);
    return KeepInside(QRect(below, lowerFrameSize), available);
}

QRect AvailableArea(const QWidget& window) {
    const QScreen* screen = window.screen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

} // namespace PalettePlacement

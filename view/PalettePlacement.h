#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where the palette windows go on the screen, in frame coordinates (the
// window with its title bar and border).
namespace PalettePlacement {

// The top-left corner that puts a window of frameSize as far inside
// available as it fits, moving it as little as possible. An empty
// available area leaves the window where it is.
QPoint KeepInside(const QRect& frame, const QRect& available);

// The top-left corner of a window of lowerFrameSize directly below the
// window framed by upperFrame, left edges aligned, kept inside available.
QPoint Below(const QRect& upperFrame, const QSize& lowerFrameSize, const QRect& available);

// The area of window's screen that windows may take, less panels and
// docks; empty without a screen.
QRect AvailableArea(const QWidget& window);

} // namespace PalettePlacement

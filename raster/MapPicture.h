#pragma once

#include "raster/TileRow.h"

#include "level/CellBitmap.h"

#include <QImage>
#include <QRect>

#include <cstdint>

class ScaledTileCache;
struct LevelData;

// The whole map as one picture, painted by the map view's own raster code:
// the view scrolled to the map's top-left corner with a client area the
// size of the map.
namespace MapPicture {

// The largest width and height of a picture, in pixels: 1 GiB of pixels at
// most, whatever the level's size and zoom.
inline constexpr int kMaxSide = 16384;

struct Extent {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// The map's size in pixels at zoom (1 to 4): 16 x zoom pixels a cell.
Extent SizeOf(const LevelData& level, int zoom);

struct Request {
    // Drawn as the view draws an open level (isOpen set).
    const LevelData* level = nullptr;
    int zoom = 1;
    bool showGrid = false;
    TileRow background;
    TileRow elements;
    // Cells outlined in red, or none.
    const CellBitmap* marks = nullptr;
};

// The picture in RGB32. Null when it would have no pixels or more than
// kMaxSide on a side, or when there is no memory for it.
QImage Paint(const Request& request);

// Paints the pixels within clip of image (RGB32, the map's size at the zoom)
// as Paint draws them; the caches give the strips' tiles at the zoom's
// sizes, and keep them for the next paint.
void PaintInto(const Request& request, QImage& image, const QRect& clip,
               ScaledTileCache& backgroundCache, ScaledTileCache& elementCache);

} // namespace MapPicture

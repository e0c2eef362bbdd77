#pragma once

#include "raster/ScaledTileCache.h"

class CellOverlay;

#include "level/CellBitmap.h"

#include <QPoint>
#include <QRect>
#include <QSize>

struct LevelData;

// The map view's picture as plain pixel work: tiles copied row by row from
// pre-scaled strips, grid and white written directly.
namespace MapRaster {

// 32-bit pixels to paint into: client pixel (x, y) is
// bits[(origin.y + y) * stride + origin.x + x]. Only the pixels inside clip
// (client coordinates) and inside the client area are written; the caller
// makes sure they lie in the buffer.
struct Target {
    quint32* bits = nullptr;
    qsizetype stride = 0;
    QPoint origin;
    QRect clip;
};

// What one paint shows: the level, the display state and both strips'
// tiles at the cell size and at the element size.
struct Scene {
    const LevelData* level = nullptr;
    int cellWidth = 16;
    int cellHeight = 16;
    int scrollX = 0;
    int scrollY = 0;
    bool showGrid = true;
    ScaledTiles background;
    ScaledTiles elements;
    // Cells outlined in red over everything else (the cells a failed
    // validation named), or none.
    const CellBitmap* marks = nullptr;
    // What is drawn beyond the level itself, for display only. Left at
    // these defaults the picture is the level's alone.
    // Elements drawn; without them each cell shows its tile whole.
    bool showElements = true;
    // Cells shown in place of the level's (a shape being dragged, a block
    // floating over the map), or none.
    const CellOverlay* overlay = nullptr;
    // Map cells framed by a dashed line along their outer edges (the
    // selection); none when empty.
    QRect frame;
};

// An element's width (or height) in a cell of that width (or height): a
// third, but at least 16 pixels.
int ElementExtent(int cellExtent);

// The width of a mark's outline in a cell of that width: one pixel per 16.
int MarkThickness(int cellWidth);

// The width of the frame's dashed line in a cell of that width, and the
// length of each dash: black and white dashes alternate along the map's
// pixels, so the frame stands still while the view scrolls.
int FrameThickness(int cellWidth);
int FrameDash(int cellWidth);

// Paints the client area of clientSize: every visible cell's tile (or the
// overlay's), its element flush with the cell's bottom-right corner, the
// grid on each cell's last pixel column and row, the marked cells' red
// outlines along their edges, the dashed frame, and white right of and
// below the map (all of it white without a level). An empty strip leaves the pixels its tiles would
// cover as they were.
void Paint(const Scene& scene, const QSize& clientSize, const Target& target);

// The same pixels as Paint, a large clip cut into bands of whole lines
// that this thread and idle pool threads paint side by side: each band is
// a Paint of its own lines, so bands write nothing they share. bandLines
// above 0 sets the lines of a band; 0 leaves the clip whole unless it
// holds many pixels.
void PaintInBands(const Scene& scene, const QSize& clientSize, const Target& target,
                  int bandLines = 0);

} // namespace MapRaster

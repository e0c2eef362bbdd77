#pragma once

#include "raster/ScaledTileCache.h"
#include "raster/TileColours.h"
#include "raster/TileRow.h"

#include "level/CellBitmap.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

struct LevelData;

// The whole map drawn into a picture of any size, each axis scaled on its
// own to the picture's width and height (an overview, a thumbnail, tesselc
// render --size):
// - at a zoom's size (16, 32, 48 or 64 pixels a cell on both axes) exactly
//   as the map view paints the map at that zoom, grid included when asked;
// - at one pixel a cell or more, each pixel the colour the zoom 1 picture
//   has at the pixel's centre, with the tiles and elements averaged down to
//   the power of two of pixels a side at or above the pixel's size;
// - below one pixel a cell, each pixel the average colour of the cells it
//   covers, weighted by the part of each it covers: a cell is its tile's
//   average colour, or its element's where it has one (the element covers
//   the cell at zoom 1). The level is read once, column by column, and no
//   picture larger than the result is made.
// The grid is drawn at a zoom's size only. Marked cells are red: outlined
// at one pixel a cell or more, one pixel each below.
//
// Made once for a pair of strips (it keeps what it needs of them) and used
// for every picture of them; not for use from two threads at once.
class MapOverview {
public:
    MapOverview(const TileRow& background, const TileRow& elements);

    struct Options {
        bool showGrid = false;
        // Cells drawn red, or none.
        const CellBitmap* marks = nullptr;
    };

    // Draws the map of the open level into all of image (RGB32), white
    // when no level is open, as the map view shows it. A level without
    // cells or an image without pixels is left as it was.
    void Draw(const LevelData& level, QImage& image, const Options& options) const;

    // Draws only the pixels that show a cell of cells (map coordinates),
    // after those cells changed; every other pixel is left as it was.
    void Redraw(const LevelData& level, const QRect& cells, QImage& image,
                const Options& options) const;

    // The pixels of a picture of imageSize that show a cell of cells.
    static QRect PixelsOf(const QRect& cells, const QSize& levelSize, const QSize& imageSize);
    // The cell shown at a pixel of the picture; a pixel outside the picture
    // gives the nearest cell of the map, an empty map or picture (0, 0).
    static QPoint CellAt(const QPoint& pixel, const QSize& levelSize, const QSize& imageSize);
    // The zoom (1 to 4) at which the map is imageSize exactly, else 0.
    static int ZoomOf(const QSize& levelSize, const QSize& imageSize);

private:
    void Paint(const LevelData& level, const QRect& pixels, QImage& image,
               const Options& options) const;
    void PaintZoom(const LevelData& level, int zoom, const QRect& pixels, QImage& image,
                   const Options& options) const;
    void PaintSampled(const LevelData& level, const QRect& pixels, QImage& image,
                      const Options& options) const;
    void PaintAveraged(const LevelData& level, const QRect& pixels, QImage& image) const;
    void MarkAveraged(const LevelData& level, const CellBitmap& marks, const QRect& pixels,
                      QImage& image) const;

    TileRow backgroundRow;
    TileRow elementRow;
    TileColours background;
    TileColours elements;
    mutable ScaledTileCache backgroundCache;
    mutable ScaledTileCache elementCache;
};

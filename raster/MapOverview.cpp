/*
 * Draws a level's map into a picture of any size, choosing between three ways of painting by how
 * many pixels a cell gets. Draw passes the whole picture and Redraw only the pixels PixelsOf finds
 * for the changed cells; both end in Paint, which makes the choice. An exact zoom goes to
 * MapPicture with the kept strips and caches, while the other two ways work from the strips'
 * averaged colours. The choice depends on the size of the whole picture, not of the part painted,
 * so a partial redraw matches the picture around it.
 */
#include "raster/MapOverview.h"

#include "raster/CellAveraging.h"
#include "raster/MapPicture.h"
#include "raster/PictureAxis.h"

#include "level/LevelData.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr quint32 kWhitePixel = 0xffffffffu;
constexpr quint32 kMarkPixel = CellAveraging::kMarkPixel;

quint32* Line(QImage& image, int y) {
    return reinterpret_cast<quint32*>(image.scanLine(y));
}

using Axis = PictureAxis;
// PaintSampled splits the units from UnitAtCentre into cell and tile pixel by dividing by
// kTileSize, so both constants must agree.
static_assert(PictureAxis::kZoomOneCell == TileRow::kTileSize);

// The level of detail of the tiles for pixels of that many pixels a cell:
// log2 of the power of two at or above it, at most 16 (level 4).
int DetailFor(std::int64_t cellsAcross, std::int64_t pixelsAcross) {
    int level = 0;
    // Multiplying instead of dividing avoids rounding: 10 cells over 50 pixels are 5 pixels a
    // cell, 4 x 10 is still below 50 and 8 x 10 is not, so the result is level 3.
    while (level < TileColours::kLevels - 1 &&
           (std::int64_t(1) << level) * cellsAcross < pixelsAcross)
        ++level;
    return level;
}

CellAveraging::Picture PictureOf(QImage& image) {
    // The stride is counted in pixels, not bytes, and may exceed the width where lines are padded.
    return {reinterpret_cast<quint32*>(image.bits()),
            image.bytesPerLine() / qsizetype(sizeof(quint32)), image.width(), image.height()};
}

CellAveraging::Region RegionOf(const QRect& pixels) {
    return {pixels.left(), pixels.top(), pixels.width(), pixels.height()};
}

} // namespace

MapOverview::MapOverview(const TileRow& backgroundTiles, const TileRow& elementTiles)
    : backgroundRow(backgroundTiles), elementRow(elementTiles), background(backgroundTiles),
      elements(elementTiles) {}

int MapOverview::ZoomOf(const QSize& levelSize, const QSize& imageSize) {
    // Both axes must match at the same zoom: a map of 10 x 5 cells has zoom 2 at 320 x 160, but
    // 320 x 240 gives 0.
    for (int zoom = 1; zoom <= 4; ++zoom) {
        const std::int64_t cell = std::int64_t(TileRow::kTileSize) * zoom;
        if (levelSize.width() * cell == imageSize.width() &&
            levelSize.height() * cell == imageSize.height())
            return zoom;
    }
    return 0;
}

QRect MapOverview::PixelsOf(const QRect& cells, const QSize& levelSize, const QSize& imageSize) {
    // Cells outside the map have no pixels, so they are cut off before the axes are asked.
    const QRect inMap = cells & QRect(QPoint(0, 0), levelSize);
    if (inMap.isEmpty() || imageSize.isEmpty())
        return {};
    const Axis across{levelSize.width(), imageSize.width()};
    const Axis down{levelSize.height(), imageSize.height()};
    const int left = across.FirstPixel(inMap.left());
    const int top = down.FirstPixel(inMap.top());
    // EndPixel is given the border after the last cell and returns the pixel past the end; QRect's
    // corner is inclusive, hence the - 1.
    return QRect(QPoint(left, top), QPoint(across.EndPixel(inMap.right() + 1) - 1,
                                           down.EndPixel(inMap.bottom() + 1) - 1));
}

QPoint MapOverview::CellAt(const QPoint& pixel, const QSize& levelSize, const QSize& imageSize) {
    if (levelSize.isEmpty() || imageSize.isEmpty())
        return {0, 0};
    const Axis across{levelSize.width(), imageSize.width()};
    const Axis down{levelSize.height(), imageSize.height()};
    // Only negative pixels are clamped here; those past the right or bottom edge go to
    // CellAtCentre as they are.
    return {across.CellAtCentre(std::max(pixel.x(), 0)), down.CellAtCentre(std::max(pixel.y(), 0))};
}

void MapOverview::Draw(const LevelData& level, QImage& image, const Options& options) const {
    // A closed level needs no cells, since it is only filled with white; an open one without cells
    // would leave the axes nothing to scale.
    if (!image.isNull() && (!level.isOpen || (level.width > 0 && level.height > 0)))
        Paint(level, image.rect(), image, options);
}

void MapOverview::Redraw(const LevelData& level, const QRect& cells, QImage& image,
                         const Options& options) const {
    const QRect pixels = PixelsOf(cells, QSize(level.width, level.height), image.size());
    if (!pixels.isEmpty())
        Paint(level, pixels & image.rect(), image, options);
}

void MapOverview::Paint(const LevelData& level, const QRect& pixels, QImage& image,
                        const Options& options) const {
    const QSize levelSize(level.width, level.height);
    if (!level.isOpen) {
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            std::fill_n(Line(image, y) + pixels.left(), pixels.width(), kWhitePixel);
        return;
    }
    // The exact zoom is tested first because such a picture also passes the next test. One axis
    // below a pixel a cell is enough for averaging: 100 x 100 cells in 200 x 50 pixels are
    // averaged.
    if (const int zoom = ZoomOf(levelSize, image.size()); zoom != 0)
        PaintZoom(level, zoom, pixels, image, options);
    else if (image.width() >= level.width && image.height() >= level.height)
        PaintSampled(level, pixels, image, options);
    else {
        // Marks come after the averaging, which would otherwise paint over them; the other two
        // painters draw their marks themselves.
        PaintAveraged(level, pixels, image);
        if (options.marks != nullptr && !options.marks->empty())
            MarkAveraged(level, *options.marks, pixels, image);
    }
}

void MapOverview::PaintZoom(const LevelData& level, int zoom, const QRect& pixels, QImage& image,
                            const Options& options) const {
    const MapPicture::Request request{.level = &level,
                                      .zoom = zoom,
                                      .showGrid = options.showGrid,
                                      .background = backgroundRow,
                                      .elements = elementRow,
                                      .marks = options.marks};
    MapPicture::PaintInto(request, image, pixels, backgroundCache, elementCache);
}

void MapOverview::PaintSampled(const LevelData& level, const QRect& pixels, QImage& image,
                               const Options& options) const {
    const Axis across{level.width, image.width()};
    const Axis down{level.height, image.height()};
    // One level serves both axes, so the axis with fewer pixels a cell decides: 8 pixels across
    // and 2 down give levels 3 and 1, so the tile has 2 x 2 pixels and each is repeated over 4
    // columns.
    const int detail =
        std::min(DetailFor(across.cells, across.pixels), DetailFor(down.cells, down.pixels));
    const int side = 1 << detail;
    const int shift = 4 - detail; // zoom 1 pixels a side per tile pixel, as a shift
    // The cell and the tile pixel of each column painted.
    std::vector<int> columnCell(std::size_t(pixels.width()));
    std::vector<int> columnTexel(std::size_t(pixels.width()));
    // Columns map alike on every row, so they are worked out once. Unit 37 is cell 2, tile pixel
    // 5; at detail 2 the shift is 2, which makes it pixel 1 of 4.
    for (int i = 0; i < pixels.width(); ++i) {
        const int unit = across.UnitAtCentre(pixels.left() + i);
        columnCell[std::size_t(i)] = unit / TileRow::kTileSize;
        columnTexel[std::size_t(i)] = (unit % TileRow::kTileSize) >> shift;
    }
    const CellBitmap* marks =
        options.marks != nullptr && !options.marks->empty() ? options.marks : nullptr;
    for (int j = pixels.top(); j <= pixels.bottom(); ++j) {
        const int unit = down.UnitAtCentre(j);
        const int y = unit / TileRow::kTileSize;
        // Index of the first pixel of this line in a tile of side x side pixels stored line by
        // line.
        const int texelRow = ((unit % TileRow::kTileSize) >> shift) * side;
        // A row is on a cell's edge when the row above or below shows another cell. The picture's
        // own edges count too, and are tested first so that no row outside it is looked up.
        // Neighbours are taken from the whole picture, not the painted part, so Redraw outlines
        // marks as Draw does.
        const bool rowEdge = j == 0 || j == image.height() - 1 || down.CellAtCentre(j - 1) != y ||
                             down.CellAtCentre(j + 1) != y;
        quint32* out = Line(image, j) + pixels.left();
        for (int i = 0; i < pixels.width(); ++i) {
            const int x = columnCell[std::size_t(i)];
            const int texel = texelRow + columnTexel[std::size_t(i)];
            const int element = level.foreground[x][y];
            // An element hides the whole tile. Without element tiles the background shows instead,
            // and without either strip the pixel is white.
            if (element != 0 && !elements.IsEmpty())
                out[i] = elements.Tile(element, detail)[texel];
            else if (!background.IsEmpty())
                out[i] = background.Tile(level.background[x][y], detail)[texel];
            else
                out[i] = kWhitePixel;
            if (marks == nullptr || !marks->Contains(x, y))
                continue;
            const int p = pixels.left() + i;
            if (rowEdge || p == 0 || p == image.width() - 1 || across.CellAtCentre(p - 1) != x ||
                across.CellAtCentre(p + 1) != x)
                out[i] = kMarkPixel;
        }
    }
}

void MapOverview::PaintAveraged(const LevelData& level, const QRect& pixels, QImage& image) const {
    CellAveraging::Colours colours;
    // Entries of a strip without tiles keep this white.
    colours.fill(kWhitePixel);
    for (int i = 0; i < 256; ++i) {
        if (!background.IsEmpty())
            colours[std::size_t(i)] = background.Average(i);
        if (!elements.IsEmpty())
            colours[std::size_t(256 + i)] = elements.Average(i);
    }
    // Without element tiles the foreground is ignored; otherwise cells with an element would come
    // out white instead of showing their tile.
    CellAveraging::Paint(CellAveraging::Cells::Of(level), colours, !elements.IsEmpty(),
                         PictureOf(image), RegionOf(pixels));
}

void MapOverview::MarkAveraged(const LevelData& level, const CellBitmap& marks, const QRect& pixels,
                               QImage& image) const {
    CellAveraging::Mark(level, marks, PictureOf(image), RegionOf(pixels));
}

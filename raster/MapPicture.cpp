/*
 * Paints the map at a whole zoom through MapRaster, treating the image as a client area that holds
 * all of it. Paint checks the size, makes the image and uses caches that last for one call;
 * PaintInto does the drawing and can be called directly to repaint part of an existing image with
 * caches kept between calls.
 */
#include "raster/MapPicture.h"

#include "raster/MapRaster.h"
#include "raster/ScaledTileCache.h"

#include "level/LevelData.h"

namespace MapPicture {

Extent SizeOf(const LevelData& level, int zoom) {
    const std::int64_t cell = std::int64_t(TileRow::kTileSize) * zoom;
    return {level.width * cell, level.height * cell};
}

QImage Paint(const Request& request) {
    const LevelData& level = *request.level;
    const Extent size = SizeOf(level, request.zoom);
    // Checked in 64 bits before the sizes are narrowed to int: 300 cells at zoom 4 are 19200
    // pixels, above kMaxSide.
    if (size.width < 1 || size.height < 1 || size.width > kMaxSide || size.height > kMaxSide)
        return {};
    QImage image(int(size.width), int(size.height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    ScaledTileCache backgroundCache;
    ScaledTileCache elementCache;
    PaintInto(request, image, image.rect(), backgroundCache, elementCache);
    return image;
}

void PaintInto(const Request& request, QImage& image, const QRect& clip,
               ScaledTileCache& backgroundCache, ScaledTileCache& elementCache) {
    const int cell = TileRow::kTileSize * request.zoom;
    // Elements have their own size, a third of the cell but at least 16: 16 pixels up to zoom 3,
    // 21 at zoom 4.
    const int element = MapRaster::ElementExtent(cell);
    MapRaster::Scene scene;
    scene.level = request.level;
    scene.cellWidth = cell;
    scene.cellHeight = cell;
    scene.showGrid = request.showGrid;
    scene.background = backgroundCache.Get(request.background, cell, cell);
    scene.elements = elementCache.Get(request.elements, element, element);
    scene.marks = request.marks;

    MapRaster::Target target;
    target.bits = reinterpret_cast<quint32*>(image.bits());
    target.stride = image.bytesPerLine() / qsizetype(sizeof(quint32));
    target.clip = clip;
    MapRaster::Paint(scene, image.size(), target);
}

} // namespace MapPicture

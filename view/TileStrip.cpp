/*
 * Fills a strip from a file, a built-in bitmap or an image, and draws it directly or through
 * cached scaled copies. All three sources end in Take, which replaces the tiles only on success.
 * The scaled views compare image cache keys, so replaced tiles are noticed on the next request.
 */
#include "view/TileStrip.h"

#include "services/CMessageBox.h"
#include "services/ResourceIds.h"

using TileBitmap::Failure;

bool TileStrip::LoadFromFile(const QString& path, QWidget* messageParent) {
    return Take(TileBitmap::ReadFile(path), true, messageParent);
}

bool TileStrip::LoadFromResource(int resourceId, QWidget* messageParent) {
    if (resourceId != kElementsResource)
        return false;
    return Take(TileBitmap::ReadElements(), false, messageParent);
}

bool TileStrip::CopyTiles(const QImage& source, QWidget* messageParent) {
    return Take(TileBitmap::FromImage(source), false, messageParent);
}

bool TileStrip::Take(TileBitmap::Result read, bool notABitmapShown, QWidget* messageParent) {
    switch (read.failure) {
    case Failure::None:
        tiles = std::move(read.row.tiles);
        tileCount = read.row.tileCount;
        return true;
    case Failure::NoTiles:
        CMessageBox::Show(ResourceId::kNoTiles, MessageButtons::Ok, messageParent);
        return false;
    case Failure::OutOfMemory:
        return false;
    default:
        if (notABitmapShown)
            CMessageBox::Show(ResourceId::kNotABitmap, MessageButtons::Ok, messageParent);
        return false;
    }
}

void TileStrip::DrawTile(QPainter& destination, int x, int y, int width, int height,
                         int index) const {
    Row().Draw(destination, x, y, width, height, index);
}

ScaledTiles TileStrip::Scaled(int width, int height) const {
    // Row() builds a new row on each call, but a copied QImage keeps its cache key, so sizes made
    // earlier still match.
    return scaledCache.Get(Row(), width, height);
}

ScaledTiles TileStrip::ScaledDimmed(int width, int height) const {
    if (dimmedKey != tiles.cacheKey() || dimmedRow.tileCount != tileCount) {
        dimmedRow = Row().Dimmed();
        dimmedKey = tiles.cacheKey();
    }
    // The key compared here is that of the faded image, so a remade dimmedRow drops the old sizes.
    return dimmedCache.Get(dimmedRow, width, height);
}

#include "view/TileStrip.h"

#include "services/CMessageBox.h"
#include "services/ImageFile.h"
#include "services/ResourceIds.h"

#include <QFile>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kNotABitmapMessage = ResourceId::kNotABitmap;
constexpr int kNoTilesMessage = ResourceId::kNoTiles;

bool HasBitmapSignature(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(2) == "BM";
}

void DrawMissingTile(QPainter& painter, int x, int y, int width, int height) {
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    painter.fillRect(x, y, width, height, QColor(255, 0, 255));
    painter.fillRect(x, y, halfWidth, halfHeight, Qt::black);
    painter.fillRect(x + halfWidth, y + halfHeight, width - halfWidth, height - halfHeight,
                     Qt::black);
}

} // namespace

bool TileStrip::LoadFromFile(const QString& path, QWidget* messageParent) {
    QImage image;
    if (HasBitmapSignature(path)) {
        image = ReadImageFile(path, "bmp");
    }
    if (image.isNull()) {
        CMessageBox::Show(kNotABitmapMessage, MessageButtons::Ok, messageParent);
        return false;
    }
    return CopyTiles(image, messageParent);
}

bool TileStrip::LoadFromResource(int resourceId, QWidget* messageParent) {
    if (resourceId != kElementsResource)
        return false;
    const QImage image = ReadImageFile(QStringLiteral(":/res/elements.bmp"), "bmp");
    if (image.isNull())
        return false;
    return CopyTiles(image, messageParent);
}

bool TileStrip::CopyTiles(const QImage& source, QWidget* messageParent) {
    if (source.width() < kTileSize || source.height() < kTileSize) {
        CMessageBox::Show(kNoTilesMessage, MessageButtons::Ok, messageParent);
        return false;
    }
    const int count = std::min(source.width() / kTileSize, kMaxTiles);

    // Straight (not premultiplied) ARGB keeps the colour of every pixel;
    // forcing alpha to 255 then matches a plain copy of the bitmap's colours.
    QImage copy =
        source.copy(0, 0, count * kTileSize, kTileSize).convertToFormat(QImage::Format_ARGB32);
    if (copy.isNull())
        return false;
    for (int y = 0; y < copy.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x)
            line[x] |= 0xff000000u;
    }
    copy.reinterpretAsFormat(QImage::Format_RGB32);

    tiles = std::move(copy);
    tileCount = count;
    return true;
}

void TileStrip::DrawTile(QPainter& destination, int x, int y, int width, int height,
                         int index) const {
    if (tileCount == 0 || width <= 0 || height <= 0)
        return;
    if (index < 0 || index >= tileCount) {
        DrawMissingTile(destination, x, y, width, height);
        return;
    }
    const bool smooth = destination.testRenderHint(QPainter::SmoothPixmapTransform);
    if (smooth)
        destination.setRenderHint(QPainter::SmoothPixmapTransform, false);
    destination.drawImage(QRect(x, y, width, height), tiles,
                          QRect(index * kTileSize, 0, kTileSize, kTileSize));
    if (smooth)
        destination.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

ScaledTiles TileStrip::Scaled(int width, int height) const {
    return scaledCache.Get(*this, width, height);
}

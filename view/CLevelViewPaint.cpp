// The map view's painting: the client area, the edge and the bars' corner
// from the raster painter, straight into the window's backing store where
// it can be written.

#include "view/CLevelView.h"

#include "raster/CellOverlay.h"
#include "raster/MapRaster.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <qdrawutil.h>

#include <optional>

namespace {

// The pixels of painter's image when they can be written directly: a
// 32-bit image whose opaque pixels read 0xffRRGGBB, a whole-pixel move as
// the only transform, plain source-over drawing and a clip that is one
// rectangle. Nothing otherwise.
std::optional<MapRaster::Target> DirectTarget(QPainter& painter, const QSize& clientSize) {
    QPaintDevice* device = painter.device();
    QPaintEngine* engine = painter.paintEngine();
    // A widget's own paint goes to its window's backing store, which raster
    // painting keeps as an image: writing it directly spares an off-screen
    // copy of the whole client.
    if (device != nullptr && device->devType() == QInternal::Widget && engine != nullptr)
        device = engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image)
        return std::nullopt;
    auto* image = static_cast<QImage*>(device);
    switch (image->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        return std::nullopt;
    }
    if (painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate)
        return std::nullopt;
    const QPoint origin(qRound(transform.dx()), qRound(transform.dy()));
    if (origin.x() != transform.dx() || origin.y() != transform.dy())
        return std::nullopt;

    QRect clip = QRect(QPoint(0, 0), clientSize) & image->rect().translated(-origin);
    if (painter.hasClipping()) {
        const QRegion region = painter.clipRegion();
        if (region.rectCount() > 1)
            return std::nullopt;
        clip &= region.boundingRect();
    }
    // The region the window system asked for, in device coordinates.
    if (engine != nullptr && !engine->systemClip().isEmpty()) {
        const QRegion system = engine->systemClip();
        if (system.rectCount() > 1)
            return std::nullopt;
        clip &= system.boundingRect().translated(-origin);
    }
    MapRaster::Target target;
    target.bits = reinterpret_cast<quint32*>(image->bits());
    target.stride = image->bytesPerLine() / qsizetype(sizeof(quint32));
    target.origin = origin;
    target.clip = clip;
    return target;
}

} // namespace

void CLevelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect client = ClientRect();
    // The client first: it covers nearly the whole window and is painted in
    // bands on several threads, so a fresh backing store's memory is touched
    // for the first time there, in parallel, and not by the edge's vertical
    // lines, one page fault per line of the window. The edge and the corner
    // lie outside the client; the order changes no pixel.
    painter.save();
    painter.setClipRect(client);
    painter.translate(client.topLeft());
    PaintClient(painter, client.size());
    painter.restore();
    qDrawWinPanel(&painter, rect(), palette(), true);
    if (horizontalShown && verticalShown) {
        const QRect corner(client.right() + 1, client.bottom() + 1, verticalBar->width(),
                           horizontalBar->height());
        painter.fillRect(corner, palette().color(QPalette::Window));
    }
    if (flashCell) {
        painter.setClipRect(client);
        painter.translate(client.topLeft());
        const QRect cell(flashCell->column * cellWidth - scrollX,
                         flashCell->row * cellHeight - scrollY, cellWidth, cellHeight);
        painter.fillRect(cell, QColor(255, 255, 0, 140));
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
}

void CLevelView::PaintClient(QPainter& painter, const QSize& clientSize) const {
    const LevelData& level = document.Level();
    const CellBitmap& marks = document.Marks();
    MapRaster::Scene scene;
    scene.level = &level;
    scene.cellWidth = cellWidth;
    scene.cellHeight = cellHeight;
    scene.scrollX = scrollX;
    scene.scrollY = scrollY;
    scene.showGrid = showGrid;
    scene.marks = marks.empty() ? nullptr : &marks;
    std::unique_ptr<CellOverlay> overlay;
    AddToolDrawing(scene, overlay);
    scene.showElements = elementsShown;
    if (level.isOpen) {
        scene.background = backgroundDimmed ? backgroundStrip.ScaledDimmed(cellWidth, cellHeight)
                                            : backgroundStrip.Scaled(cellWidth, cellHeight);
        scene.elements = foregroundStrip.Scaled(MapRaster::ElementExtent(cellWidth),
                                                MapRaster::ElementExtent(cellHeight));
    }
    if (const std::optional<MapRaster::Target> target = DirectTarget(painter, clientSize)) {
        MapRaster::PaintInBands(scene, clientSize, *target);
        return;
    }
    // Any other device gets the client painted off-screen first, then copied
    // over in one draw.
    if (clientSize.isEmpty())
        return;
    if (paintBuffer.size() != clientSize)
        paintBuffer = QImage(clientSize, QImage::Format_RGB32);
    if (paintBuffer.isNull())
        return;
    MapRaster::Target buffer;
    buffer.bits = reinterpret_cast<quint32*>(paintBuffer.bits());
    buffer.stride = paintBuffer.bytesPerLine() / qsizetype(sizeof(quint32));
    buffer.clip = paintBuffer.rect();
    MapRaster::PaintInBands(scene, clientSize, buffer);
    painter.drawImage(QPoint(0, 0), paintBuffer);
}

/*
 * Builds levels, tile strips and scenes with known pixels and finds where a picture departs from
 * the expected one. The strip images feed a view's tile strips, the level goes in through the
 * view's document, and a grabbed client area can then be compared by FirstDifference, whose text
 * COMPARE_IMAGES turns into a test failure.
 */
#include "TileTestSupport.h"

#include "raster/ScaledTileCache.h"
#include "view/CLevelView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>

namespace tiletest {

// Index 10 gives red 20 + 2 * 25 = 70 and green 20 + 1 * 25 = 45. The colours repeat after 64
// tiles: index 64 looks like index 0.
QRgb BackgroundColour(int index) {
    return qRgb(20 + index % 8 * 25, 20 + index / 8 % 8 * 25, 200);
}

QRgb ElementColour(int index) {
    return qRgb(20 + index % 8 * 25, 20 + index / 8 % 8 * 25, 100);
}

QImage MakeStripImage(int count, QRgb (*colourOf)(int)) {
    QImage image(count * 16, 16, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int i = 0; i < count; ++i)
        painter.fillRect(i * 16, 0, 16, 16, QColor::fromRgb(colourOf(i)));
    return image;
}

QImage RandomStripImage(int count, QRandomGenerator& random) {
    QImage image(count * 16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, 0xff000000u | (random.generate() & 0xffffffu));
    return image;
}

MapRaster::Scene ZoomedScene(const LevelData& level, const TileRow& background,
                             const TileRow& elements, int zoom, QPoint scroll) {
    const int cell = 16 * zoom;
    const int element = MapRaster::ElementExtent(cell);
    MapRaster::Scene scene;
    // The scene keeps a pointer to level, so level has to outlive it.
    scene.level = &level;
    scene.cellWidth = cell;
    scene.cellHeight = cell;
    scene.scrollX = scroll.x();
    scene.scrollY = scroll.y();
    scene.background = ScaledTileCache().Get(background, cell, cell);
    scene.elements = ScaledTileCache().Get(elements, element, element);
    return scene;
}

void OpenTestLevel(CLevelView& view, int width, int height, QSize clientSize, int zoom,
                   int backgroundTiles) {
    view.BackgroundStrip().CopyTiles(MakeStripImage(backgroundTiles, BackgroundColour));
    view.ForegroundStrip().CopyTiles(MakeStripImage(47, ElementColour));
    LevelData level;
    level.AllocateLayers(width, height);
    level.isOpen = true;
    view.Document().Install(std::move(level));
    view.SetZoom(zoom);
    view.ResizeClient(clientSize);
    // Comes last, once the level, the zoom and the client size are all set.
    view.RefreshScrollBars();
}

void EditLevel(CLevelView& view, const std::function<void(LevelData&)>& edit) {
    LevelData level = view.Document().Level();
    edit(level);
    view.Document().Install(std::move(level));
}

QImage GrabClient(CLevelView& view) {
    // In RGB32 pixel() reports alpha as 0xff, so an alpha channel of the grabbed pixmap cannot
    // count as a difference.
    return view.grab(view.ClientRect()).toImage().convertToFormat(QImage::Format_RGB32);
}

void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               QPoint widgetPoint, Qt::KeyboardModifiers modifiers) {
    const QPointF local(widgetPoint);
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, buttons, modifiers);
    // sendEvent handles the event before it returns, so an event on the stack is enough.
    QCoreApplication::sendEvent(widget, &event);
}

QString FirstDifference(const QImage& actual, const QImage& expected) {
    // Sizes are compared first, because the loops below read both images at the same coordinates.
    if (actual.size() != expected.size())
        return QStringLiteral("size %1 x %2, expected %3 x %4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    // Goes row by row, so the pixel named is the leftmost one of the topmost row that differs; its
    // colours print in hexadecimal, alpha first.
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16)
                    .arg(expected.pixel(x, y), 8, 16);
    return {};
}

} // namespace tiletest

// What the map's picture shows beyond the level, against the picture of a
// level that holds it: a block or shape drawn over the map paints exactly
// as the same cells written into the level, hidden elements as a level
// without them, and the dashed frame only on its bars, black and white by
// the map pixel, so it stands still while the view scrolls.

#include "raster/CellOverlay.h"
#include "raster/MapRaster.h"
#include "support/TileTestSupport.h"

#include "level/LevelData.h"

#include <QImage>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Every image starts in this colour. A pixel the painter leaves alone keeps it, so a place painted
// in only one of two pictures shows up as a difference.
constexpr quint32 kSentinel = 0xff123456u;

// The count and the strip are made from the same number, so each index below tileCount has an
// image in the strip.
TileRow RandomRow(int count, QRandomGenerator& random) {
    TileRow row;
    row.tileCount = count;
    row.tiles = tiletest::RandomStripImage(count, random);
    return row;
}

// Background cells run from 0 to 11. About one foreground cell in three draws a value from 0 to 8
// and the others are 0, so levels have both empty and filled places. Layers are indexed by column
// first, then row.
LevelData RandomLevel(int width, int height, QRandomGenerator& random) {
    LevelData level;
    level.AllocateLayers(width, height);
    level.isOpen = true;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            level.background[x][y] = std::uint8_t(random.bounded(12));
            level.foreground[x][y] = std::uint8_t(random.bounded(3) == 0 ? random.bounded(9) : 0);
        }
    return level;
}

// The settings shared by the pictures of one test. Two calls of Paint with the same settings
// differ only through the level, overlay, element flag or frame passed in, which is what the
// comparisons rely on.
struct Painting {
    TileRow background;
    TileRow elements;
    int zoom = 1;
    int scrollX = 0;
    int scrollY = 0;
    QSize client{150, 110};

    QImage Paint(const LevelData& level, const CellOverlay* overlay = nullptr,
                 bool showElements = true, QRect frame = {}) const {
        MapRaster::Scene scene =
            tiletest::ZoomedScene(level, background, elements, zoom, {scrollX, scrollY});
        scene.overlay = overlay;
        scene.showElements = showElements;
        scene.frame = frame;
        QImage image(client, QImage::Format_RGB32);
        image.fill(kSentinel);
        MapRaster::Target target;
        target.bits = reinterpret_cast<quint32*>(image.bits());
        // The stride is counted in pixels, not bytes: a 32-bit row 150 pixels wide has 600 bytes
        // and gives 150.
        target.stride = image.bytesPerLine() / 4;
        target.clip = image.rect();
        MapRaster::Paint(scene, client, target);
        return image;
    }
};

} // namespace

class TestMapOverlays : public QObject {
    Q_OBJECT
private slots:
    void init();
    void overlaysPaintAsTheCellsWrittenIntoTheLevel_data();
    void overlaysPaintAsTheCellsWrittenIntoTheLevel();
    void hiddenElementsPaintAsALevelWithout();
    void dimmedTilesAreFadedTowardGrey();
    void theFrameIsDashedAlongItsEdgesOnly_data();
    void theFrameIsDashedAlongItsEdgesOnly();

private:
    // The fixed seed repeats the same data on every full run. It is not reseeded between tests, so
    // running one test alone gives it other tiles and levels than a full run does.
    QRandomGenerator random{21};
    Painting painting;
};

// Runs before every data row and draws new strips each time. Zoom and scroll are not reset here,
// so a test that depends on them has to set them itself.
void TestMapOverlays::init() {
    painting.background = RandomRow(10, random); // tiles 10 and 11 are missing
    painting.elements = RandomRow(9, random);
}

void TestMapOverlays::overlaysPaintAsTheCellsWrittenIntoTheLevel_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("scrollX");
    QTest::addColumn<int>("scrollY");
    QTest::addColumn<QPoint>("at"); // the block's top-left cell, also off the map
    for (int zoom = 1; zoom <= 4; ++zoom) {
        QTest::addRow("x%d inside", zoom) << zoom << 0 << 0 << QPoint(1, 2);
        // The scroll is in screen pixels and grows with the zoom: 21 * zoom is one cell of 16 *
        // zoom plus 5 tile pixels, so the view starts in the middle of a cell at every zoom.
        QTest::addRow("x%d scrolled", zoom) << zoom << 7 * zoom << 21 * zoom << QPoint(2, 1);
        QTest::addRow("x%d over the edge", zoom) << zoom << 3 << 0 << QPoint(-2, 6);
    }
}

void TestMapOverlays::overlaysPaintAsTheCellsWrittenIntoTheLevel() {
    QFETCH(int, zoom);
    QFETCH(int, scrollX);
    QFETCH(int, scrollY);
    QFETCH(QPoint, at);
    painting.zoom = zoom;
    painting.scrollX = scrollX;
    painting.scrollY = scrollY;
    const LevelData level = RandomLevel(9, 8, random);

    CellBlock block(4, 3);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) {
            block.SetTile(x, y, std::uint8_t(random.bounded(12)));
            block.SetElement(x, y, std::uint8_t(random.bounded(9)));
        }
    LevelData pasted = level;
    // Cells of the block outside the 9 by 8 map are dropped, as the layers have no place for them.
    // With the block at (-2, 6) it covers columns -2 to 1 and rows 6 to 8, and only columns 0 and
    // 1 of rows 6 and 7 are written.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y)
            if (at.x() + x >= 0 && at.x() + x < 9 && at.y() + y >= 0 && at.y() + y < 8) {
                pasted.background[at.x() + x][at.y() + y] = block.Tile(x, y);
                pasted.foreground[at.x() + x][at.y() + y] = block.Element(x, y);
            }
    const BlockOverlay floating(block, at);
    COMPARE_IMAGES(painting.Paint(level, &floating), painting.Paint(pasted));

    // A filled rectangle of tiles, an outline of elements, a line's runs.
    const QRect rect(QPoint(1, 1), QPoint(6, 5));
    LevelData filled = level;
    LevelData outlined = level;
    for (int x = 1; x <= 6; ++x)
        for (int y = 1; y <= 5; ++y) {
            // Tile 11 has no image in a strip of 10, so this also compares how an overlay and a
            // level cell show a missing tile.
            filled.background[x][y] = 11;
            if (x == 1 || x == 6 || y == 1 || y == 5)
                outlined.foreground[x][y] = 4;
        }
    const auto fill = ShapeOverlay::Filled(rect, ShapeOverlay::Layer::Background, 11);
    COMPARE_IMAGES(painting.Paint(level, &fill), painting.Paint(filled));
    const auto outline = ShapeOverlay::Outline(rect, ShapeOverlay::Layer::Foreground, 4);
    COMPARE_IMAGES(painting.Paint(level, &outline), painting.Paint(outlined));
    LevelData lined = level;
    // Each pair is the first and last column of a run, both included, for one row after another
    // from row 3: columns 0 to 2, then 3 to 4, then 5 to 8.
    const std::vector<std::pair<int, int>> runs{{0, 2}, {3, 4}, {5, 8}};
    for (int i = 0; i < 3; ++i)
        for (int x = runs[i].first; x <= runs[i].second; ++x)
            lined.background[x][3 + i] = 2;
    const auto line = ShapeOverlay::Runs(3, runs, ShapeOverlay::Layer::Background, 2);
    // The bounds enclose all runs together: columns 0 to 8 and rows 3 to 5, with both corners
    // inclusive.
    QCOMPARE(line.Bounds(), QRect(QPoint(0, 3), QPoint(8, 5)));
    COMPARE_IMAGES(painting.Paint(level, &line), painting.Paint(lined));
}

void TestMapOverlays::hiddenElementsPaintAsALevelWithout() {
    for (int zoom = 1; zoom <= 4; ++zoom) {
        painting.zoom = zoom;
        const LevelData level = RandomLevel(7, 6, random);
        LevelData bare = level;
        bare.foreground = CellLayer(7, 6);
        COMPARE_IMAGES(painting.Paint(level, nullptr, false), painting.Paint(bare));
        // Guards the comparison above, which would also hold if no element were in view: with
        // elements shown the two pictures must differ.
        QVERIFY(painting.Paint(level) != painting.Paint(bare));
    }
}

void TestMapOverlays::dimmedTilesAreFadedTowardGrey() {
    TileRow row;
    row.tileCount = 1;
    row.tiles = QImage(16, 16, QImage::Format_RGB32);
    row.tiles.fill(QColor(0, 64, 255));
    const TileRow dimmed = row.Dimmed();
    QCOMPARE(dimmed.tileCount, 1);
    QCOMPARE(dimmed.tiles.size(), row.tiles.size());
    // These values equal the average of each channel with 192, rounded down: 0 gives 96, 64 gives
    // 128 and 255 gives 223.
    QCOMPARE(dimmed.tiles.pixel(5, 9), qRgb(96, 128, 223));
    QCOMPARE(row.tiles.pixel(5, 9), qRgb(0, 64, 255)); // the strip itself is untouched
    // A row without a strip must yield a null image again instead of failing.
    QVERIFY(TileRow().Dimmed().tiles.isNull());
}

void TestMapOverlays::theFrameIsDashedAlongItsEdgesOnly_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("scrollX");
    QTest::addColumn<int>("scrollY");
    QTest::addColumn<QRect>("frame");
    for (int zoom = 1; zoom <= 4; ++zoom) {
        QTest::addRow("x%d one cell", zoom) << zoom << 0 << 0 << QRect(1, 1, 1, 1);
        QTest::addRow("x%d scrolled", zoom) << zoom << 5 * zoom + 3 << 11 << QRect(1, 1, 5, 4);
        // A frame of 30 by 30 cells is larger than the view at every zoom, so only its left and
        // top bars can be seen and the other two must leave no mark.
        QTest::addRow("x%d past the view", zoom) << zoom << 0 << 0 << QRect(0, 0, 30, 30);
    }
}

void TestMapOverlays::theFrameIsDashedAlongItsEdgesOnly() {
    QFETCH(int, zoom);
    QFETCH(int, scrollX);
    QFETCH(int, scrollY);
    QFETCH(QRect, frame);
    painting.zoom = zoom;
    painting.scrollX = scrollX;
    painting.scrollY = scrollY;
    const LevelData level = RandomLevel(30, 30, random);
    // The unframed picture supplies the expected colour of each pixel off the bars, so the frame
    // is also shown to leave its inside and surroundings alone.
    const QImage plain = painting.Paint(level);
    const QImage framed = painting.Paint(level, nullptr, true, frame);
    const int cell = 16 * zoom;
    const int t = MapRaster::FrameThickness(cell);
    const int dash = MapRaster::FrameDash(cell);
    QCOMPARE(t, zoom);
    int onFrame = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const int mapX = x + scrollX;
            const int mapY = y + scrollY;
            const int left = frame.left() * cell;
            const int top = frame.top() * cell;
            // QRect's right and bottom are the last cell inside, so one is added to get the
            // exclusive edge. For QRect(1, 1, 5, 4) at zoom 1 the frame spans map pixels 16 to 95
            // across and 16 to 79 down.
            const int right = (frame.right() + 1) * cell;
            const int bottom = (frame.bottom() + 1) * cell;
            const bool inside = mapX >= left && mapX < right && mapY >= top && mapY < bottom;
            const bool horizontal = inside && (mapY < top + t || mapY >= bottom - t);
            // The corners belong to the horizontal bars, so their dashes are counted along x.
            // Without the exclusion a corner pixel would have two possible colours.
            const bool vertical = inside && !horizontal && (mapX < left + t || mapX >= right - t);
            QRgb expected = plain.pixel(x, y);
            if (horizontal || vertical) {
                // The dash is counted from the map's origin, not from the frame's corner or the
                // view's edge: the first dash pixels are black, the next dash pixels white, and so
                // on.
                const int along = horizontal ? mapX : mapY;
                expected = (along / dash) % 2 == 0 ? 0xff000000u : 0xffffffffu;
                ++onFrame;
            }
            if (framed.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(framed.pixel(x, y), 8, 16)
                                     .arg(expected, 8, 16)));
        }
    // Makes sure that some of the frame was in view; otherwise the loop would pass by comparing
    // only plain pixels.
    QVERIFY(onFrame > 0);
}

QTEST_MAIN(TestMapOverlays)
#include "test_mapoverlays.moc"

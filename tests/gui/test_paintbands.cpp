// The map painted in bands of lines, several at once, against the same
// scene painted whole: every pixel the same, at every zoom, with band
// edges inside cells, on the grid's line and just past it, inside the
// lines an enlargement repeats, under clips, marks, the dashed frame and a
// block floating over the map; nothing written outside the clip.

#include "raster/CellOverlay.h"
#include "raster/MapRaster.h"
#include "support/TileTestSupport.h"

#include "level/LevelData.h"

#include <QImage>
#include <QRandomGenerator>
#include <QTest>

namespace {

constexpr quint32 kSentinel = 0xff123456u;
// Around the client, so that a stray write shows.
constexpr int kMargin = 3;

struct Fixture {
    TileRow background;
    TileRow elements;
    LevelData level;
    CellBitmap marks;
    CellBlock block{5, 4};
    BlockOverlay floating{block, QPoint(2, 3)};

    Fixture(int width, int height, QRandomGenerator& random) : marks(0, width, height) {
        background = {tiletest::RandomStripImage(10, random), 10}; // 10 and 11 are missing
        elements = {tiletest::RandomStripImage(9, random), 9};
        level.AllocateLayers(width, height);
        level.isOpen = true;
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) {
                level.background[x][y] = std::uint8_t(random.bounded(12));
                level.foreground[x][y] = std::uint8_t(random.bounded(9));
                if (random.bounded(5) == 0)
                    marks.Set(x, y);
            }
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 4; ++y) {
                block.SetTile(x, y, std::uint8_t(random.bounded(12)));
                block.SetElement(x, y, std::uint8_t(random.bounded(9)));
            }
    }

    MapRaster::Scene SceneAt(int zoom, bool grid, QPoint scroll) const {
        MapRaster::Scene scene = tiletest::ZoomedScene(level, background, elements, zoom, scroll);
        scene.showGrid = grid;
        scene.marks = &marks;
        scene.overlay = &floating;
        scene.frame = QRect(1, 2, 6, 5);
        return scene;
    }
};

// The client of size painted through paint into an image kMargin pixels
// larger on every side, only the pixels of clip (client coordinates).
template <class PaintFunction>
QImage Painted(QSize client, const QRect& clip, PaintFunction paint) {
    QImage image(client + QSize(2 * kMargin, 2 * kMargin), QImage::Format_RGB32);
    image.fill(kSentinel);
    MapRaster::Target target;
    target.bits = reinterpret_cast<quint32*>(image.bits());
    target.stride = image.bytesPerLine() / 4;
    target.origin = QPoint(kMargin, kMargin);
    target.clip = clip;
    paint(client, target);
    return image;
}

} // namespace

class TestPaintBands : public QObject {
    Q_OBJECT
private slots:
    void bandsPaintAsOnePaint_data();
    void bandsPaintAsOnePaint();
    void aLargeClipIsCutIntoBands_data();
    void aLargeClipIsCutIntoBands();

private:
    QRandomGenerator random{20261219u};
};

void TestPaintBands::bandsPaintAsOnePaint_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<int>("bandLines");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QRect>("clip");
    const QRect whole(0, 0, 150, 110);
    const QRect inside(13, 21, 97, 50);
    for (int zoom = 1; zoom <= 4; ++zoom) {
        const int cell = 16 * zoom;
        for (bool grid : {true, false}) {
            const char* gridName = grid ? "on" : "off";
            for (int lines : {1, 7, cell - 1, cell, cell + 1})
                // The first band's last line is the grid's; then its first
                // line is; then both lie inside cells.
                for (int scrollY : {0, cell - 1, 5})
                    QTest::addRow("zoom %d, grid %s, bands of %d, scroll %d", zoom, gridName, lines,
                                  scrollY)
                        << zoom << grid << lines << QPoint(3 * zoom + 1, scrollY) << whole;
            for (int lines : {1, 2 * zoom + 1, cell})
                QTest::addRow("zoom %d, grid %s, bands of %d, clip inside", zoom, gridName, lines)
                    << zoom << grid << lines << QPoint(37, 29) << inside;
        }
    }
}

void TestPaintBands::bandsPaintAsOnePaint() {
    QFETCH(int, zoom);
    QFETCH(bool, grid);
    QFETCH(int, bandLines);
    QFETCH(QPoint, scroll);
    QFETCH(QRect, clip);
    const Fixture fixture(14, 12, random);
    const MapRaster::Scene scene = fixture.SceneAt(zoom, grid, scroll);
    const QSize client(150, 110);
    const QImage whole = Painted(client, clip, [&](QSize size, const MapRaster::Target& target) {
        MapRaster::Paint(scene, size, target);
    });
    const QImage banded = Painted(client, clip, [&](QSize size, const MapRaster::Target& target) {
        MapRaster::PaintInBands(scene, size, target, bandLines);
    });
    COMPARE_IMAGES(banded, whole);
}

// Clips large enough to be cut into bands unasked, some wider than the map.
void TestPaintBands::aLargeClipIsCutIntoBands_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QRect>("clip");
    for (int zoom = 1; zoom <= 4; ++zoom) {
        QTest::addRow("zoom %d, screen", zoom)
            << zoom << QSize(1920, 1080) << QRect(0, 0, 1920, 1080);
        QTest::addRow("zoom %d, part", zoom) << zoom << QSize(1920, 1080) << QRect(5, 9, 1201, 997);
    }
}

void TestPaintBands::aLargeClipIsCutIntoBands() {
    QFETCH(int, zoom);
    QFETCH(QSize, client);
    QFETCH(QRect, clip);
    const Fixture fixture(100, 60, random);
    const MapRaster::Scene scene = fixture.SceneAt(zoom, true, QPoint(7 * zoom, 11 * zoom));
    const QImage whole = Painted(client, clip, [&](QSize size, const MapRaster::Target& target) {
        MapRaster::Paint(scene, size, target);
    });
    const QImage banded = Painted(client, clip, [&](QSize size, const MapRaster::Target& target) {
        MapRaster::PaintInBands(scene, size, target);
    });
    COMPARE_IMAGES(banded, whole);
}

QTEST_MAIN(TestPaintBands)
#include "test_paintbands.moc"

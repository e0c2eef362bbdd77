/*
 * Drives a CLevelView through simulated mouse events, scroll codes and commands, then checks the
 * outcome in the level data, in the view's state and in the pixels of a grabbed client image.
 * Tests usually open a level of a given cell count, client size and zoom, change it through
 * EditLevel or the mouse, and compare. Tiles and elements are recognised by one flat colour each,
 * so a single pixel tells which one was drawn there. Cells are 16 pixels times the zoom, and
 * layers are indexed [x][y], column first. Expected positions are worked out by hand from these
 * sizes, so a change to cell size, scroll range or grid placement shows up as wrong numbers here.
 */
#include "support/TileTestSupport.h"
#include "view/CLevelView.h"

#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace tiletest;

namespace {

// White is what the view shows where there is no map; black is the colour of the grid lines.
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);

// Background tile of cell (x, y) in the painting tests: distinct per
// column within a row and per row within a column.
int TileOf(int x, int y) {
    // Column 4, row 1 gives 4 + 3 = 7. The modulo keeps tile numbers within 0 to 63, so different
    // cells can share one, such as (3, 0) and (0, 1).
    return (x + 3 * y) % 64;
}

// Goes through EditLevel, like the other direct level changes here, and covers the level's own
// width and height, so it works for any size that has been opened.
void FillBackground(CLevelView& view) {
    EditLevel(view, [](LevelData& level) {
        for (int x = 0; x < level.width; ++x)
            for (int y = 0; y < level.height; ++y)
                level.background[x][y] = std::uint8_t(TileOf(x, y));
    });
}

// Scans the whole image, so comparing the result with a one-colour set proves that no pixel
// differs, and contains() proves that a colour occurs somewhere or nowhere.
QSet<QRgb> ColoursIn(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

// Widget coordinates of a client point.
QPoint W(int x, int y) {
    // Mouse events are addressed to the widget, whose edge lies outside the client area. Without
    // this shift a point near a cell border could land in the neighbouring cell.
    return {x + CLevelView::kEdge, y + CLevelView::kEdge};
}

// The button is passed twice: as the one that caused the event and as the one now held down.
void Press(CLevelView& view, QPoint client, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    SendMouse(&view, QEvent::MouseButtonPress, button, button, W(client.x(), client.y()),
              modifiers);
}

// A move has no causing button, only held ones. The default pretends the left button is still
// down, so whether a move paints depends on the view's drag state.
void Move(CLevelView& view, QPoint client, Qt::MouseButtons buttons = Qt::LeftButton) {
    SendMouse(&view, QEvent::MouseMove, Qt::NoButton, buttons, W(client.x(), client.y()));
}

// The held buttons are empty because Qt reports the state after the release.
void Release(CLevelView& view, QPoint client, Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(&view, QEvent::MouseButtonRelease, button, Qt::NoButton, W(client.x(), client.y()));
}

} // namespace

// Qt Test runs the private slots one by one in the order of declaration and treats init, cleanup
// and the _data slots specially. A test added here needs its declaration in this section to be
// run.
class TestLevelView : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, and again before each row of a data-driven one, so zoom,
    // scroll position, palettes and drag state never carry over from one to the next.
    void init();
    // Also runs after a failed check has returned early from a test, so the view is deleted here
    // and not in the tests themselves.
    void cleanup();

    // Painting
    void withoutLevelEverythingIsWhiteAndDisabled();
    void zoom2ScrolledBy40();
    void smallLevelLeavesWhiteAndHidesBars();
    void lastScrollPositionShowsOneWhiteColumn();
    void elementSizeAndPlacePerZoom_data();
    void elementSizeAndPlacePerZoom();
    void gridOffLeavesNoBlackPixel();
    void elementZeroIsNeverDrawn();
    void tileBeyondTheStripShowsTheMarker();
    void farCornerOfAHugeLevel();

    // Scrolling and commands
    void scrollCodes_data();
    void scrollCodes();
    void barActionsScrollLive();
    void zoomKeepsScrollPixels();
    void barsAppearTogetherWhenOneNeedsTheOther();
    void commandsFollowTheirEnabledState();

    // Editing
    void leftPressPaintsTheCellUnderThePoint();
    void dragPaintsWhileCapturedAlsoLeftOfTheMap();
    void modifiedFlagRules();
    void shiftPressFillsTheRegion();
    void shiftDuringDragPaintsInstead();
    void rightPressSetsTheElementOnly();
    void doubleClicksAreIgnored();
    void pressWithoutLevelStillStartsADrag();
    void twoViewsEditTwoDocuments();

private:
    // Owned by the fixture: created in init(), deleted in cleanup(), and valid only in between.
    CLevelView* view = nullptr;
};

void TestLevelView::init() {
    view = new CLevelView;
    view->show();
    // Waits until the window is really on screen, since visibility of bars and palettes is checked
    // later. If this fails, the test function itself is not run.
    QVERIFY(QTest::qWaitForWindowExposed(view));
}

void TestLevelView::cleanup() {
    delete view;
    view = nullptr;
}

void TestLevelView::withoutLevelEverythingIsWhiteAndDisabled() {
    view->ResizeClient(QSize(120, 80));
    QCOMPARE(ColoursIn(GrabClient(*view)), QSet<QRgb>{kWhite});
    QVERIFY(!view->IsScrollBarShown(Qt::Horizontal));
    QVERIFY(!view->IsScrollBarShown(Qt::Vertical));
    // These commands need an open level. OnUpdateCommand must still return true for them, which
    // means the id is known, while leaving them disabled.
    for (int id : {32772, 32773, 32774, 32775, 32779, 32771}) {
        CCmdUI ui;
        ui.id = id;
        QVERIFY(view->OnUpdateCommand(ui));
        QVERIFY2(!ui.enabled, qPrintable(QString::number(id)));
    }
    // The foreground palette does not depend on a level: its command is enabled from the start,
    // and checked because the palette begins visible.
    CCmdUI foreground;
    foreground.id = 32776;
    QVERIFY(view->OnUpdateCommand(foreground));
    QVERIFY(foreground.enabled);
    QVERIFY(foreground.checked);
}

void TestLevelView::zoom2ScrolledBy40() {
    // At zoom 2 a cell is 32 pixels, so the map is 320 x 320 and the 100 x 60 client shows only
    // part of it.
    OpenTestLevel(*view, 10, 10, QSize(100, 60), 2);
    FillBackground(*view);
    EditLevel(*view, [&](LevelData& level) { level.foreground[1][0] = 7; });
    QCOMPARE(view->ClientRect().size(), QSize(100, 60));
    view->ApplyScrollCode(Qt::Horizontal, CLevelView::kThumbPosition, 40);
    QCOMPARE(view->ScrollX(), 40);
    QCOMPARE(view->ScrollY(), 0);

    const QImage image = GrabClient(*view);
    // Columns 1 to 4 start at x -8, 24, 56 and 88; their last pixel column
    // is the grid line.
    for (int c = 0; c < 4; ++c) {
        const int left = -8 + c * 32;
        const int last = left + 31;
        for (int r = 0; r < 2; ++r) {
            // Screen column c is map column c + 1, because scrolling by 40 pixels hides column 0
            // and the first 8 pixels of column 1.
            const QRgb tile = BackgroundColour(TileOf(c + 1, r));
            const int y = r * 32 + 2;
            // The sample points are clamped to the image: column 1 begins at -8 and is read at 0,
            // column 4 ends at 119 and is read at 99. Two pixels below the row's top keeps clear
            // of the element, which starts at y 16.
            QCOMPARE(image.pixel(std::max(left, 0), y), tile);
            QCOMPARE(image.pixel(std::min(last - 1, 99), y), tile);
            if (last < 100)
                QCOMPARE(image.pixel(last, y), kBlack);
        }
        QCOMPARE(image.pixel(std::max(left, 0), 31), kBlack);
    }
    // Client (99, 59) is map pixel (139, 59), and dividing by 32 gives column 4, row 1.
    QCOMPARE(image.pixel(99, 59), BackgroundColour(TileOf(4, 1)));
    // The element of column 1, row 0: 16 x 16 at (8, 16), under the grid.
    QCOMPARE(image.pixel(8, 16), ElementColour(7));
    // The element reaches to (23, 31), but the grid covers its last column and row, so (22, 30) is
    // the last pixel that still shows it.
    QCOMPARE(image.pixel(22, 30), ElementColour(7));
    QCOMPARE(image.pixel(7, 16), BackgroundColour(TileOf(1, 0)));
    QCOMPARE(image.pixel(8, 15), BackgroundColour(TileOf(1, 0)));
    QCOMPARE(image.pixel(23, 30), kBlack);
    QCOMPARE(image.pixel(22, 31), kBlack);
}

void TestLevelView::smallLevelLeavesWhiteAndHidesBars() {
    // Zoom is left at its default of 1, so 4 x 3 cells make a map of 64 x 48 pixels, well inside
    // the 200 x 100 client.
    OpenTestLevel(*view, 4, 3, QSize(200, 100));
    FillBackground(*view);
    QVERIFY(!view->IsScrollBarShown(Qt::Horizontal));
    QVERIFY(!view->IsScrollBarShown(Qt::Vertical));
    QCOMPARE(view->ScrollX(), 0);
    QCOMPARE(view->ScrollY(), 0);

    const QImage image = GrabClient(*view);
    QCOMPARE(image.size(), QSize(200, 100));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            QRgb expected = kWhite;
            if (x < 64 && y < 48) {
                // The grid line is the last pixel column and row of a cell, at 15, 31, 47 and so
                // on, and not the first.
                const bool line = x % 16 == 15 || y % 16 == 15;
                expected = line ? kBlack : BackgroundColour(TileOf(x / 16, y / 16));
            }
            // Compares by hand so that a failure names the pixel, which a plain colour comparison
            // inside the loop would not.
            if (image.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
}

void TestLevelView::lastScrollPositionShowsOneWhiteColumn() {
    OpenTestLevel(*view, 64, 64, QSize(300, 200));
    FillBackground(*view);
    const ScrollInfo horizontal = view->ScrollState(Qt::Horizontal);
    QCOMPARE(horizontal.minimum, 0);
    // The maximum is the map width itself, 64 x 16 = 1024, and not the last map pixel 1023. The
    // last position is therefore 1024 - 300 + 1 = 725, one pixel further than needed to show the
    // whole map.
    QCOMPARE(horizontal.maximum, 1024);
    QCOMPARE(horizontal.page, 300);
    view->ApplyScrollCode(Qt::Horizontal, CLevelView::kBottom);
    QCOMPARE(view->ScrollX(), 725);
    view->ApplyScrollCode(Qt::Horizontal, CLevelView::kThumbTrack, 5000);
    // A thumb value beyond the range is cut to the last position instead of being refused.
    QCOMPARE(view->ScrollX(), 725);

    const QImage image = GrabClient(*view);
    // Client x 299 is map pixel 725 + 299 = 1024, the first one past the map. The two checks below
    // are map pixels 1023, the last grid line, and 1022, inside column 63.
    for (int y = 0; y < 200; ++y)
        QCOMPARE(image.pixel(299, y), kWhite);
    QCOMPARE(image.pixel(298, 3), kBlack);
    QCOMPARE(image.pixel(297, 3), BackgroundColour(TileOf(63, 0)));
}

void TestLevelView::elementSizeAndPlacePerZoom_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("size");
    // The sizes fit the larger of 16 and a third of the cell, rounded down: 48 / 3 = 16 at zoom 3
    // and 64 / 3 = 21 at zoom 4.
    QTest::newRow("zoom 1") << 1 << 16;
    QTest::newRow("zoom 2") << 2 << 16;
    QTest::newRow("zoom 3") << 3 << 16;
    QTest::newRow("zoom 4") << 4 << 21;
}

void TestLevelView::elementSizeAndPlacePerZoom() {
    QFETCH(int, zoom);
    QFETCH(int, size);
    OpenTestLevel(*view, 1, 1, QSize(100, 100), zoom);
    EditLevel(*view, [&](LevelData& level) { level.foreground[0][0] = 46; });
    // The grid is switched off so that the last column and row of the cell can be compared as
    // well.
    view->OnCommand(CLevelView::kCmdGrid);
    QVERIFY(!view->ShowGrid());

    const int cell = 16 * zoom;
    // The element sits in the bottom right corner of the cell. At zoom 1 this is 16 - 16 = 0, so
    // the element hides the whole tile; at zoom 4 it is 64 - 21 = 43.
    const int left = cell - size;
    const QImage image = GrabClient(*view);
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
            const bool inElement = x >= left && y >= left;
            QCOMPARE(image.pixel(x, y), inElement ? ElementColour(46) : BackgroundColour(0));
        }
    // The level has a single cell, so the pixel just to its right is already off the map.
    QCOMPARE(image.pixel(cell, cell - 1), kWhite);
    if (zoom == 4)
        QCOMPARE(left, 43);
}

void TestLevelView::gridOffLeavesNoBlackPixel() {
    OpenTestLevel(*view, 8, 8, QSize(100, 90), 1);
    FillBackground(*view);
    EditLevel(*view, [&](LevelData& level) { level.foreground[2][3] = 5; });
    // Finding black while the grid is on shows that the check for its absence below can fail at
    // all.
    QVERIFY(ColoursIn(GrabClient(*view)).contains(kBlack));

    view->OnCommand(CLevelView::kCmdGrid);
    const QImage image = GrabClient(*view);
    QVERIFY(!ColoursIn(image).contains(kBlack));
    QCOMPARE(image.pixel(15, 15), BackgroundColour(TileOf(0, 0)));
    // Cell (2, 3) covers x 32 to 47 and y 48 to 63, so this is its last corner pixel, which a grid
    // line would otherwise cover.
    QCOMPARE(image.pixel(47, 63), ElementColour(5));

    view->OnCommand(CLevelView::kCmdGrid);
    QVERIFY(view->ShowGrid());
    QCOMPARE(GrabClient(*view).pixel(15, 3), kBlack);
}

void TestLevelView::elementZeroIsNeverDrawn() {
    OpenTestLevel(*view, 6, 6, QSize(96, 96), 2);
    FillBackground(*view);
    QVERIFY(!ColoursIn(GrabClient(*view)).contains(ElementColour(0)));
    // Repeats the search with element 1, to show that elements are drawn in this setup and that
    // the first result is due to the value 0.
    EditLevel(*view, [&](LevelData& level) { level.foreground[0][0] = 1; });
    QVERIFY(ColoursIn(GrabClient(*view)).contains(ElementColour(1)));
}

void TestLevelView::tileBeyondTheStripShowsTheMarker() {
    OpenTestLevel(*view, 2, 1, QSize(64, 32), 1, 7);
    EditLevel(*view, [&](LevelData& level) {
        level.background[1][0] = 200;
        level.foreground[0][0] = 47;
    });
    // The marker contains black itself, so the grid has to be off for black in these cells to come
    // from the marker.
    view->OnCommand(CLevelView::kCmdGrid);
    const QImage image = GrabClient(*view);
    const QSet<QRgb> marker{qRgb(255, 0, 255), kBlack};
    QCOMPARE(ColoursIn(image.copy(16, 0, 16, 16)), marker);
    // At zoom 1 an element fills its whole cell, so this area shows the marker of element 47 and
    // nothing of the tile below. Element 46 is still drawn normally in elementSizeAndPlacePerZoom.
    QCOMPARE(ColoursIn(image.copy(0, 0, 16, 16)), marker);
    QCOMPARE(ColoursIn(image.copy(32, 0, 32, 32)), QSet<QRgb>{kWhite});
}

void TestLevelView::farCornerOfAHugeLevel() {
    // The map is 4096 x 64 = 262144 pixels each way, so scroll positions and pixel coordinates go
    // far beyond 16 bits here.
    OpenTestLevel(*view, 4096, 4096, QSize(200, 150), 4);
    EditLevel(*view, [&](LevelData& level) {
        level.background[4095][4095] = 9;
        level.foreground[4095][4095] = 33;
    });
    view->ApplyScrollCode(Qt::Horizontal, CLevelView::kBottom);
    view->ApplyScrollCode(Qt::Vertical, CLevelView::kBottom);
    // Again maximum - page + 1: 262144 - 200 + 1 across and 262144 - 150 + 1 down, which leaves
    // one white column and row at the far edges.
    QCOMPARE(view->ScrollX(), 4096 * 64 - 199);
    QCOMPARE(view->ScrollY(), 4096 * 64 - 149);
    const QImage image = GrabClient(*view);
    QCOMPARE(image.pixel(199, 149), kWhite);
    QCOMPARE(image.pixel(197, 147), ElementColour(33));
    // Cell (4095, 4095) spans x 135 to 198 and y 85 to 148.
    QCOMPARE(image.pixel(135, 85), BackgroundColour(9));
    // The neighbour, column 4094, ends at x 134 with its grid line and shows its untouched tile 0
    // at 133.
    QCOMPARE(image.pixel(134, 85), kBlack);
    QCOMPARE(image.pixel(133, 85), BackgroundColour(0));
    // The 21-pixel element starts 43 pixels into the cell: 135 + 43 = 178 and 85 + 43 = 128.
    QCOMPARE(image.pixel(178, 128), ElementColour(33));
    QCOMPARE(image.pixel(177, 128), BackgroundColour(9));
}

void TestLevelView::scrollCodes_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("thumb");
    QTest::addColumn<int>("expected");
    // A 64-column level at zoom 3 in a 300-pixel client: range 0 to 3072,
    // page 300, last position 2773.
    QTest::newRow("line left clamps at 0") << 5 << 0 << 0 << 0;
    // A line step is a fixed 16 pixels and does not grow with the 48-pixel cells of zoom 3.
    QTest::newRow("line right is 16 pixels at zoom 3") << 100 << 1 << 0 << 116;
    QTest::newRow("page left") << 1000 << 2 << 0 << 700;
    // A page step is the full client width of 300 pixels, with no overlap.
    QTest::newRow("page right") << 1000 << 3 << 0 << 1300;
    QTest::newRow("page right clamps") << 2700 << 3 << 0 << 2773;
    QTest::newRow("thumb position") << 0 << 4 << 1234 << 1234;
    QTest::newRow("thumb track") << 0 << 5 << 77 << 77;
    QTest::newRow("thumb below range") << 50 << 5 << -20 << 0;
    QTest::newRow("top") << 900 << 6 << 0 << 0;
    QTest::newRow("bottom") << 900 << 7 << 0 << 2773;
    // The thumb value of 5 must be ignored for this code and the next, so the position stays at
    // 900.
    QTest::newRow("end scroll") << 900 << 8 << 5 << 900;
    QTest::newRow("unknown code") << 900 << 42 << 5 << 900;
}

void TestLevelView::scrollCodes() {
    QFETCH(int, start);
    QFETCH(int, code);
    QFETCH(int, thumb);
    QFETCH(int, expected);
    OpenTestLevel(*view, 64, 4, QSize(300, 100), 3);
    view->ApplyScrollCode(Qt::Horizontal, CLevelView::kThumbPosition, start);
    // Confirms that the start position was reached without being clamped, so that the expected
    // value measures the tested code alone.
    QCOMPARE(view->ScrollX(), start);
    view->ApplyScrollCode(Qt::Horizontal, code, thumb);
    QCOMPARE(view->ScrollX(), expected);
    // The bar must report the same position as the view, since the two could otherwise drift
    // apart.
    QCOMPARE(view->ScrollState(Qt::Horizontal).position, expected);
}

void TestLevelView::barActionsScrollLive() {
    OpenTestLevel(*view, 64, 64, QSize(300, 200), 2);
    QScrollBar* bar = nullptr;
    // The view does not hand out its bars here, so the vertical one is found among its children by
    // orientation.
    for (QScrollBar* child : view->findChildren<QScrollBar*>())
        if (child->orientation() == Qt::Vertical)
            bar = child;
    QVERIFY(bar);
    QVERIFY(bar->isVisible());
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(view->ScrollY(), 16);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page is the client height: 16 + 200 = 216.
    QCOMPARE(view->ScrollY(), 216);
    // Dragging the thumb moves the map while the thumb moves.
    bar->setSliderDown(true);
    bar->setSliderPosition(500);
    QCOMPARE(view->ScrollY(), 500);
    bar->setSliderPosition(5000);
    // The map is 64 x 32 = 2048 pixels high, and 2048 - 200 + 1 = 1849 is the last position.
    QCOMPARE(view->ScrollY(), 2048 - 199);
    bar->setSliderDown(false);
    QCOMPARE(GrabClient(*view).pixel(10, 199), kWhite);
}

void TestLevelView::zoomKeepsScrollPixels() {
    OpenTestLevel(*view, 64, 64, QSize(300, 200), 1);
    view->ApplyScrollCode(Qt::Horizontal, CLevelView::kThumbPosition, 100);
    view->OnCommand(CLevelView::kCmdZoom4);
    QCOMPARE(view->Zoom(), 4);
    QCOMPARE(view->CellWidth(), 64);
    QCOMPARE(view->CellHeight(), 64);
    // The position is kept in pixels and not in cells: at 100 the left edge was in column 6 at
    // zoom 1 and is in column 1 at zoom 4.
    QCOMPARE(view->ScrollX(), 100);
    QCOMPARE(view->ScrollState(Qt::Horizontal).maximum, 4096);

    // Back to zoom 1 with the bar at its end: the smaller range cuts it.
    view->ApplyScrollCode(Qt::Horizontal, CLevelView::kBottom);
    view->OnCommand(CLevelView::kCmdZoom1);
    // The end at zoom 4 is 4096 - 299 = 3797, beyond the zoom 1 range, so it is cut to 1024 - 299
    // = 725.
    QCOMPARE(view->ScrollX(), 725);
}

void TestLevelView::barsAppearTogetherWhenOneNeedsTheOther() {
    // 160 x 160 of map in a 160 x 150 area: the vertical bar takes width,
    // after which the map no longer fits across either.
    OpenTestLevel(*view, 10, 10, QSize(100, 100));
    view->resize(160 + 2 * CLevelView::kEdge, 150 + 2 * CLevelView::kEdge);
    // Lets pending events be handled before the bars are worked out from the new size.
    QTest::qWait(0);
    view->RefreshScrollBars();
    QVERIFY(view->IsScrollBarShown(Qt::Horizontal));
    QVERIFY(view->IsScrollBarShown(Qt::Vertical));
    const QRect client = view->ClientRect();
    QVERIFY(client.width() < 160);
    // The page sizes must come from the client area that remains once both bars have taken their
    // room.
    QCOMPARE(view->ScrollState(Qt::Horizontal).page, client.width());
    QCOMPARE(view->ScrollState(Qt::Vertical).page, client.height());

    // Larger than the map: both bars go, and the client takes all the room.
    view->resize(300, 300);
    QTest::qWait(0);
    view->RefreshScrollBars();
    QVERIFY(!view->IsScrollBarShown(Qt::Horizontal));
    QVERIFY(!view->IsScrollBarShown(Qt::Vertical));
    QCOMPARE(view->ClientRect().size(),
             QSize(300 - 2 * CLevelView::kEdge, 300 - 2 * CLevelView::kEdge));
}

void TestLevelView::commandsFollowTheirEnabledState() {
    // Without a level the zoom and grid commands are disabled and not carried out.
    QVERIFY(view->OnCommand(CLevelView::kCmdZoom3));
    QCOMPARE(view->Zoom(), 1);
    QVERIFY(view->OnCommand(CLevelView::kCmdGrid));
    QVERIFY(view->ShowGrid());
    QVERIFY(view->OnCommand(CLevelView::kCmdBackgroundPalette));
    QVERIFY(!view->BackgroundPalette().isVisible());
    // The foreground palette command is always there.
    QVERIFY(view->OnCommand(CLevelView::kCmdForegroundPalette));
    QVERIFY(!view->ForegroundPalette().isVisible());
    QVERIFY(view->OnCommand(CLevelView::kCmdForegroundPalette));
    QVERIFY(view->ForegroundPalette().isVisible());

    OpenTestLevel(*view, 32, 32, QSize(100, 100));
    QVERIFY(view->OnCommand(CLevelView::kCmdZoom3));
    QCOMPARE(view->Zoom(), 3);
    for (int id = 32772; id <= 32775; ++id) {
        CCmdUI ui;
        ui.id = id;
        QVERIFY(view->OnUpdateCommand(ui));
        QVERIFY(ui.enabled);
        // Exactly one zoom command may be checked, the one for the current zoom.
        QCOMPARE(ui.checked, id == 32774);
    }
    CCmdUI background;
    background.id = CLevelView::kCmdBackgroundPalette;
    QVERIFY(view->OnUpdateCommand(background));
    QVERIFY(background.enabled);
    QVERIFY(!background.checked);
    view->OnCommand(CLevelView::kCmdBackgroundPalette);
    QVERIFY(view->BackgroundPalette().isVisible());
    // The same object is passed again, so the update has to overwrite the old unchecked state.
    QVERIFY(view->OnUpdateCommand(background));
    QVERIFY(background.checked);

    CCmdUI unknown;
    unknown.id = 12345;
    QVERIFY(!view->OnUpdateCommand(unknown));
    QVERIFY(!view->OnCommand(12345));
}

void TestLevelView::leftPressPaintsTheCellUnderThePoint() {
    OpenTestLevel(*view, 20, 20, QSize(100, 100));
    view->ApplyScrollCode(Qt::Horizontal, CLevelView::kThumbPosition, 20);
    view->BackgroundPalette().selected = 4;
    // Client x 5 plus the scroll position of 20 is map pixel 25, which lies in column 1 (16 to
    // 31).
    Press(*view, {5, 5});
    QCOMPARE(view->Document().Level().background[1][0], 4);
    QCOMPARE(view->Document().Level().background[0][0], 0);
    QVERIFY(view->IsDragging());
    Release(*view, {5, 5});
    QVERIFY(!view->IsDragging());
    QVERIFY(GrabClient(*view).pixel(5, 5) == BackgroundColour(4));
}

void TestLevelView::dragPaintsWhileCapturedAlsoLeftOfTheMap() {
    OpenTestLevel(*view, 10, 10, QSize(100, 100));
    view->BackgroundPalette().selected = 2;
    Press(*view, {40, 40});
    QCOMPARE(view->Document().Level().background[2][2], 2);
    Move(*view, {56, 40});
    QCOMPARE(view->Document().Level().background[3][2], 2);
    // The palette is read at every move.
    view->BackgroundPalette().selected = 5;
    Move(*view, {72, 40});
    QCOMPARE(view->Document().Level().background[4][2], 5);
    // Up to one cell left of the map still gives column 0.
    Move(*view, {-3, 20});
    QCOMPARE(view->Document().Level().background[0][1], 5);
    Move(*view, {-16, 36});
    Move(*view, {-20, -5});
    // Row 2 of column 0 is still untouched: the move to (-16, 36) was already a full cell outside.
    QCOMPARE(view->Document().Level().background[0][2], 0);
    Move(*view, {5, -3});
    QCOMPARE(view->Document().Level().background[0][0], 5);
    Release(*view, {5, -3});
    QVERIFY(!view->IsDragging());
    // Moving after the release paints nothing.
    Move(*view, {90, 90}, Qt::NoButton);
    QCOMPARE(view->Document().Level().background[5][5], 0);
}

// Every edit marks the level modified and is announced with the cells it
// changed; what changes no cell and marks nothing is not.
void TestLevelView::modifiedFlagRules() {
    OpenTestLevel(*view, 4, 4, QSize(64, 64));
    // Counts the announcements; the first argument of the signal is the changed area in cells, not
    // in pixels.
    QSignalSpy announced(&view->Document(), &LevelDocument::cellsChanged);
    const auto lastRect = [&] { return announced.last().at(0).toRect(); };
    const auto markSaved = [&] {
        // Clears only the flag and must not announce anything itself, or the counts below would be
        // off.
        EditLevel(*view, [](LevelData& level) { level.isModified = false; });
    };
    view->BackgroundPalette().selected = 0;
    QVERIFY(!view->Document().IsModified());
    // A press on a cell that already holds the tile still marks the level.
    Press(*view, {3, 3});
    QVERIFY(view->Document().IsModified());
    QCOMPARE(announced.count(), 1);
    QCOMPARE(lastRect(), QRect(0, 0, 1, 1));
    markSaved();
    // Unlike a press, a move over cells that already hold the selected tile neither marks the
    // level nor announces anything.
    Move(*view, {5, 5});
    Move(*view, {20, 5});
    QVERIFY(!view->Document().IsModified());
    QCOMPARE(announced.count(), 1);
    view->BackgroundPalette().selected = 1;
    Move(*view, {21, 6});
    QVERIFY(view->Document().IsModified());
    QCOMPARE(announced.count(), 2);
    QCOMPARE(lastRect(), QRect(1, 0, 1, 1));
    Release(*view, {21, 6});

    // Presses off the map change nothing.
    markSaved();
    // The 4 x 4 map ends at pixel 63, and 70 / 16 gives cell 4, one past the last.
    Press(*view, {70, 70}, Qt::RightButton);
    Press(*view, {70, 70}, Qt::LeftButton, Qt::ShiftModifier);
    QVERIFY(!view->Document().IsModified());
    QCOMPARE(announced.count(), 2);

    // A fill onto the same tile changes no cell but marks the level.
    const CellLayer before = view->Document().Level().background;
    Press(*view, {20, 5}, Qt::LeftButton, Qt::ShiftModifier);
    QVERIFY(view->Document().IsModified());
    QVERIFY(view->Document().Level().background == before);
    QCOMPARE(announced.count(), 3);
    // Cell (1, 0) is the only one holding tile 1, so the region found by the fill is that single
    // cell.
    QCOMPARE(lastRect(), QRect(1, 0, 1, 1));
    Press(*view, {20, 37}, Qt::RightButton);
    QCOMPARE(announced.count(), 4);
    QCOMPARE(lastRect(), QRect(1, 2, 1, 1));
}

void TestLevelView::shiftPressFillsTheRegion() {
    OpenTestLevel(*view, 6, 6, QSize(96, 96));
    // An outline of tile 3 whose corners are open only diagonally.
    const char* rows[] = {"000000", "003300", "030030", "030030", "003300", "000000"};
    EditLevel(*view, [&](LevelData& level) {
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                level.background[x][y] = std::uint8_t(rows[y][x] - '0');
    });
    view->BackgroundPalette().selected = 6;
    // Starts in cell (2, 2). The fill spreads only across cell sides, so it covers the four cells
    // inside the outline and does not slip out through (1, 1).
    Press(*view, {2 * 16 + 4, 2 * 16 + 4}, Qt::LeftButton, Qt::ShiftModifier);
    QVERIFY(!view->IsDragging());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 2 && x <= 3 && y >= 2 && y <= 3;
            const int expected = inside ? 6 : rows[y][x] - '0';
            QCOMPARE(int(view->Document().Level().background[x][y]), expected);
        }
    QCOMPARE(GrabClient(*view).pixel(40, 40), BackgroundColour(6));
    // No drag started: a move paints nothing.
    Move(*view, {5, 5});
    QCOMPARE(view->Document().Level().background[0][0], 0);
    Release(*view, {5, 5});

    // The whole map of one value.
    view->BackgroundPalette().selected = 3;
    // The first fill turns the outer zeros into 3 and so joins them to the outline; the second
    // does the same to the inner four cells of tile 6.
    Press(*view, {5, 5}, Qt::LeftButton, Qt::ShiftModifier);
    Press(*view, {40, 40}, Qt::LeftButton, Qt::ShiftModifier);
    for (int i = 0; i < 36; ++i)
        QCOMPARE(view->Document().Level().background.data()[i], 3);
}

void TestLevelView::shiftDuringDragPaintsInstead() {
    OpenTestLevel(*view, 6, 6, QSize(96, 96));
    view->BackgroundPalette().selected = 2;
    Press(*view, {5, 5});
    // A second press while dragging (the release went elsewhere) paints.
    Press(*view, {40, 40}, Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(view->Document().Level().background[2][2], 2);
    // A fill would have reached this cell, since it and (2, 2) both held tile 0 and are connected.
    QCOMPARE(view->Document().Level().background[3][3], 0);
    QVERIFY(view->IsDragging());
}

void TestLevelView::rightPressSetsTheElementOnly() {
    OpenTestLevel(*view, 6, 6, QSize(96, 96));
    view->ForegroundPalette().selected = 12;
    // Shift has no effect with the right button: one element is set and no fill takes place.
    Press(*view, {20, 5}, Qt::RightButton, Qt::ShiftModifier);
    QCOMPARE(view->Document().Level().foreground[1][0], 12);
    QVERIFY(!view->IsDragging());
    QVERIFY(view->Document().Level().isModified);
    Move(*view, {40, 5}, Qt::RightButton);
    // No drag begins on a right press, so moving with the button held sets nothing further.
    QCOMPARE(view->Document().Level().foreground[2][0], 0);
    Release(*view, {40, 5}, Qt::RightButton);
    const CellLayer background(6, 6);
    QVERIFY(view->Document().Level().background == background);

    // Element 0 clears the cell, also when nothing changes.
    view->ForegroundPalette().selected = 0;
    // Cleared so that the final check sees the mark set by the next press and not the earlier one.
    EditLevel(*view, [&](LevelData& level) { level.isModified = false; });
    Press(*view, {20, 5}, Qt::RightButton);
    QCOMPARE(view->Document().Level().foreground[1][0], 0);
    QVERIFY(view->Document().Level().isModified);
}

void TestLevelView::doubleClicksAreIgnored() {
    OpenTestLevel(*view, 6, 6, QSize(96, 96));
    view->BackgroundPalette().selected = 4;
    view->ForegroundPalette().selected = 9;
    // By default a Qt widget handles a double click like a press, which would paint here, so the
    // view has to swallow it for both buttons.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton})
        SendMouse(view, QEvent::MouseButtonDblClick, button, button, W(5, 5));
    QCOMPARE(view->Document().Level().background[0][0], 0);
    QCOMPARE(view->Document().Level().foreground[0][0], 0);
    QVERIFY(!view->IsDragging());
    QVERIFY(!view->Document().Level().isModified);
}

void TestLevelView::pressWithoutLevelStillStartsADrag() {
    view->ResizeClient(QSize(64, 64));
    Press(*view, {5, 5});
    // The drag state follows the button even when there is no cell to paint, so the release has to
    // end it in the same way.
    QVERIFY(view->IsDragging());
    QVERIFY(!view->Document().Level().isModified);
    QVERIFY(!view->CellFromPoint(5, 5));
    Release(*view, {5, 5});
    QVERIFY(!view->IsDragging());
}

// Supplies main() with an application object and runs the class. The test defined after it still
// runs, because the slots are found through their declarations in the class.
QTEST_MAIN(TestLevelView)
// Each view holds a document of its own: what one edits, saves or undoes
// the other never sees.
void TestLevelView::twoViewsEditTwoDocuments() {
    CLevelView other;
    OpenTestLevel(*view, 4, 4, QSize(64, 64));
    OpenTestLevel(other, 4, 4, QSize(64, 64));
    QVERIFY(&other.Document() != &view->Document());
    view->BackgroundPalette().selected = 2;
    // Pixel 20 lies in column 1, so both documents are compared at the same cell [1][0] below.
    Press(*view, {20, 5});
    Release(*view, {20, 5});
    QCOMPARE(view->Document().Level().background[1][0], 2);
    QVERIFY(view->Document().IsModified() && view->Document().CanUndo());
    QCOMPARE(other.Document().Level().background[1][0], 0);
    QVERIFY(!other.Document().IsModified());
    QVERIFY(!other.Document().CanUndo());
    QVERIFY(!other.IsDragging());
}

#include "test_levelview.moc"

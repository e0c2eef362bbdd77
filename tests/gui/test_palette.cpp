/*
 * Tests the tile palettes at three levels: a palette built alone on a TileStrip, the two palettes
 * a CLevelView owns, and a whole CEditorApp that answers New. The stand-alone tests fill a strip,
 * call FitToStrip to size the palette and reset its selection to 0, then send clicks and compare
 * grabbed pixels. All coordinates follow one grid: 16 columns of 24-pixel slots, each holding a 16
 * x 16 tile, with tile 0 at (8, 8). The window tests mix hand-made events with real window manager
 * activity, so they wait for exposure or activation before they check.
 */
#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "support/ShellTestSupport.h"
#include "support/TileTestSupport.h"
#include "view/CLevelView.h"
#include "view/CTilePalette.h"
#include "view/PalettePlacement.h"
#include "view/TileStrip.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <QtTest/qtestspontaneevent.h>

using namespace tiletest;

namespace {

// Counts the hide events of a watched widget.
class HideCounter : public QObject {
public:
    // One total for every widget the filter is installed on, so a single zero check covers both
    // palettes.
    int hides = 0;
    // Returns false so that the event still reaches the widget; the filter only observes.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            ++hides;
        return false;
    }
};

// Renders the widget into an image without needing it on screen. The fixed format matters because
// comparing two QImages also compares their formats, not just their pixels.
QImage Grab(CTilePalette& palette) {
    return palette.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Sends a full press and release at a client point. The press lists the button as held and the
// release lists none, as Qt reports a real click.
void Click(CTilePalette& palette, int x, int y, Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(&palette, QEvent::MouseButtonPress, button, button, QPoint(x, y));
    SendMouse(&palette, QEvent::MouseButtonRelease, button, Qt::NoButton, QPoint(x, y));
}

// The tooltip a palette shows for a rest of the pointer at a client point;
// "" when it shows none.
QString TooltipAt(CTilePalette& palette, QPoint point) {
    // A tip left over from an earlier call would be read as this call's answer, so it has to be
    // gone before the new event is sent.
    QToolTip::hideText(); // a shown tip goes after a short delay
    // On a timeout the returned text matches neither a tile name nor the empty string, so the
    // caller's comparison fails instead of passing by accident.
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(the last tip stayed)");
    // Carries both the client point and its global position, as a real tooltip event does.
    // sendEvent runs the handler before it returns, so the result can be read at once.
    QHelpEvent help(QEvent::ToolTip, point, palette.mapToGlobal(point));
    QCoreApplication::sendEvent(&palette, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// True when the 24 x 24 square at (left, top) has a black border and no
// black inside its tile gap.
bool FramedAt(const QImage& image, int left, int top) {
    const QRgb black = qRgb(0, 0, 0);
    // Walks all four sides at once. The square starts 4 pixels above and left of the tile: for
    // tile 0 at (8, 8) it spans 4 to 27 both ways.
    for (int i = 0; i < 24; ++i) {
        if (image.pixel(left + i, top) != black || image.pixel(left + i, top + 23) != black ||
            image.pixel(left, top + i) != black || image.pixel(left + 23, top + i) != black)
            return false;
    }
    // Offsets 1 and 3 lie between the border and the tile, which starts at offset 4. A solid black
    // square or a border two pixels thick therefore fails.
    return image.pixel(left + 1, top + 1) != black && image.pixel(left + 3, top + 3) != black;
}

} // namespace

// Counts the activations of the windows it watches.
class ActivationCounter : public QObject {
public:
    int count = 0;

protected:
    // Returns false so that the palette's own handling of the activation still runs; the test
    // depends on that handling.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate)
            ++count;
        return false;
    }
};

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// its namesake, which then runs once per row.
class TestPalette : public QObject {
    Q_OBJECT
private slots:
    void foregroundPaletteShowsTheElements();
    void sizeFollowsTheTileCount_data();
    void sizeFollowsTheTileCount();
    void clickSelectsOnlyOnTiles_data();
    void clickSelectsOnlyOnTiles();
    void frameFollowsTheSelection();
    void emptyStripShowsOnlyTheFrame();
    void isAFixedToolWindowWithoutCloseButton();
    void viewCreatesThePalettes();
    void palettesStayOnTopOnlyWhileTheMapHasFocus();
    void menusLeaveThePalettesOnTop();
    void restoredPaletteLeavesTheKeyboardWithTheMap();
    void frameCloseRequestIsRefused();
    void tooltipsNameEachTile();
    void placementBelowAndInside_data();
    void placementBelowAndInside();
    void backgroundPaletteOpensBelowTheForeground_data();
    void backgroundPaletteOpensBelowTheForeground();
};

void TestPalette::foregroundPaletteShowsTheElements() {
    TileStrip strip;
    QVERIFY(strip.LoadFromResource(TileStrip::kElementsResource));
    CTilePalette palette(&strip, QStringLiteral("Foreground Tile Palette"));
    palette.FitToStrip();
    QCOMPARE(palette.size(), QSize(392, 80));
    // Tile 46 is in column 14 of row 2 (46 = 2 * 16 + 14), so x = 8 + 14 * 24 = 344 and y = 8 + 2
    // * 24 = 56.
    QCOMPARE(CTilePalette::TilePosition(46), QPoint(344, 56));

    const QImage image = Grab(palette);
    // Samples the first two tiles, the ends of the two full rows (15 and 31) and the last tile,
    // where a wrong row break would show.
    for (int index : {0, 1, 15, 31, 46}) {
        const QPoint at = CTilePalette::TilePosition(index);
        QCOMPARE(image.copy(at.x(), at.y(), 16, 16), strip.tiles.copy(index * 16, 0, 16, 16));
    }
    // Slot 47, the first empty one, shows the background.
    const QRgb base = palette.palette().color(QPalette::Base).rgb();
    // Slot 47 starts at (368, 56), so this pixel is on its left edge, halfway down.
    QCOMPARE(image.pixel(368, 64), base);
    QVERIFY(FramedAt(image, 4, 4));
}

// Height is 8 + 24 * rows, with 16 tiles to a row and a part row counted as whole: 17 tiles need 2
// rows, so 56. The 16 and 17 rows pin the step.
void TestPalette::sizeFollowsTheTileCount_data() {
    QTest::addColumn<int>("tiles");
    QTest::addColumn<int>("height");
    QTest::newRow("7 tiles") << 7 << 32;
    QTest::newRow("16 tiles") << 16 << 32;
    QTest::newRow("17 tiles") << 17 << 56;
    QTest::newRow("47 tiles") << 47 << 80;
    QTest::newRow("256 tiles") << 256 << 392;
}

void TestPalette::sizeFollowsTheTileCount() {
    QFETCH(int, tiles);
    QFETCH(int, height);
    TileStrip strip;
    QVERIFY(strip.CopyTiles(MakeStripImage(tiles, BackgroundColour)));
    CTilePalette palette(&strip, QStringLiteral("Background Tile Palette"));
    // Set to a nonzero value first, so the check below proves that FitToStrip resets the
    // selection.
    palette.selected = 5;
    palette.FitToStrip();
    QCOMPARE(palette.selected, 0);
    QCOMPARE(palette.size(), QSize(392, height));
    // Equal minimum and maximum sizes are what stop the user from resizing the window.
    QCOMPARE(palette.minimumSize(), palette.maximumSize());
    const QImage image = Grab(palette);
    const QPoint last = CTilePalette::TilePosition(tiles - 1);
    // The bottom right pixel of the last tile shows that the palette is large enough to paint it
    // whole. For 256 tiles that pixel is (383, 383).
    QCOMPARE(image.pixel(last.x() + 15, last.y() + 15), BackgroundColour(tiles - 1));
}

// Points come in pairs on either side of an edge. Tile 0 covers 8 to 23 both ways, so 7 and 24
// miss it while 8 and 23 hit.
void TestPalette::clickSelectsOnlyOnTiles_data() {
    QTest::addColumn<int>("tiles");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("expected");
    // Selection is 3 before each click; 3 afterwards means nothing selected.
    QTest::newRow("(8, 8) tile 0") << 47 << QPoint(8, 8) << 0;
    QTest::newRow("(7, 8) left gap") << 47 << QPoint(7, 8) << 3;
    QTest::newRow("(8, 7) top gap") << 47 << QPoint(8, 7) << 3;
    QTest::newRow("(24, 8) gap of slot 1") << 47 << QPoint(24, 8) << 3;
    QTest::newRow("(32, 8) tile 1") << 47 << QPoint(32, 8) << 1;
    QTest::newRow("(23, 23) tile 0") << 47 << QPoint(23, 23) << 0;
    QTest::newRow("(8, 32) tile 16") << 47 << QPoint(8, 32) << 16;
    QTest::newRow("(359, 71) tile 46") << 47 << QPoint(359, 71) << 46;
    QTest::newRow("(368, 56) empty slot 47") << 47 << QPoint(368, 56) << 3;
    // Column 15 ends at x = 383, so 388 is past the last tile but still inside the 392-pixel
    // width.
    QTest::newRow("(388, 8) right margin") << 47 << QPoint(388, 8) << 3;
    // With 7 tiles, slot 7 at x = 8 + 7 * 24 = 176 lies on the grid but has no tile, so a hit test
    // must check the tile count as well as the geometry.
    QTest::newRow("slot 7 of 7 tiles") << 7 << QPoint(176, 8) << 3;
    QTest::newRow("slot 15 of 7 tiles") << 7 << QPoint(368, 8) << 3;
    QTest::newRow("tile 6 of 7 tiles") << 7 << QPoint(152, 8) << 6;
    QTest::newRow("tile 255 of 256") << 256 << QPoint(383, 383) << 255;
}

void TestPalette::clickSelectsOnlyOnTiles() {
    QFETCH(int, tiles);
    QFETCH(QPoint, point);
    QFETCH(int, expected);
    TileStrip strip;
    QVERIFY(strip.CopyTiles(MakeStripImage(tiles, BackgroundColour)));
    CTilePalette palette(&strip, QStringLiteral("Background Tile Palette"));
    palette.FitToStrip();
    // Must come after FitToStrip, which would set the selection back to 0.
    palette.selected = 3;
    Click(palette, point.x(), point.y());
    QCOMPARE(palette.selected, expected);
    // The right button never selects.
    palette.selected = 3;
    Click(palette, point.x(), point.y(), Qt::RightButton);
    QCOMPARE(palette.selected, 3);
}

void TestPalette::frameFollowsTheSelection() {
    TileStrip strip;
    QVERIFY(strip.CopyTiles(MakeStripImage(47, ElementColour)));
    CTilePalette palette(&strip, QStringLiteral("Foreground Tile Palette"));
    palette.FitToStrip();
    // Column 4 of row 1, so tile 1 * 16 + 4 = 20. The frame checks below use the same offsets from
    // 4 instead of 8, because the frame starts 4 pixels before the tile.
    Click(palette, 8 + 4 * 24, 8 + 24);
    QCOMPARE(palette.selected, 20);
    QImage image = Grab(palette);
    QVERIFY(FramedAt(image, 4 + 4 * 24, 4 + 24));
    QVERIFY(!FramedAt(image, 4, 4));
    // The tile's first pixel keeps its own colour, so the frame is drawn around the tile and not
    // over it.
    QCOMPARE(image.pixel(8 + 4 * 24, 8 + 24), ElementColour(20));

    // The strip has not changed, yet fitting again still resets the selection, and the frame must
    // move back to tile 0 with it.
    palette.FitToStrip();
    image = Grab(palette);
    QVERIFY(FramedAt(image, 4, 4));
    QVERIFY(!FramedAt(image, 4 + 4 * 24, 4 + 24));
}

// With no tiles the palette keeps the height of one row, 8 + 24 = 32, and the selection stays 0
// although no tile 0 exists.
void TestPalette::emptyStripShowsOnlyTheFrame() {
    TileStrip strip;
    CTilePalette palette(&strip, QStringLiteral("Background Tile Palette"));
    palette.FitToStrip();
    QCOMPARE(palette.size(), QSize(392, 32));
    const QImage image = Grab(palette);
    QVERIFY(FramedAt(image, 4, 4));
    const QRgb base = palette.palette().color(QPalette::Base).rgb();
    QCOMPARE(image.pixel(8, 8), base);
    // A point inside slot 1, which runs from 32 to 47 across; it shows plain background like slot
    // 0.
    QCOMPARE(image.pixel(40, 16), base);
    Click(palette, 8, 8);
    QCOMPARE(palette.selected, 0);
    Click(palette, 32, 8);
    QCOMPARE(palette.selected, 0);
}

void TestPalette::isAFixedToolWindowWithoutCloseButton() {
    TileStrip strip;
    CTilePalette palette(&strip, QStringLiteral("Background Tile Palette"));
    const Qt::WindowFlags flags = palette.windowFlags();
    // The window type is a group of bits rather than one flag, so it is masked out and compared as
    // a whole.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinMaxButtonsHint));
    // A new palette starts out topmost, before any focus event has arrived.
    QVERIFY(palette.IsTopmost());
    QVERIFY(palette.parentWidget() == nullptr);
    QCOMPARE(palette.windowTitle(), QStringLiteral("Background Tile Palette"));
}

void TestPalette::viewCreatesThePalettes() {
    CLevelView view;
    // The foreground strip is there as soon as the view is constructed, with no level opened; the
    // background palette stays hidden at this point.
    QCOMPARE(view.ForegroundStrip().tileCount, 47);
    QCOMPARE(view.ForegroundPalette().windowTitle(), QStringLiteral("Foreground Tile Palette"));
    QCOMPARE(view.BackgroundPalette().windowTitle(), QStringLiteral("Background Tile Palette"));
    QVERIFY(view.ForegroundPalette().isVisible());
    QCOMPARE(view.ForegroundPalette().size(), QSize(392, 80));
    QVERIFY(!view.BackgroundPalette().isVisible());
    // Compares addresses: each palette must refer to the view's own strip object, not to another
    // with equal contents.
    QCOMPARE(view.ForegroundPalette().strip, &view.ForegroundStrip());
    QCOMPARE(view.BackgroundPalette().strip, &view.BackgroundStrip());

    // Hiding keeps the selection.
    view.ForegroundPalette().selected = 9;
    // The same command hides a shown palette and shows a hidden one. Unlike FitToStrip, this round
    // trip must leave the selection alone.
    view.OnCommand(CLevelView::kCmdForegroundPalette);
    QVERIFY(!view.ForegroundPalette().isVisible());
    view.OnCommand(CLevelView::kCmdForegroundPalette);
    QVERIFY(view.ForegroundPalette().isVisible());
    QCOMPARE(view.ForegroundPalette().selected, 9);
}

void TestPalette::palettesStayOnTopOnlyWhileTheMapHasFocus() {
    CLevelView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.BackgroundPalette().show();
    // Changing a widget's window flags through QWidget hides it, even if it is shown again at
    // once. Checking visibility at the end would miss that flicker, so the hide events are
    // counted.
    HideCounter counter;
    view.ForegroundPalette().installEventFilter(&counter);
    view.BackgroundPalette().installEventFilter(&counter);
    const QPoint place = view.ForegroundPalette().pos();

    // Focus events are sent by hand, so the result does not depend on how the window manager moves
    // focus. The reason matters: this one means the window lost activation, which drops the
    // palettes.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(&view, &focusOut);
    QVERIFY(!view.ForegroundPalette().IsTopmost());
    QVERIFY(!view.BackgroundPalette().IsTopmost());
    // Looks at the native window's flags too, since the palette's own state could change without
    // reaching the window.
    QVERIFY(!view.ForegroundPalette().windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));

    QFocusEvent focusIn(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(&view, &focusIn);
    QVERIFY(view.ForegroundPalette().IsTopmost());
    QVERIFY(view.BackgroundPalette().IsTopmost());
    QVERIFY(view.ForegroundPalette().windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));

    // Only the stacking changed: still shown, never hidden, not moved.
    QCOMPARE(counter.hides, 0);
    QVERIFY(view.ForegroundPalette().isVisible());
    QVERIFY(view.BackgroundPalette().isVisible());
    QCOMPARE(view.ForegroundPalette().pos(), place);
}

void TestPalette::menusLeaveThePalettesOnTop() {
    // Opening a menu or the menu bar's keyboard mode moves Qt's focus, but
    // the map keeps it as far as the designer is concerned.
    CLevelView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    for (const Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::MenuBarFocusReason}) {
        QFocusEvent focusOut(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(&view, &focusOut);
        QVERIFY(view.ForegroundPalette().IsTopmost());
        QVERIFY(view.BackgroundPalette().IsTopmost());
    }
}

// A palette brought back by its View item, and then activated by the window
// manager as it maps it, leaves the keyboard with the map; a palette the
// designer clicks keeps it.
void TestPalette::restoredPaletteLeavesTheKeyboardWithTheMap() {
    CLevelView view;
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    CTilePalette& palette = view.ForegroundPalette();
    // A minimized widget still counts as visible in Qt, so the test asks IsShown instead. The
    // command must then restore the palette rather than hide it.
    palette.setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!palette.IsShown());
    view.OnCommand(CLevelView::kCmdForegroundPalette);
    QVERIFY(palette.IsShown());
    ActivationCounter activations;
    palette.installEventFilter(&activations);
    palette.activateWindow(); // as the window manager does on mapping it
    // Waits until the palette has really been activated. The view was active before, so the next
    // check could otherwise pass before anything had happened.
    QTRY_VERIFY(activations.count > 0);
    QTRY_COMPARE(QApplication::activeWindow(), &view);
    QVERIFY(view.hasFocus());

    // The click marks the difference from the case above: after it, the same activation must stay
    // with the palette.
    QTest::mouseClick(&palette, Qt::LeftButton, {}, QPoint(8, 8));
    palette.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &palette);
}

void TestPalette::frameCloseRequestIsRefused() {
    // The window manager may draw a close button whatever the flags say; a
    // close request from the frame leaves the palette shown.
    CLevelView view;
    CTilePalette& palette = view.ForegroundPalette();
    QVERIFY(QTest::qWaitForWindowExposed(&palette));
    // A close event starts out accepted, so finding it not accepted below proves that the palette
    // refused it.
    QCloseEvent fromFrame;
    QSpontaneKeyEvent::setSpontaneous(&fromFrame);
    // sendEvent would clear the spontaneous mark, so the event goes in as
    // the platform delivers it: straight to the widget's handler.
    static_cast<QObject&>(palette).event(&fromFrame);
    QVERIFY(!fromFrame.isAccepted());
    QVERIFY(palette.isVisible());
    // The menu state must agree with the window: after the refused close, the palette's View item
    // is still checked.
    CCmdUI ui;
    ui.id = CLevelView::kCmdForegroundPalette;
    view.OnUpdateCommand(ui);
    QVERIFY(ui.checked);

    // The program's own close still works, so quitting is never held up.
    QVERIFY(palette.close());
    QVERIFY(!palette.isVisible());
}

void TestPalette::tooltipsNameEachTile() {
    CLevelView view;
    OpenTestLevel(view, 4, 4, QSize(64, 64), 1, 10);
    view.BackgroundPalette().FitToStrip();
    const std::pair<int, const char*> elements[] = {{0, "No element"},
                                                    {1, "Player 1 start"},
                                                    {11, "Yellow key"},
                                                    {21, "Bomb bot, facing right"},
                                                    {38, "Number 7"}};
    for (const auto& [index, name] : elements)
        QCOMPARE(
            TooltipAt(view.ForegroundPalette(), CTilePalette::TilePosition(index) + QPoint(8, 8)),
            QString::fromLatin1(name));
    const std::pair<int, const char*> tiles[] = {
        {0, "Tile 0: Floor"}, {3, "Tile 3: Wall"}, {9, "Tile 9: no kind (invalid on the map)"}};
    // Offset (15, 0) is the tile's top right pixel, so this also tests the edge of the hit area,
    // where the foreground loop uses a point near the middle.
    for (const auto& [index, name] : tiles)
        QCOMPARE(
            TooltipAt(view.BackgroundPalette(), CTilePalette::TilePosition(index) + QPoint(15, 0)),
            QString::fromLatin1(name));
    // Nothing over a gap, an empty slot or past the grid.
    QCOMPARE(TooltipAt(view.ForegroundPalette(), QPoint(7, 8)), QString());
    QCOMPARE(TooltipAt(view.ForegroundPalette(), CTilePalette::TilePosition(47) + QPoint(8, 8)),
             QString());
    // Tile 9 above is the last with a name to show; slot 10 is on the same row of the grid but
    // empty.
    QCOMPARE(TooltipAt(view.BackgroundPalette(), CTilePalette::TilePosition(10) + QPoint(8, 8)),
             QString());
    QCOMPARE(TooltipAt(view.BackgroundPalette(), QPoint(391, 20)), QString());
}

void TestPalette::placementBelowAndInside_data() {
    QTest::addColumn<QRect>("upper");
    QTest::addColumn<QSize>("lower");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");
    // Covers y from 30 to 729. Pushed up: 500 + 100 + 200 = 800 passes the end at 730, so the top
    // becomes 730 - 200 = 530. Pushed left: 800 + 400 passes 1000, so x becomes 600.
    const QRect screen(0, 30, 1000, 700); // a panel above
    QTest::newRow("fits below") << QRect(10, 30, 400, 100) << QSize(400, 200) << screen
                                << QPoint(10, 130);
    QTest::newRow("too low: pushed up")
        << QRect(10, 500, 400, 100) << QSize(400, 200) << screen << QPoint(10, 530);
    QTest::newRow("too far right: pushed left")
        << QRect(800, 30, 400, 100) << QSize(400, 200) << screen << QPoint(600, 130);
    QTest::newRow("left of the screen: pushed right")
        << QRect(-50, 30, 400, 100) << QSize(400, 200) << screen << QPoint(0, 130);
    // Fitting the bottom would put the top at 730 - 900 = -170. The top edge wins, so the result
    // is 30 and the title bar stays within reach.
    QTest::newRow("taller than the screen: its top shown")
        << QRect(0, 30, 400, 100) << QSize(400, 900) << screen << QPoint(0, 30);
    // An empty available rectangle means no limits apply: the result is simply the upper window's
    // left edge and the row after its end, 5 + 10 = 15.
    QTest::newRow("no screen known")
        << QRect(5, 5, 10, 10) << QSize(10, 10) << QRect() << QPoint(5, 15);
}

void TestPalette::placementBelowAndInside() {
    QFETCH(QRect, upper);
    QFETCH(QSize, lower);
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    QCOMPARE(PalettePlacement::Below(upper, lower, available), expected);
}

// The first New shows the background palette directly below the
// foreground palette, frame to frame, both inside the available area; a
// later New leaves it wherever it was put.
void TestPalette::backgroundPaletteOpensBelowTheForeground_data() {
    QTest::addColumn<bool>("low");
    QTest::newRow("where the foreground palette starts") << false;
    QTest::newRow("foreground palette low on the screen") << true;
}

void TestPalette::backgroundPaletteOpensBelowTheForeground() {
    QFETCH(bool, low);
    // The folder and the message script are declared before the application, so they exist when it
    // starts and are destroyed after it.
    shelltest::TempCurrentFolder folder(40); // three rows of tiles
    shelltest::MessageScript messages;
    CEditorApp app;
    QVERIFY(app.InitInstance());
    CLevelView& view = app.MainFrame()->levelView;
    CTilePalette& foreground = view.ForegroundPalette();
    CTilePalette& background = view.BackgroundPalette();
    QVERIFY(QTest::qWaitForWindowExposed(&foreground));
    const QRect available = foreground.screen()->availableGeometry();
    // The window's frame, not its client area, sits in the corner, so the title bar is inside the
    // available area.
    QCOMPARE(foreground.frameGeometry().topLeft(), available.topLeft());
    if (low) // there the background palette cannot go wholly below it
        foreground.move(available.left() + 20,
                        available.bottom() - foreground.frameGeometry().height());

    QVERIFY(app.MainFrame()->RouteCommand(ResourceId::kCmdNew));
    QVERIFY(QTest::qWaitForWindowExposed(&background));
    const QRect upper = foreground.frameGeometry();
    const QRect lower = background.frameGeometry();
    QVERIFY(available.contains(upper));
    QVERIFY(available.contains(lower));
    QCOMPARE(lower.left(), upper.left());
    // QRect::bottom() is the last row inside the rectangle, so touching frames differ by one: an
    // upper frame ending at row 129 has the lower one starting at 130.
    if (low)
        QCOMPARE(lower.bottom(), available.bottom());
    else
        QCOMPARE(lower.top(), upper.bottom() + 1);

    // Put elsewhere by the designer, it stays there.
    const QPoint moved = available.topLeft() + QPoint(300, 50);
    background.move(moved);
    // Set before the second New, so that the answer is ready when the command runs.
    messages.answers = {MessageAnswer::No};
    QVERIFY(app.MainFrame()->RouteCommand(ResourceId::kCmdNew));
    // pos() and move() both include the window frame, so the two points can be compared directly.
    QCOMPARE(background.pos(), moved);
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestPalette)
#include "test_palette.moc"

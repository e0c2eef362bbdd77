// The Overview palette in the real window: F7 and its button show and hide
// it, a click or a drag in it scrolls the map there, an edit redraws only
// its cells, and the frame follows scroll and zoom.

#include "app/CToolsToolBar.h"
#include "level/LevelFile.h"
#include "raster/MapOverview.h"
#include "support/EditorSessionTest.h"
#include "support/ShellTestSupport.h"
#include "support/TileTestSupport.h"
#include "view/COverviewPalette.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFocusEvent>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>

using namespace shelltest;
using namespace ResourceId;

namespace {

// A level of width x height whose cells show a pattern of every tile, so
// that a changed cell changes the picture at any size.
QString WriteLevel(const QString& path, int width, int height) {
    LevelData level;
    level.ApplyNewLevel(NewLevelParameters{width, height, "tilemap.bmp"});
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            level.background[x][y] = std::uint8_t((x / 3 + y / 2) % 7);
    return LevelFile::Write(level, QFile::encodeName(path).toStdString()) ? path : QString();
}

// The whole picture of the view's level drawn afresh at size.
QImage WholeDrawing(CLevelView& view, const QSize& size) {
    const MapOverview overview({view.BackgroundStrip().tiles, view.BackgroundStrip().tileCount},
                               {view.ForegroundStrip().tiles, view.ForegroundStrip().tileCount});
    QImage image(size, QImage::Format_RGB32);
    MapOverview::Options options;
    if (!view.Document().Marks().empty())
        options.marks = &view.Document().Marks();
    overview.Draw(view.Document().Level(), image, options);
    return image;
}

// Counts the paint events of a watched widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class TestOverviewPalette : public EditorSessionTest {
    Q_OBJECT

    COverviewPalette& Overview() { return frame->OverviewPalette(); }

    void Open(int width, int height) {
        FileDialogScript files;
        files.answers = {
            WriteLevel(session->folder.File(QStringLiteral("level.gvl")), width, height)};
        QVERIFY(frame->RouteCommand(kCmdOpen));
        QVERIFY(view->Document().Level().isOpen);
    }

    void ShowOverview() {
        if (!Overview().IsShown())
            frame->OverviewAction()->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&Overview()));
    }

    // The client point at the centre of a picture pixel.
    QPoint AtPixel(QPoint pixel) { return Overview().PictureRect().topLeft() + pixel; }

    // The map pixels in view on one axis hold the pixels of the cell.
    bool CellInView(QPoint cell) const {
        const QSize client = view->ClientRect().size();
        const QRect visible(view->ScrollX(), view->ScrollY(), client.width(), client.height());
        return visible.intersects(QRect(cell.x() * view->CellWidth(), cell.y() * view->CellHeight(),
                                        view->CellWidth(), view->CellHeight()));
    }

    // Where a bar goes to put map pixel at the centre of the client area.
    int CentredPosition(Qt::Orientation bar, qint64 at) const {
        const ScrollInfo info = view->ScrollState(bar);
        const QSize client = view->ClientRect().size();
        const int half = (bar == Qt::Horizontal ? client.width() : client.height()) / 2;
        return int(std::clamp<qint64>(at - half, info.minimum, info.LastPosition()));
    }

private slots:
    void init() {
        StartSession();
        frame->resize(640, 480);
    }

    // F7 and its button on the Tools toolbar show and hide it; it
    // starts hidden, the View menu knows nothing of it, and the window
    // manager cannot close it.
    void f7AndTheButtonShowAndHideIt() {
        QAction* action = frame->OverviewAction();
        QVERIFY(!Overview().isVisible());
        QVERIFY(!action->isChecked());
        QCOMPARE(Overview().windowTitle(), QStringLiteral("Overview"));
        QVERIFY(frame->ToolsBar()->actions().contains(action));
        for (QAction* menu : frame->menuBar()->actions())
            QVERIFY(!menu->menu()->actions().contains(action));

        QTest::keyClick(view, Qt::Key_F7);
        QTRY_VERIFY(Overview().IsShown());
        QVERIFY(action->isChecked());
        QTest::keyClick(view, Qt::Key_F7);
        QTRY_VERIFY(!Overview().isVisible());
        QVERIFY(!action->isChecked());

        QWidget* button = frame->ToolsBar()->widgetForAction(action);
        QVERIFY(button != nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(Overview().IsShown());
        QVERIFY(action->isChecked());

        QCloseEvent fromFrame;
        QSpontaneKeyEvent::setSpontaneous(&fromFrame);
        static_cast<QObject&>(Overview()).event(&fromFrame);
        QVERIFY(!fromFrame.isAccepted());
        QVERIFY(Overview().isVisible());

        // F7 works in the overview too, once it is the active window.
        Overview().activateWindow();
        QTRY_VERIFY(Overview().isActiveWindow());
        QTest::keyClick(&Overview(), Qt::Key_F7);
        QTRY_VERIFY(!Overview().isVisible());
        QVERIFY(!action->isChecked());
        frame->activateWindow();
        QTRY_VERIFY(frame->isActiveWindow());
        QTest::keyClick(view, Qt::Key_F7);
        QTRY_VERIFY(Overview().IsShown());

        // Minimized by the window manager, it counts as hidden; F7 brings
        // it back.
        Overview().setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(!action->isChecked());
        QTest::keyClick(view, Qt::Key_F7);
        QTRY_VERIFY(Overview().IsShown());
        QVERIFY(action->isChecked());
    }

    // Like the tile palettes, it stays above other windows only while the
    // map has the focus.
    void staysOnTopWhileTheMapHasFocus() {
        ShowOverview();
        QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(view, &focusOut);
        QVERIFY(!Overview().IsTopmost());
        QFocusEvent focusIn(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(view, &focusIn);
        QVERIFY(Overview().IsTopmost());
        QVERIFY(Overview().isVisible());
    }

    // A click centres the view on the map point under it, as far as the
    // bars allow: the cell shown there is then in view, on levels larger
    // and smaller than the picture, at several zooms, near the edges too.
    void clickScrollsTheMapThere_data() {
        QTest::addColumn<QSize>("level");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPointF>("where"); // as a part of the picture
        QTest::newRow("middle") << QSize(200, 120) << 1 << QPointF(0.5, 0.5);
        QTest::newRow("far corner") << QSize(200, 120) << 1 << QPointF(0.999, 0.999);
        QTest::newRow("near corner") << QSize(200, 120) << 2 << QPointF(0.0, 0.0);
        QTest::newRow("zoom 4") << QSize(200, 120) << 4 << QPointF(0.3, 0.7);
        QTest::newRow("many cells a pixel") << QSize(2000, 1500) << 1 << QPointF(0.61, 0.23);
        QTest::newRow("tall, zoom 3") << QSize(40, 300) << 3 << QPointF(0.8, 0.4);
    }
    void clickScrollsTheMapThere() {
        QFETCH(QSize, level);
        QFETCH(int, zoom);
        QFETCH(QPointF, where);
        Open(level.width(), level.height());
        QVERIFY(frame->RouteCommand(kCmdZoom1 + zoom - 1));
        ShowOverview();
        const QSize picture = Overview().PictureRect().size();
        const QPoint pixel(int(where.x() * (picture.width() - 1)),
                           int(where.y() * (picture.height() - 1)));
        QTest::mouseClick(&Overview(), Qt::LeftButton, {}, AtPixel(pixel));

        const QPoint cell = MapOverview::CellAt(pixel, level, picture);
        QVERIFY2(CellInView(cell), qPrintable(QStringLiteral("cell %1, %2 at scroll %3, %4")
                                                  .arg(cell.x())
                                                  .arg(cell.y())
                                                  .arg(view->ScrollX())
                                                  .arg(view->ScrollY())));
        // The cell's middle is where the view centres, give or take the
        // part of a cell one picture pixel spans.
        const qint64 spanX = qint64(level.width()) * view->CellWidth() / picture.width() + 1;
        const qint64 spanY = qint64(level.height()) * view->CellHeight() / picture.height() + 1;
        const qint64 mapX = qint64(cell.x()) * view->CellWidth() + view->CellWidth() / 2;
        const qint64 mapY = qint64(cell.y()) * view->CellHeight() + view->CellHeight() / 2;
        QVERIFY(std::abs(view->ScrollX() - CentredPosition(Qt::Horizontal, mapX)) <= spanX);
        QVERIFY(std::abs(view->ScrollY() - CentredPosition(Qt::Vertical, mapY)) <= spanY);
    }

    // A drag keeps scrolling while the button is held; a move without it
    // does nothing, nor does a right click.
    void dragScrollsAsItGoes() {
        Open(300, 200);
        QVERIFY(frame->RouteCommand(kCmdZoom2));
        ShowOverview();
        const QSize picture = Overview().PictureRect().size();
        const QPoint start(picture.width() / 4, picture.height() / 4);
        tiletest::SendMouse(&Overview(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                            AtPixel(start));
        const int firstX = view->ScrollX();
        for (int step = 1; step <= 4; ++step) {
            const QPoint at(start.x() + step * picture.width() / 8,
                            start.y() + step * picture.height() / 10);
            tiletest::SendMouse(&Overview(), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton,
                                AtPixel(at));
            QVERIFY(CellInView(MapOverview::CellAt(at, QSize(300, 200), picture)));
        }
        QVERIFY(view->ScrollX() > firstX);
        tiletest::SendMouse(&Overview(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
                            AtPixel(start));
        const QPoint settled(view->ScrollX(), view->ScrollY());
        tiletest::SendMouse(&Overview(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton,
                            AtPixel(QPoint(1, 1)));
        QTest::mouseClick(&Overview(), Qt::RightButton, {}, AtPixel(QPoint(1, 1)));
        QCOMPARE(QPoint(view->ScrollX(), view->ScrollY()), settled);
    }

    // An edit in the map redraws only the picture's pixels of the cells it
    // changed, and those pixels change; undo puts them back. The picture is
    // always what a whole drawing gives.
    void editRedrawsOnlyItsCells_data() {
        QTest::addColumn<QSize>("level");
        QTest::newRow("pixels a cell") << QSize(40, 30);
        QTest::newRow("cells a pixel") << QSize(900, 700);
    }
    void editRedrawsOnlyItsCells() {
        QFETCH(QSize, level);
        Open(level.width(), level.height());
        ShowOverview();
        const QImage before = Overview().Picture();
        const int wholeDrawings = Overview().WholeDrawings();
        view->ApplyScrollCode(Qt::Horizontal, CLevelView::kTop);
        view->ApplyScrollCode(Qt::Vertical, CLevelView::kTop);

        // A stroke along row 4 from column 2 to 9, painting tile 6.
        view->BackgroundPalette().selected = 6;
        const auto middle = [&](int column, int row) {
            return view->ClientRect().topLeft() + QPoint(column * 16 + 8, row * 16 + 8);
        };
        QTest::mousePress(view, Qt::LeftButton, {}, middle(2, 4));
        QTest::mouseMove(view, middle(9, 4));
        QTest::mouseRelease(view, Qt::LeftButton, {}, middle(9, 4));
        const QRect cells(2, 4, 8, 1);
        for (int x = cells.left(); x <= cells.right(); ++x)
            QCOMPARE(int(view->Document().Level().background[x][4]), 6);

        const QImage after = Overview().Picture();
        QCOMPARE(Overview().WholeDrawings(), wholeDrawings);
        const QRect redrawn = MapOverview::PixelsOf(cells, level, after.size());
        QCOMPARE(Overview().RedrawnPixels(), redrawn);
        int changed = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                if (!redrawn.contains(x, y))
                    QCOMPARE(after.pixel(x, y), before.pixel(x, y));
                else if (after.pixel(x, y) != before.pixel(x, y))
                    ++changed;
            }
        QVERIFY(changed > 0);
        QCOMPARE(after, WholeDrawing(*view, after.size()));

        QVERIFY(frame->RouteCommand(kCmdUndo));
        QCOMPARE(Overview().Picture(), before);
        QCOMPARE(Overview().WholeDrawings(), wholeDrawings);
        QVERIFY(frame->RouteCommand(kCmdRedo));
        QCOMPARE(Overview().Picture(), after);
        QCOMPARE(Overview().WholeDrawings(), wholeDrawings);
    }

    // Marked cells show in the picture until the next edit clears them;
    // edits without marks never draw it whole.
    void showsTheMarksUntilTheNextEdit() {
        Open(40, 30);
        ShowOverview();
        const QImage unmarked = Overview().Picture();
        const int drawings = Overview().WholeDrawings();
        CellBitmap marks(0, 40, 30);
        marks.Set(20, 15);
        view->Document().SetMarks(marks);
        QVERIFY(Overview().Picture() != unmarked);
        QCOMPARE(Overview().Picture(), WholeDrawing(*view, unmarked.size()));
        QCOMPARE(Overview().WholeDrawings(), drawings + 1);

        view->BackgroundPalette().selected = 2;
        QTest::mouseClick(view, Qt::LeftButton, {}, view->ClientRect().topLeft() + QPoint(8, 8));
        QVERIFY(view->Document().Marks().empty());
        QCOMPARE(Overview().Picture(), WholeDrawing(*view, unmarked.size()));
        QCOMPARE(Overview().WholeDrawings(), drawings + 2);
        QTest::mouseClick(view, Qt::LeftButton, {}, view->ClientRect().topLeft() + QPoint(24, 8));
        QCOMPARE(Overview().WholeDrawings(), drawings + 2);
    }

    // The frame shows the part of the map in view and follows every scroll
    // and zoom; it is painted over the picture.
    void frameFollowsScrollAndZoom() {
        Open(200, 160);
        ShowOverview();
        const QRect picture = Overview().PictureRect();
        const QSize client = view->ClientRect().size();
        const auto expected = [&] {
            const qint64 mapWidth = 200LL * view->CellWidth();
            const qint64 mapHeight = 160LL * view->CellHeight();
            const qint64 right = std::min<qint64>(view->ScrollX() + client.width(), mapWidth);
            const qint64 bottom = std::min<qint64>(view->ScrollY() + client.height(), mapHeight);
            return QRect(QPoint(int(view->ScrollX() * picture.width() / mapWidth),
                                int(view->ScrollY() * picture.height() / mapHeight)),
                         QPoint(int((right * picture.width() + mapWidth - 1) / mapWidth) - 1,
                                int((bottom * picture.height() + mapHeight - 1) / mapHeight) - 1))
                .translated(picture.topLeft());
        };
        const auto framedOnScreen = [&](const QRect& frameRect) {
            const QImage shown = Overview().grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRgb colour = COverviewPalette::kFrameColour;
            return shown.pixel(frameRect.topLeft()) == colour &&
                   shown.pixel(frameRect.bottomRight()) == colour &&
                   shown.pixel(frameRect.topRight()) == colour &&
                   shown.pixel(frameRect.bottomLeft()) == colour;
        };

        QCOMPARE(Overview().VisibleFrame(), expected());
        QCOMPARE(Overview().VisibleFrame().topLeft(), picture.topLeft());
        QVERIFY(framedOnScreen(Overview().VisibleFrame()));

        // The window repaints by itself on a scroll and on a zoom.
        PaintCounter counter;
        Overview().installEventFilter(&counter);
        QCoreApplication::processEvents(); // paints already due
        counter.paints = 0;
        view->ApplyScrollCode(Qt::Horizontal, CLevelView::kThumbPosition, 1000);
        view->ApplyScrollCode(Qt::Vertical, CLevelView::kPageDown);
        QTRY_VERIFY(counter.paints > 0);
        QCOMPARE(Overview().VisibleFrame(), expected());
        QVERIFY(Overview().VisibleFrame().left() > picture.left());
        QVERIFY(framedOnScreen(Overview().VisibleFrame()));

        const QSize atZoom1 = Overview().VisibleFrame().size();
        const int paints = counter.paints;
        QVERIFY(frame->RouteCommand(kCmdZoom2));
        QTRY_VERIFY(counter.paints > paints);
        QCOMPARE(Overview().VisibleFrame(), expected());
        QVERIFY(std::abs(Overview().VisibleFrame().width() * 2 - atZoom1.width()) <= 2);
        QVERIFY(framedOnScreen(Overview().VisibleFrame()));

        // At the far end the frame stops at the map's edge.
        view->ApplyScrollCode(Qt::Horizontal, CLevelView::kBottom);
        view->ApplyScrollCode(Qt::Vertical, CLevelView::kBottom);
        QCOMPARE(Overview().VisibleFrame(), expected());
        QCOMPARE(Overview().VisibleFrame().bottomRight(), picture.bottomRight());
        QVERIFY(framedOnScreen(Overview().VisibleFrame()));
    }

    // New and Open draw the picture whole again at the new level's shape;
    // edits while hidden are drawn when it shows; a resize draws it at the
    // new size. Without a level the palette shows no picture.
    void followsNewOpenAndItsOwnSize() {
        ShowOverview();
        QVERIFY(Overview().PictureRect().isEmpty());
        QVERIFY(Overview().VisibleFrame().isEmpty());
        QTest::mouseClick(&Overview(), Qt::LeftButton, {}, QPoint(20, 20)); // nothing to scroll

        Open(100, 50);
        const QRect wide = Overview().PictureRect();
        QCOMPARE(wide.width(), COverviewPalette::kInitialSide - 2 * COverviewPalette::kMargin);
        QCOMPARE(wide.height(), qRound(wide.width() / 2.0));
        QCOMPARE(Overview().Picture(), WholeDrawing(*view, wide.size()));

        Open(30, 90);
        const QRect tall = Overview().PictureRect();
        QCOMPARE(tall.height(), COverviewPalette::kInitialSide - 2 * COverviewPalette::kMargin);
        QCOMPARE(tall.width(), qRound(tall.height() / 3.0));
        QCOMPARE(Overview().Picture(), WholeDrawing(*view, tall.size()));

        frame->OverviewAction()->trigger();
        QVERIFY(!Overview().isVisible());
        const int drawings = Overview().WholeDrawings();
        view->BackgroundPalette().selected = 5;
        QTest::mouseClick(view, Qt::LeftButton, {}, view->ClientRect().topLeft() + QPoint(8, 8));
        QCOMPARE(int(view->Document().Level().background[0][0]), 5);
        QCOMPARE(Overview().WholeDrawings(), drawings);
        ShowOverview();
        QCOMPARE(Overview().Picture(), WholeDrawing(*view, tall.size()));

        // A resize draws the picture anew once it rests, by itself.
        const int beforeResize = Overview().WholeDrawings();
        Overview().resize(400, 200);
        QTRY_COMPARE(Overview().size(), QSize(400, 200));
        QTRY_VERIFY(Overview().WholeDrawings() > beforeResize);
        QCOMPARE(Overview().PictureRect().height(), 200 - 2 * COverviewPalette::kMargin);
        QCOMPARE(Overview().Picture(), WholeDrawing(*view, Overview().PictureRect().size()));
    }
};

QTEST_MAIN(TestOverviewPalette)
#include "test_overviewpalette.moc"

// Moving around the map in the real window, and strokes without gaps: the
// wheel, Shift and Ctrl with it, the scroll keys, the status bar's cell
// pane, and a drag faster than one cell a move.

#include "level/LevelFile.h"
#include "support/EditorSessionTest.h"
#include "support/ShellTestSupport.h"
#include "tools/CellLine.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <set>
#include <utility>

using namespace shelltest;
using namespace ResourceId;

namespace {

constexpr int kWidth = 100;
constexpr int kHeight = 80;

// A level of kWidth x kHeight floor cells, larger than the window at every
// zoom.
QString WriteLargeLevel(const QString& path) {
    LevelData level;
    level.ApplyNewLevel(NewLevelParameters{kWidth, kHeight, "tilemap.bmp"});
    return LevelFile::Write(level, QFile::encodeName(path).toStdString()) ? path : QString();
}

} // namespace

class TestNavigation : public EditorSessionTest {
    Q_OBJECT

    // Widget coordinates of a client point.
    QPoint W(int x, int y) const { return view->ClientRect().topLeft() + QPoint(x, y); }

    void Wheel(QPoint client, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF at(W(client.x(), client.y()));
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    }

    // A move without a button, as the window system sends it (QTest's own
    // moves the cursor instead, which the offscreen platform ignores).
    void Hover(QPoint widgetPoint) {
        const QPointF at(widgetPoint);
        QMouseEvent event(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }

    int Position(Qt::Orientation bar) const { return view->ScrollState(bar).position; }
    int Last(Qt::Orientation bar) const { return view->ScrollState(bar).LastPosition(); }

    QString Pane() const { return frame->CellPane()->text(); }

private slots:
    void init() {
        StartSession();
        frame->resize(640, 480);
        FileDialogScript files;
        files.answers = {WriteLargeLevel(session->folder.File(QStringLiteral("large.gvl")))};
        QVERIFY(frame->RouteCommand(kCmdOpen));
        QVERIFY(view->Document().Level().isOpen);
        QApplication::setWheelScrollLines(3);
    }

    // A drag that jumps many cells between two moves paints every cell of
    // the straight line between them, each touching the one before.
    void fastDiagonalDragLeavesNoGap_data() {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("zoom");
        QTest::newRow("down right, steep") << QPoint(1, 1) << QPoint(9, 18) << 1;
        QTest::newRow("down right, flat") << QPoint(2, 3) << QPoint(30, 12) << 1;
        QTest::newRow("up left") << QPoint(30, 20) << QPoint(3, 2) << 1;
        QTest::newRow("zoom 3") << QPoint(0, 5) << QPoint(11, 0) << 3;
    }
    void fastDiagonalDragLeavesNoGap() {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(int, zoom);
        QVERIFY(frame->RouteCommand(kCmdZoom1 + zoom - 1));
        view->BackgroundPalette().selected = 4;
        const auto middle = [&](QPoint cell) {
            return W(cell.x() * view->CellWidth() + view->CellWidth() / 2,
                     cell.y() * view->CellHeight() + view->CellHeight() / 2);
        };
        QTest::mousePress(view, Qt::LeftButton, {}, middle(from));
        QTest::mouseMove(view, middle(to));
        QTest::mouseRelease(view, Qt::LeftButton, {}, middle(to));

        std::set<std::pair<int, int>> line;
        ForEachCellOnLine(from.x(), from.y(), to.x(), to.y(), [&](int x, int y) {
            line.insert({x, y});
        });
        QCOMPARE(int(line.size()),
                 std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())) + 1);
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y)
                QCOMPARE(int(view->Document().Level().background[x][y]),
                         line.count({x, y}) ? 4 : 0);
        // One step takes the whole stroke back.
        QVERIFY(frame->RouteCommand(kCmdUndo));
        for (int i = 0; i < kWidth * kHeight; ++i)
            QCOMPARE(view->Document().Level().background.data()[i], 0);
    }

    // With the mouse captured, a line from far off the map paints only the
    // cells on the map; up to one cell left of it still counts as column 0.
    void dragFromOffTheMapPaintsOnlyItsCells() {
        view->BackgroundPalette().selected = 2;
        view->ApplyScrollCode(Qt::Vertical, CLevelView::kThumbPosition, 0);
        QTest::mousePress(view, Qt::LeftButton, {}, W(-40, 8)); // column -2, row 0
        QTest::mouseMove(view, W(3 * 16 + 8, 8));               // column 3, row 0
        QTest::mouseMove(view, W(-5, 16 + 8));                  // column 0, row 1
        QTest::mouseRelease(view, Qt::LeftButton, {}, W(-5, 24));
        for (int x = 0; x < 5; ++x) {
            QCOMPARE(int(view->Document().Level().background[x][0]), x <= 3 ? 2 : 0);
            QCOMPARE(int(view->Document().Level().background[x][2]), 0);
        }
        // (3, 0) to (0, 1) passes (2, 0) and (1, 1) on its way.
        QCOMPARE(int(view->Document().Level().background[1][1]), 2);
        QCOMPARE(int(view->Document().Level().background[0][1]), 2);
        QCOMPARE(int(view->Document().Level().background[2][1]), 0);
    }

    // The wheel scrolls by the platform's step in lines of 16 pixels:
    // vertically, horizontally with Shift or a horizontal wheel; turns of a
    // fine wheel add up.
    void wheelScrolls_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("turns");
        QTest::addColumn<QPoint>("moved");
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("down") << 3 << QPoint(0, -120) << none << 1 << QPoint(0, 48);
        QTest::newRow("down, 5 lines") << 5 << QPoint(0, -120) << none << 2 << QPoint(0, 160);
        QTest::newRow("up") << 3 << QPoint(0, 120) << none << 1 << QPoint(0, -48);
        QTest::newRow("shift, right") << 3 << QPoint(0, -120) << shift << 1 << QPoint(48, 0);
        QTest::newRow("horizontal wheel") << 3 << QPoint(-120, 0) << none << 1 << QPoint(48, 0);
        QTest::newRow("fine wheel") << 3 << QPoint(0, -15) << none << 8 << QPoint(0, 48);
        QTest::newRow("finer still") << 1 << QPoint(0, -5) << none << 3 << QPoint(0, 2);
    }
    void wheelScrolls() {
        QFETCH(int, lines);
        QFETCH(QPoint, angle);
        QFETCH(int, modifiers);
        QFETCH(int, turns);
        QFETCH(QPoint, moved);
        QApplication::setWheelScrollLines(lines);
        view->ApplyScrollCode(Qt::Horizontal, CLevelView::kThumbPosition, 200);
        view->ApplyScrollCode(Qt::Vertical, CLevelView::kThumbPosition, 200);
        for (int i = 0; i < turns; ++i)
            Wheel({50, 50}, angle, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(QPoint(view->ScrollX(), view->ScrollY()), QPoint(200, 200) + moved);
        QCOMPARE(view->ScrollX(), Position(Qt::Horizontal));
        QCOMPARE(view->Document().Level().isModified, false);
    }

    // The bars stop the wheel at both ends.
    void wheelStopsAtTheEnds() {
        Wheel({50, 50}, {0, 120});
        QCOMPARE(view->ScrollY(), 0);
        for (int i = 0; i < 100; ++i)
            Wheel({50, 50}, {0, -120});
        QCOMPARE(view->ScrollY(), Last(Qt::Vertical));
    }

    // Ctrl+wheel zooms a step a notch, within x1 to x4, keeping the cell
    // under the pointer where it is.
    void ctrlWheelZoomsAroundThePointer_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("notches");
        QTest::addColumn<QPoint>("scroll");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<int>("expected");
        QTest::newRow("in") << 1 << 1 << QPoint(300, 200) << QPoint(123, 77) << 2;
        QTest::newRow("in, two notches") << 1 << 2 << QPoint(80, 40) << QPoint(200, 150) << 3;
        QTest::newRow("out") << 4 << -1 << QPoint(1500, 900) << QPoint(10, 250) << 3;
        QTest::newRow("in at x4") << 4 << 1 << QPoint(500, 500) << QPoint(99, 99) << 4;
        QTest::newRow("out at x1") << 1 << -1 << QPoint(100, 100) << QPoint(99, 99) << 1;
    }
    void ctrlWheelZoomsAroundThePointer() {
        QFETCH(int, zoom);
        QFETCH(int, notches);
        QFETCH(QPoint, scroll);
        QFETCH(QPoint, pointer);
        QFETCH(int, expected);
        QVERIFY(frame->RouteCommand(kCmdZoom1 + zoom - 1));
        view->ApplyScrollCode(Qt::Horizontal, CLevelView::kThumbPosition, scroll.x());
        view->ApplyScrollCode(Qt::Vertical, CLevelView::kThumbPosition, scroll.y());
        QCOMPARE(QPoint(view->ScrollX(), view->ScrollY()), scroll);
        const std::optional<CLevelView::Cell> before =
            view->CellFromPoint(pointer.x(), pointer.y());
        QVERIFY(before);
        Wheel(pointer, {0, 120 * notches}, Qt::ControlModifier);
        QCOMPARE(view->Zoom(), expected);
        QCOMPARE(view->CellWidth(), 16 * expected);
        QVERIFY(frame->Action(kCmdZoom1 + expected - 1)->isChecked());
        const std::optional<CLevelView::Cell> after = view->CellFromPoint(pointer.x(), pointer.y());
        QVERIFY(after);
        QCOMPARE(after->column, before->column);
        QCOMPARE(after->row, before->row);
        if (expected == zoom) // nothing to zoom: nothing moves
            QCOMPARE(QPoint(view->ScrollX(), view->ScrollY()), scroll);
    }

    // While the map has the focus: arrows a line, Page Up and Page Down a
    // page, Home and End the top and the bottom.
    void keysScroll_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy"); // 1000: a page down, -1000 a page up
        QTest::newRow("down") << int(Qt::Key_Down) << 0 << 16;
        QTest::newRow("up") << int(Qt::Key_Up) << 0 << -16;
        QTest::newRow("right") << int(Qt::Key_Right) << 16 << 0;
        QTest::newRow("left") << int(Qt::Key_Left) << -16 << 0;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << 0 << 1000;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << 0 << -1000;
    }
    void keysScroll() {
        QFETCH(int, key);
        QFETCH(int, dx);
        QFETCH(int, dy);
        view->setFocus();
        QVERIFY(view->hasFocus());
        view->ApplyScrollCode(Qt::Horizontal, CLevelView::kThumbPosition, 300);
        view->ApplyScrollCode(Qt::Vertical, CLevelView::kThumbPosition, 400);
        const int page = view->ScrollState(Qt::Vertical).page;
        QVERIFY(400 + page <= Last(Qt::Vertical) && page <= 400);
        QTest::keyClick(view, Qt::Key(key));
        const int expectedY = 400 + (dy == 1000 ? page : dy == -1000 ? -page : dy);
        QCOMPARE(QPoint(view->ScrollX(), view->ScrollY()), QPoint(300 + dx, expectedY));
    }

    void homeAndEnd() {
        view->setFocus();
        view->ApplyScrollCode(Qt::Horizontal, CLevelView::kThumbPosition, 300);
        view->ApplyScrollCode(Qt::Vertical, CLevelView::kThumbPosition, 600);
        QTest::keyClick(view, Qt::Key_End);
        QCOMPARE(QPoint(view->ScrollX(), view->ScrollY()), QPoint(300, Last(Qt::Vertical)));
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(QPoint(view->ScrollX(), view->ScrollY()), QPoint(300, 0));
        // Keys with Ctrl belong to the shortcuts, not to scrolling.
        QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(view->ScrollY(), 0);
    }

    // A menu takes the pointer from the map; once it closes over the map,
    // the pane names the cell under the pointer again without a move.
    void cellPaneComesBackAfterAMenu() {
        Hover(W(5, 20));
        QCOMPARE(Pane(), QStringLiteral("0, 1"));
        QCursor::setPos(view->mapToGlobal(W(5, 20)));
        // The next session's window must not open under the pointer.
        const auto away = qScopeGuard([] { QCursor::setPos(-10000, -10000); });
        QMenu* menu = frame->menuBar()->actions().front()->menu();
        QVERIFY(menu);
        menu->popup(frame->menuBar()->mapToGlobal(QPoint(0, frame->menuBar()->height())));
        QTRY_VERIFY(menu->isVisible());
        // The window system tells the map the pointer left for the menu.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(view, &leave);
        QCOMPARE(Pane(), QString());
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        QTRY_COMPARE(Pane(), QStringLiteral("0, 1"));
    }

    // The status bar names the cell under the pointer as "x, y", before
    // the lock keys; nothing while the pointer is off the map.
    void cellPaneFollowsThePointer() {
        QLabel* pane = frame->CellPane();
        QVERIFY(pane->isVisible());
        QVERIFY(pane->x() < frame->Indicator(kIndicatorCaps)->x());
        QCOMPARE(frame->Indicator(kIndicatorCaps)->text(), QStringLiteral("CAP"));
        QCOMPARE(Pane(), QString());

        view->ApplyScrollCode(Qt::Horizontal, CLevelView::kThumbPosition, 40);
        Hover(W(5, 20)); // map pixel (45, 20)
        QCOMPARE(Pane(), QStringLiteral("2, 1"));
        Hover(W(6, 20));
        QCOMPARE(Pane(), QStringLiteral("2, 1"));
        // Scrolling under a still pointer shows the cell that comes under it.
        Wheel({6, 20}, {0, -120});
        QCOMPARE(Pane(), QStringLiteral("2, 4"));

        // Right of the map's last column: white, no cell.
        view->ApplyScrollCode(Qt::Horizontal, CLevelView::kBottom);
        const int mapRight = kWidth * 16 - view->ScrollX();
        QVERIFY(mapRight < view->ClientRect().width());
        Hover(W(mapRight + 1, 20));
        QCOMPARE(Pane(), QString());
        Hover(W(mapRight - 1, 20));
        QCOMPARE(Pane(), QStringLiteral("%1, 4").arg(kWidth - 1));

        // Leaving the view empties the pane.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(view, &leave);
        QCOMPARE(Pane(), QString());

        // A captured drag left of the client paints column 0, but the
        // pointer is not over the map.
        view->ApplyScrollCode(Qt::Horizontal, CLevelView::kTop);
        QTest::mousePress(view, Qt::LeftButton, {}, W(8, 8));
        QCOMPARE(Pane(), QStringLiteral("0, 3"));
        QTest::mouseMove(view, W(-3, 8));
        QCOMPARE(Pane(), QString());
        QTest::mouseRelease(view, Qt::LeftButton, {}, W(-3, 8));

        // Past the edge of a smaller level nothing is named.
        MessageScript messages;
        messages.answers = {MessageAnswer::No};
        QVERIFY(frame->RouteCommand(kCmdNew));
        Hover(W(600, 20));
        QCOMPARE(Pane(), QString());
    }
};

QTEST_MAIN(TestNavigation)
#include "test_navigation.moc"

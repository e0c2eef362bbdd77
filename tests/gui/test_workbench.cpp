// The designer's workbench through the real window: the shape tools, the
// pick, the selection with copy, cut, paste and move, Escape during each
// gesture, undo and redo of each, the layer views, the Tools toolbar and
// the status bar's file and size panes. Each way ends with the saved file
// compared with the cells expected.

#include "app/CToolsToolBar.h"
#include "level/CellBlockCodec.h"
#include "level/LevelFile.h"
#include "support/EditorSessionTest.h"
#include "support/ShellTestSupport.h"
#include "support/TileTestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QToolBar>

#include <optional>

using namespace shelltest;
using namespace ResourceId;

namespace {

// A level of New's size whose every cell differs from its neighbours, so
// that a block put anywhere else shows.
void Pattern(LevelData& level) {
    for (int x = 0; x < level.width; ++x)
        for (int y = 0; y < level.height; ++y) {
            level.background[x][y] = std::uint8_t((x + 2 * y) % 7);
            level.foreground[x][y] = std::uint8_t((x * y) % 5 == 1 ? 3 : 0);
        }
}

} // namespace

class TestWorkbench : public EditorSessionTest {
    Q_OBJECT

    // A drag from one cell to another with button, through the cell
    // between them; the keys are held at the release.
    void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers atRelease = Qt::NoModifier) {
        QTest::mousePress(view, button, {}, CellPoint(from.x(), from.y()));
        QTest::mouseMove(view, CellPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(view, CellPoint(to.x(), to.y()));
        QTest::mouseRelease(view, button, atRelease, CellPoint(to.x(), to.y()));
    }

    void Key(Qt::Key key) { QTest::keyClick(view, key); }
    void Keys(const char* keys) {
        QTest::keySequence(frame, QKeySequence(QString::fromLatin1(keys)));
    }

    const LevelData& Level() const { return view->Document().Level(); }
    std::string Bytes() const { return LevelFile::Serialize(Level()); }

    // New, then the pattern as the level's saved state.
    LevelData NewPatterned() {
        frame->RouteCommand(kCmdNew);
        tiletest::EditLevel(*view, [](LevelData& level) {
            Pattern(level);
            level.isModified = false;
        });
        // New showed the background palette, which took the activation.
        frame->activateWindow();
        if (!QTest::qWaitForWindowActive(frame))
            qWarning("the main window did not become active");
        return Level();
    }

    // Saves under name and reads the file back.
    LevelData SaveAndRead(const QString& name) {
        const QString path = session->folder.File(name);
        FileDialogScript files;
        files.answers = {path};
        if (!frame->RouteCommand(kCmdSaveAs))
            return {};
        std::optional<LevelData> read = LevelFile::Read(QFile::encodeName(path).toStdString());
        return read ? std::move(*read) : LevelData();
    }

    static void SetRect(LevelData& level, QRect cells, bool background, std::uint8_t value,
                        bool outline = false) {
        for (int x = cells.left(); x <= cells.right(); ++x)
            for (int y = cells.top(); y <= cells.bottom(); ++y) {
                const bool edge = x == cells.left() || x == cells.right() || y == cells.top() ||
                                  y == cells.bottom();
                if (outline && !edge)
                    continue;
                (background ? level.background : level.foreground)[x][y] = value;
            }
    }

    // Undoes every step back to the start, then redoes them all, checking
    // the level at each.
    void UndoAndRedoEach(const std::vector<std::string>& states) {
        for (std::size_t i = states.size() - 1; i > 0; --i) {
            Keys("Ctrl+Z");
            QCOMPARE(Bytes(), states[i - 1]);
        }
        for (std::size_t i = 1; i < states.size(); ++i) {
            Keys("Ctrl+Y");
            QCOMPARE(Bytes(), states[i]);
        }
    }

    static bool SameCells(const LevelData& a, const LevelData& b) {
        return a.width == b.width && a.height == b.height && a.background == b.background &&
               a.foreground == b.foreground;
    }

private slots:
    // A rectangle, an outline (Shift at the release), elements by the right
    // button, a line and a snapped line; Escape during a drag makes
    // nothing; each is one undo step; the saved file holds the cells.
    void shapesAreOneStepEachAndSaved() {
        LevelData expected = NewPatterned();
        std::vector<std::string> states{Bytes()};
        SelectTile(view->BackgroundPalette(), 6);
        Key(Qt::Key_R);
        QCOMPARE(view->ActiveTool(), ToolId::Rectangle);

        QTest::mousePress(view, Qt::LeftButton, {}, CellPoint(2, 2));
        QTest::mouseMove(view, CellPoint(5, 4));
        QCOMPARE(frame->CellPane()->text(), QStringLiteral("4 x 3"));
        QCOMPARE(Bytes(), states.back()); // only a preview
        // The preview follows Shift as it is pressed and let go.
        QCOMPARE(view->Tools().Preview().form, ShapePreview::Form::Filled);
        QTest::keyPress(view, Qt::Key_Shift);
        QCOMPARE(view->Tools().Preview().form, ShapePreview::Form::Outline);
        QTest::keyRelease(view, Qt::Key_Shift);
        QCOMPARE(view->Tools().Preview().form, ShapePreview::Form::Filled);
        Key(Qt::Key_Escape);
        QTest::mouseRelease(view, Qt::LeftButton, {}, CellPoint(5, 4));
        QCOMPARE(Bytes(), states.back());
        QVERIFY(!view->Document().IsModified());
        QCOMPARE(frame->CellPane()->text(), QStringLiteral("5, 4"));

        Drag({2, 2}, {5, 4});
        SetRect(expected, QRect(QPoint(2, 2), QPoint(5, 4)), true, 6);
        states.push_back(LevelFile::Serialize(expected));
        QCOMPARE(Bytes(), states.back());
        QVERIFY(view->Document().IsModified());

        SelectTile(view->BackgroundPalette(), 1);
        Drag({14, 13}, {10, 10}, Qt::LeftButton, Qt::ShiftModifier);
        SetRect(expected, QRect(QPoint(10, 10), QPoint(14, 13)), true, 1, true);
        states.push_back(LevelFile::Serialize(expected));
        QCOMPARE(Bytes(), states.back());

        SelectTile(view->ForegroundPalette(), 9);
        Drag({29, 29}, {33, 35}, Qt::RightButton); // past the map's corner
        SetRect(expected, QRect(QPoint(29, 29), QPoint(31, 31)), false, 9);
        states.push_back(LevelFile::Serialize(expected));
        QCOMPARE(Bytes(), states.back());

        Key(Qt::Key_L);
        SelectTile(view->BackgroundPalette(), 4);
        QTest::mousePress(view, Qt::LeftButton, {}, CellPoint(0, 20));
        QTest::mouseMove(view, CellPoint(6, 26));
        QCOMPARE(view->Tools().Preview().form, ShapePreview::Form::Line);
        Key(Qt::Key_Escape);
        QTest::mouseRelease(view, Qt::LeftButton, {}, CellPoint(6, 26));
        QCOMPARE(view->Tools().Preview().form, ShapePreview::Form::None);
        QCOMPARE(Bytes(), states.back());
        Drag({0, 20}, {4, 22});
        for (const auto& [x, y] : {std::pair{0, 20}, {1, 21}, {2, 21}, {3, 22}, {4, 22}})
            expected.background[x][y] = 4;
        states.push_back(LevelFile::Serialize(expected));
        QCOMPARE(Bytes(), states.back());
        // Shift snaps a shallow line to its row.
        Drag({20, 5}, {27, 7}, Qt::LeftButton, Qt::ShiftModifier);
        SetRect(expected, QRect(QPoint(20, 5), QPoint(27, 5)), true, 4);
        states.push_back(LevelFile::Serialize(expected));
        QCOMPARE(Bytes(), states.back());

        UndoAndRedoEach(states);
        const LevelData saved = SaveAndRead(QStringLiteral("shapes.gvl"));
        QVERIFY(SameCells(saved, expected));
    }

    // Left and right clicks of the Pick tool and the middle button in any
    // tool take a cell's values into the palettes; a tile the strip lacks
    // leaves the selection and says so. Picking is no edit.
    void pickTakesValuesIntoThePalettes() {
        NewPatterned();
        tiletest::EditLevel(*view, [](LevelData& level) {
            level.foreground[4][4] = 12;
            level.background[6][6] = 200;
            level.isModified = false;
        });
        Key(Qt::Key_I);
        QTest::mouseClick(view, Qt::LeftButton, {}, CellPoint(3, 1)); // tile (3 + 2) % 7
        QCOMPARE(view->BackgroundPalette().selected, 5);
        QTest::mouseClick(view, Qt::RightButton, {}, CellPoint(4, 4));
        QCOMPARE(view->ForegroundPalette().selected, 12);
        QTest::mouseClick(view, Qt::RightButton, {}, CellPoint(0, 0)); // element 0 too
        QCOMPARE(view->ForegroundPalette().selected, 0);
        QTest::mouseClick(view, Qt::LeftButton, {}, CellPoint(6, 6));
        QCOMPARE(view->BackgroundPalette().selected, 5);
        QCOMPARE(frame->MessageText(), QStringLiteral("Tile 200 is not in the background palette"));

        Key(Qt::Key_B);
        QTest::mouseClick(view, Qt::MiddleButton, {}, CellPoint(4, 4));
        QCOMPARE(view->BackgroundPalette().selected, (4 + 8) % 7);
        QCOMPARE(view->ForegroundPalette().selected, 12);
        QVERIFY(!view->Document().IsModified());
        QVERIFY(!view->Document().CanUndo());
    }

    // Copy and paste to another place, cut, a move, Delete and Ctrl+A, with
    // Escape during each gesture changing nothing; one undo step each; the
    // saved file holds the cells.
    void copyPasteCutAndMove() {
        LevelData expected = NewPatterned();
        const LevelData start = expected;
        std::vector<std::string> states{Bytes()};
        Key(Qt::Key_S);
        Drag({1, 1}, {3, 2});
        QCOMPARE(view->Tools().Selection(), (CellRect{1, 1, 3, 2}));
        QCOMPARE(frame->CellPane()->text(), QStringLiteral("3 x 2"));
        QVERIFY(!view->Document().IsModified()); // selecting is no edit
        Keys("Ctrl+C");
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied->hasFormat(QString::fromLatin1(CellBlockCodec::kMimeType)));
        const CellBlockCodec::Decoded asText =
            CellBlockCodec::DecodeText(copied->text().toStdString());
        QVERIFY2(asText.block, asText.reason.c_str());
        QCOMPARE(asText.block->Tile(2, 1), expected.background[3][2]);

        // Pasted under the pointer, dropped by Escape, pasted again and put
        // down by a click.
        QTest::mouseMove(view, CellPoint(20, 20));
        Keys("Ctrl+V");
        QVERIFY2(view->Tools().Floating(), qPrintable(frame->MessageText()));
        QCOMPARE(view->Tools().Floating()->Rect(), (CellRect{20, 20, 3, 2}));
        Key(Qt::Key_Escape);
        QVERIFY(!view->Tools().Floating());
        QCOMPARE(Bytes(), states.back());
        Keys("Shift+Ins");
        QTest::mouseMove(view, CellPoint(30, 10));
        QCOMPARE(view->Tools().Floating()->Rect(), (CellRect{30, 10, 3, 2}));
        QTest::mouseClick(view, Qt::LeftButton, {}, CellPoint(30, 10)); // one column falls off
        for (int x = 0; x < 2; ++x)
            for (int y = 0; y < 2; ++y) {
                expected.background[30 + x][10 + y] = start.background[1 + x][1 + y];
                expected.foreground[30 + x][10 + y] = start.foreground[1 + x][1 + y];
            }
        states.push_back(LevelFile::Serialize(expected));
        QCOMPARE(Bytes(), states.back());
        QCOMPARE(view->Tools().Selection(), (CellRect{30, 10, 2, 2}));

        // Cut: copied, then erased as New makes cells.
        Drag({5, 5}, {6, 7});
        Keys("Ctrl+X");
        SetRect(expected, QRect(QPoint(5, 5), QPoint(6, 7)), true, 0);
        SetRect(expected, QRect(QPoint(5, 5), QPoint(6, 7)), false, 0);
        states.push_back(LevelFile::Serialize(expected));
        QCOMPARE(Bytes(), states.back());
        const QByteArray cut = QGuiApplication::clipboard()->mimeData()->data(
            QString::fromLatin1(CellBlockCodec::kMimeType));
        const auto cutBlock =
            CellBlockCodec::DecodeBinary({cut.constData(), std::size_t(cut.size())});
        QVERIFY(cutBlock.block);
        QCOMPARE(cutBlock.block->Tile(1, 2), start.background[6][7]);

        // A move: lifted, Escape puts it back; then dragged two cells right.
        Drag({10, 12}, {12, 13});
        QTest::mousePress(view, Qt::LeftButton, {}, CellPoint(11, 12));
        QTest::mouseMove(view, CellPoint(15, 15));
        QVERIFY(view->Tools().Floating());
        Key(Qt::Key_Escape);
        QTest::mouseRelease(view, Qt::LeftButton, {}, CellPoint(15, 15));
        QCOMPARE(Bytes(), states.back());
        QCOMPARE(view->Tools().Selection(), (CellRect{10, 12, 3, 2}));
        const LevelData before = Level();
        Drag({11, 12}, {13, 12});
        SetRect(expected, QRect(QPoint(10, 12), QPoint(12, 13)), true, 0);
        SetRect(expected, QRect(QPoint(10, 12), QPoint(12, 13)), false, 0);
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 2; ++y) {
                expected.background[12 + x][12 + y] = before.background[10 + x][12 + y];
                expected.foreground[12 + x][12 + y] = before.foreground[10 + x][12 + y];
            }
        states.push_back(LevelFile::Serialize(expected));
        QCOMPARE(Bytes(), states.back());
        QCOMPARE(view->Tools().Selection(), (CellRect{12, 12, 3, 2}));

        // Delete erases and keeps the selection; a click outside drops it.
        Key(Qt::Key_Delete);
        SetRect(expected, QRect(QPoint(12, 12), QPoint(14, 13)), true, 0);
        SetRect(expected, QRect(QPoint(12, 12), QPoint(14, 13)), false, 0);
        states.push_back(LevelFile::Serialize(expected));
        for (int x = 0; x < 32; ++x)
            for (int y = 0; y < 32; ++y)
                if (Level().background[x][y] != expected.background[x][y] ||
                    Level().foreground[x][y] != expected.foreground[x][y])
                    qDebug("%d,%d: %d/%d expected %d/%d", x, y, Level().background[x][y],
                           Level().foreground[x][y], expected.background[x][y],
                           expected.foreground[x][y]);
        QCOMPARE(Bytes(), states.back());
        QCOMPARE(view->Tools().Selection(), (CellRect{12, 12, 3, 2}));
        QTest::mouseClick(view, Qt::LeftButton, {}, CellPoint(25, 25));
        QVERIFY(!view->Tools().Selection());
        QVERIFY(!frame->Action(kCmdCopy) || !frame->CommandState(kCmdCopy).enabled);
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view->Tools().Selection(), (CellRect{0, 0, 32, 32}));
        QCOMPARE(frame->CellPane()->text(), QStringLiteral("32 x 32"));
        Key(Qt::Key_Escape);
        QVERIFY(!view->Tools().Selection());

        UndoAndRedoEach(states);
        const LevelData saved = SaveAndRead(QStringLiteral("clipboard.gvl"));
        QVERIFY(SameCells(saved, expected));
        // Open and New drop the selection.
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        Keys("Ctrl+N");
        QVERIFY(!view->Tools().Selection());
    }

    // Text a person wrote pastes as a block; other text pastes nothing and
    // the message pane says why.
    void textPastesOnlyWhenItIsACellBlock() {
        NewPatterned();
        const std::string before = Bytes();
        QGuiApplication::clipboard()->setText(QStringLiteral("a wall of bricks"));
        Keys("Ctrl+V");
        QVERIFY(!view->Tools().Floating());
        QVERIFY2(frame->MessageText().startsWith(QStringLiteral("Nothing pasted: not JSON")),
                 qPrintable(frame->MessageText()));
        QCOMPARE(Bytes(), before);
        QGuiApplication::clipboard()->setText(QStringLiteral(
            R"({"width": 2, "height": 1, "background": [[5, 6]], "foreground": [[0, 7]]})"));
        // The pointer has not been over the map: the block floats at the
        // top-left visible cell.
        view->SetZoom(4);
        view->ApplyScrollCode(Qt::Horizontal, CLevelView::kThumbPosition, 130);
        view->ApplyScrollCode(Qt::Vertical, CLevelView::kThumbPosition, 70);
        Keys("Ctrl+V");
        QVERIFY(view->Tools().Floating());
        QCOMPARE(view->Tools().Floating()->Rect(),
                 (CellRect{view->ScrollX() / 64, view->ScrollY() / 64, 2, 1}));
        QVERIFY(view->ScrollX() >= 64 && view->ScrollY() >= 64);
        QTest::mouseClick(view, Qt::LeftButton, {}, CellPoint(8, 9));
        QCOMPARE(int(Level().background[8][9]), 5);
        QCOMPARE(int(Level().background[9][9]), 6);
        QCOMPARE(int(Level().foreground[9][9]), 7);
    }

    // E and D and their buttons change the picture only.
    void layerViewsChangePixelsNotTheFile() {
        NewPatterned();
        const std::string before = Bytes();
        const QImage plain = tiletest::GrabClient(*view);
        Key(Qt::Key_E);
        QVERIFY(!view->ElementsShown());
        const QImage bare = tiletest::GrabClient(*view);
        QVERIFY(bare != plain);
        Key(Qt::Key_E);
        QCOMPARE(tiletest::GrabClient(*view), plain);
        QAction* dim = frame->ToolsBar()->ToggleActions().at(1);
        dim->trigger();
        QVERIFY(view->BackgroundDimmed() && dim->isChecked());
        QVERIFY(tiletest::GrabClient(*view) != plain);
        Key(Qt::Key_D);
        QVERIFY(!dim->isChecked());
        QCOMPARE(tiletest::GrabClient(*view), plain);
        QCOMPARE(Bytes(), before);
        QVERIFY(!view->Document().IsModified());
        QVERIFY(!view->Document().CanUndo());
    }

    // The pane names the file and marks unsaved changes through New, an
    // edit, Save and an undo back to the saved state; the title stays.
    void filePaneFollowsTheDocument() {
        const QString title = frame->windowTitle();
        QCOMPARE(frame->FilePane()->text(), QString());
        Keys("Ctrl+N");
        QCOMPARE(frame->FilePane()->text(), QStringLiteral("Untitled *"));
        SaveAndRead(QStringLiteral("named.gvl"));
        QCOMPARE(frame->FilePane()->text(), QStringLiteral("named.gvl"));
        SelectTile(view->BackgroundPalette(), 2);
        QTest::mouseClick(view, Qt::LeftButton, {}, CellPoint(1, 1));
        QCOMPARE(frame->FilePane()->text(), QStringLiteral("named.gvl *"));
        Keys("Ctrl+Z");
        QCOMPARE(frame->FilePane()->text(), QStringLiteral("named.gvl"));
        Keys("Ctrl+Y");
        Keys("Ctrl+S");
        QCOMPARE(frame->FilePane()->text(), QStringLiteral("named.gvl"));
        QCOMPARE(
            int(LevelFile::Read(QFile::encodeName(session->folder.File(QStringLiteral("named.gvl")))
                                    .toStdString())
                    ->background[1][1]),
            2);
        QCOMPARE(frame->windowTitle(), title);
    }

    // The toolbar sits below the first, one checked button per tool named
    // "Name (key)"; the keys choose the tools; the message pane gives the
    // hint of every tool but Paint, which keeps "Ready"; no menu item
    // shows a shortcut key.
    void toolsToolbarKeysAndHints() {
        CToolsToolBar* bar = frame->ToolsBar();
        QCOMPARE(frame->toolBarArea(bar), Qt::TopToolBarArea);
        QVERIFY(frame->toolBarBreak(bar));
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        QVERIFY(bar->geometry().top() >= frame->toolBar()->geometry().bottom());
        const std::pair<ToolId, const char*> tips[] = {{ToolId::Paint, "Paint (B)"},
                                                       {ToolId::Rectangle, "Rectangle (R)"},
                                                       {ToolId::Line, "Line (L)"},
                                                       {ToolId::Select, "Select (S)"},
                                                       {ToolId::Pick, "Pick (I)"}};
        for (const auto& [id, tip] : tips)
            QCOMPARE(bar->ToolAction(id)->toolTip(), QString::fromLatin1(tip));
        QCOMPARE(bar->ToggleActions().at(0)->toolTip(), QStringLiteral("Elements (E)"));
        QCOMPARE(bar->ToggleActions().at(1)->toolTip(), QStringLiteral("Dim background (D)"));
        QVERIFY(bar->ToolAction(ToolId::Paint)->isChecked());
        QCOMPARE(frame->MessageText(), QStringLiteral("Ready"));

        const std::pair<Qt::Key, ToolId> keys[] = {{Qt::Key_R, ToolId::Rectangle},
                                                   {Qt::Key_L, ToolId::Line},
                                                   {Qt::Key_S, ToolId::Select},
                                                   {Qt::Key_I, ToolId::Pick},
                                                   {Qt::Key_B, ToolId::Paint}};
        for (const auto& [key, id] : keys) {
            Key(key);
            QCOMPARE(view->ActiveTool(), id);
            QVERIFY(bar->ToolAction(id)->isChecked());
            if (id == ToolId::Paint)
                QCOMPARE(frame->MessageText(), QStringLiteral("Ready"));
            else
                QVERIFY(frame->MessageText().startsWith(QStringLiteral("Drag")) ||
                        frame->MessageText().startsWith(QStringLiteral("Click")));
        }
        bar->ToolAction(ToolId::Line)->trigger();
        QCOMPARE(view->ActiveTool(), ToolId::Line);
        for (QAction* action : frame->menuBar()->actions())
            for (QAction* item : action->menu()->actions())
                QVERIFY2(item->shortcut().isEmpty(), qPrintable(item->text()));
    }
};

QTEST_MAIN(TestWorkbench)
#include "test_workbench.moc"

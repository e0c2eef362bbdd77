// The shape, select, paste and pick tools on a document, with a context in
// place of the view: what each gesture makes, that it is one step, and
// that a cancelled gesture changes nothing.

#include "document/CellEditsStep.h"
#include "document/LevelDocument.h"
#include "tools/BlockEdits.h"
#include "tools/LineTool.h"
#include "tools/PasteTool.h"
#include "tools/PickTool.h"
#include "tools/RectangleTool.h"
#include "tools/SelectTool.h"
#include "tools/ToolContext.h"
#include "tools/ToolTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Width and height differ, so that swapped axes show up in the text of the map.
constexpr int kWidth = 8;
constexpr int kHeight = 6;

// Joins a document to a tool context with plain fields where a view would have its palettes. Tools
// read tile and element through the context, and picks write them back. Each test makes its own
// tools on that context, drives them with events and compares the map's text and the step count.
class WorkbenchToolsTest : public ::testing::Test {
protected:
    WorkbenchToolsTest() {
        LevelData level;
        level.AllocateLayers(kWidth, kHeight);
        level.isOpen = true;
        // Each cell starts with a value of its own that tells its place: column 3 of row 2 holds 1
        // + 3 + 20 = 24. The values run from 1 to 58, so a painted 0, 7 in a lower row or 99
        // stands out.
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y)
                level.background[x][y] = std::uint8_t(1 + x + 10 * y);
        // The level is filled before it is installed, so the starting tiles are no step and the
        // history counts from 0.
        document.Install(std::move(level));
        // The fields are read when a tool asks, so a test may change them after making the tool.
        context.SetSelections([this] { return tile; }, [this] { return element; });
        context.State().SetPickers(
            [this](std::uint8_t value) {
                // Stands for a palette that ends at 59. A refused value leaves the tile as it was,
                // and the false result is what leads the pick tool to send its message.
                if (value >= 60)
                    return false;
                tile = value;
                return true;
            },
            [this](std::uint8_t value) {
                element = value;
                return true;
            });
        QObject::connect(&context.State(), &ToolState::message,
                         [this](const QString& text) { messages.push_back(text.toStdString()); });
    }

    // Positions off the map are passed on as they are, with onMap false, so that cutting a shape
    // at the edge is left to the tools.
    ToolEvent At(int column, int row, Qt::MouseButton button = Qt::NoButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        ToolEvent event;
        event.column = column;
        event.row = row;
        event.onMap = column >= 0 && column < kWidth && row >= 0 && row < kHeight;
        event.button = button;
        event.modifiers = modifiers;
        return event;
    }
    // A whole gesture by way of the midpoint, so that a tool has to replace its first preview with
    // the final one. The press carries no modifiers: Shift given here reaches the tool just with
    // the moves and the release.
    void Drag(Tool& tool, int x0, int y0, int x1, int y1, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        tool.Press(At(x0, y0, button));
        tool.Move(At((x0 + x1) / 2, (y0 + y1) / 2, Qt::NoButton, modifiers));
        tool.Move(At(x1, y1, Qt::NoButton, modifiers));
        tool.Release(At(x1, y1, button, modifiers));
    }

    // The layers as text, one row a line: "tile/element" where the element
    // is not 0.
    std::string Cells() const {
        const LevelData& level = document.Level();
        std::string out;
        // The layers are indexed column first, but the rows are the outer loop here so that the
        // text reads like the map.
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                out += std::to_string(level.background[x][y]);
                if (level.foreground[x][y] != 0)
                    out += "/" + std::to_string(level.foreground[x][y]);
                out += x + 1 < kWidth ? " " : "\n";
            }
        }
        return out;
    }
    int Steps() const { return int(document.History().StepCount()); }

    LevelDocument document;
    // Declared after the document because it is built on a reference to it.
    ToolContext context{document};
    std::uint8_t tile = 0;
    std::uint8_t element = 0;
    std::vector<std::string> messages;
};

} // namespace

TEST(WorkbenchToolTable, EveryToolHasItsKeyAndName) {
    const std::pair<ToolId, std::pair<const char*, Qt::Key>> expected[] = {
        {ToolId::Paint, {"Paint", Qt::Key_B}}, {ToolId::Rectangle, {"Rectangle", Qt::Key_R}},
        {ToolId::Line, {"Line", Qt::Key_L}},   {ToolId::Select, {"Select", Qt::Key_S}},
        {ToolId::Pick, {"Pick", Qt::Key_I}},
    };
    // The sizes must agree before the loop, which indexes both tables together and so checks the
    // order of the tools as well.
    ASSERT_EQ(ToolTable().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(ToolTable()[i].id, expected[i].first);
        EXPECT_STREQ(ToolTable()[i].name, expected[i].second.first);
        EXPECT_EQ(ToolTable()[i].key, expected[i].second.second);
    }
}

TEST_F(WorkbenchToolsTest, RectangleFillsOutlinesAndSetsElementsAsOneStepEach) {
    RectangleTool tool(context);
    const std::string start = Cells();
    tile = 99;
    tool.Press(At(1, 1, Qt::LeftButton));
    tool.Move(At(3, 2));
    EXPECT_EQ(context.State().Preview().form, ShapePreview::Form::Filled);
    EXPECT_EQ(context.State().Preview().rect, (CellRect{1, 1, 3, 2}));
    EXPECT_EQ(context.State().ShownSpan(), (CellRect{1, 1, 3, 2}));
    EXPECT_EQ(Cells(), start); // a preview only
    tool.Release(At(3, 2, Qt::LeftButton));
    EXPECT_EQ(context.State().Preview().form, ShapePreview::Form::None);
    EXPECT_FALSE(context.State().ShownSpan());
    EXPECT_FALSE(context.IsDragging());
    EXPECT_EQ(Cells(), "1 2 3 4 5 6 7 8\n"
                       "11 99 99 99 15 16 17 18\n"
                       "21 99 99 99 25 26 27 28\n"
                       "31 32 33 34 35 36 37 38\n"
                       "41 42 43 44 45 46 47 48\n"
                       "51 52 53 54 55 56 57 58\n");
    EXPECT_EQ(Steps(), 1);
    EXPECT_TRUE(document.IsModified());

    // Shift at the release: the outline, dragged up and left, past the map.
    tile = 7;
    // Columns 1 to 4 and rows 2 to 4 make an outline of ten cells; the inner two, 33 and 34, keep
    // their tiles.
    Drag(tool, 4, 4, 1, 2, Qt::LeftButton, Qt::ShiftModifier);
    element = 5;
    // Columns 6 to 9 and rows 4 to 9 leave a 2 x 2 corner on the map. The tiles under the new
    // elements stay.
    Drag(tool, 6, 4, 9, 9, Qt::RightButton); // elements, cut at the map's edge
    EXPECT_EQ(Cells(), "1 2 3 4 5 6 7 8\n"
                       "11 99 99 99 15 16 17 18\n"
                       "21 7 7 7 7 26 27 28\n"
                       "31 7 33 34 7 36 37 38\n"
                       "41 7 7 7 7 46 47/5 48/5\n"
                       "51 52 53 54 55 56 57/5 58/5\n");
    EXPECT_EQ(Steps(), 3);
    ASSERT_TRUE(document.Undo());
    ASSERT_TRUE(document.Undo());
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(Cells(), start);
}

TEST_F(WorkbenchToolsTest, CancelledGesturesChangeNothing) {
    RectangleTool rectangle(context);
    LineTool line(context);
    SelectTool select(context);
    const std::string start = Cells();
    // The selected tile is still 0, a value no cell starts with, so any cell painted by a
    // cancelled gesture would change the text.
    for (Tool* tool : std::initializer_list<Tool*>{&rectangle, &line, &select}) {
        tool->Press(At(1, 1, Qt::LeftButton));
        tool->Move(At(4, 3));
        tool->Cancel(At(4, 3));
        tool->Release(At(4, 3, Qt::LeftButton)); // the release after Escape does nothing
        EXPECT_FALSE(context.IsDragging());
        EXPECT_EQ(context.State().Preview().form, ShapePreview::Form::None);
    }
    EXPECT_EQ(Cells(), start);
    EXPECT_EQ(Steps(), 0);
    EXPECT_FALSE(context.State().Selection());

    // A move cancelled puts the selection back where it was.
    context.State().SetSelection(CellRect{1, 1, 2, 2});
    // The press is inside the selection, so the drag lifts the block instead of spanning a new
    // one. It floats over the map until the release, and the cancel has to restore the rectangle
    // as well as the cells.
    select.Press(At(1, 1, Qt::LeftButton));
    select.Move(At(5, 4));
    EXPECT_TRUE(context.State().Floating());
    select.Cancel(At(5, 4));
    EXPECT_FALSE(context.State().Floating());
    EXPECT_EQ(context.State().Selection(), (CellRect{1, 1, 2, 2}));
    EXPECT_EQ(Cells(), start);
    EXPECT_EQ(Steps(), 0);
}

TEST_F(WorkbenchToolsTest, LineWalksAsAStrokeAndSnapsWithShift) {
    LineTool tool(context);
    tile = 0;
    // The walk visits (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2). Painting with tile 0 also shows
    // that 0 is an ordinary value here.
    Drag(tool, 0, 0, 4, 2);
    // Five columns left and one row up is about 11 degrees, so the end snaps from (2, 4) to (2, 5)
    // and the line covers columns 2 to 7 of the last row.
    Drag(tool, 7, 5, 2, 4, Qt::LeftButton, Qt::ShiftModifier); // snapped to the row
    EXPECT_EQ(Cells(), "0 2 3 4 5 6 7 8\n"
                       "11 0 0 14 15 16 17 18\n"
                       "21 22 23 0 0 26 27 28\n"
                       "31 32 33 34 35 36 37 38\n"
                       "41 42 43 44 45 46 47 48\n"
                       "51 52 0 0 0 0 0 0\n");
    EXPECT_EQ(Steps(), 2);
}

TEST_F(WorkbenchToolsTest, SelectSpansClicksOutsideDropAndAMoveIsOneStep) {
    SelectTool tool(context);
    // Dragged from the lower right to the upper left: columns 1 to 5 and rows 2 to 3 are selected.
    Drag(tool, 5, 3, 1, 2);
    EXPECT_EQ(context.State().Selection(), (CellRect{1, 2, 5, 2}));
    tool.Press(At(7, 0, Qt::LeftButton)); // outside: dropped
    tool.Release(At(7, 0, Qt::LeftButton));
    EXPECT_FALSE(context.State().Selection());
    Drag(tool, 6, 4, 12, 12); // past the map: cut at its edge
    EXPECT_EQ(context.State().Selection(), (CellRect{6, 4, 2, 2}));
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(Steps(), 0);

    const std::string start = Cells();
    context.State().SetSelection(CellRect{1, 1, 2, 2});
    // This erase is a step of its own outside the selection. It puts the 0 at the start of the
    // last row, and it is why two steps are counted and undone below.
    document.Apply(BlockEdits::Erase(document.Level(), {0, 5, 1, 1})); // an element to carry
    // The offset is measured from the pressed cell, not from the block's corner, so the block goes
    // from (1, 1) to (2, 2). Source and target share cell (2, 2): it must end as 12, the tile
    // carried there, while the three source cells left uncovered become 0.
    Drag(tool, 2, 2, 3, 3); // inside: moved one cell right and down
    EXPECT_EQ(Cells(), "1 2 3 4 5 6 7 8\n"
                       "11 0 0 14 15 16 17 18\n"
                       "21 0 12 13 25 26 27 28\n"
                       "31 32 22 23 35 36 37 38\n"
                       "41 42 43 44 45 46 47 48\n"
                       "0 52 53 54 55 56 57 58\n");
    EXPECT_EQ(context.State().Selection(), (CellRect{2, 2, 2, 2}));
    EXPECT_EQ(Steps(), 2);
    ASSERT_TRUE(document.Undo());
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(Cells(), start);
}

TEST_F(WorkbenchToolsTest, APasteFloatsAndIsPlacedByAClickLeavingOutWhatFallsOff) {
    PasteTool paste(context);
    CellBlock block(3, 2);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) {
            // Tiles 90 to 95 do not occur on the map, and just the middle column has elements, so
            // each pasted cell can be recognised.
            block.SetTile(x, y, std::uint8_t(90 + x + 3 * y));
            block.SetElement(x, y, std::uint8_t(x == 1 ? 4 : 0));
        }
    context.State().SetSelection(CellRect{0, 0, 1, 1});
    // Beginning a paste drops the selection, and the block then follows plain moves with no button
    // held.
    paste.Begin(block, 0, 0);
    EXPECT_TRUE(paste.IsActive());
    EXPECT_FALSE(context.State().Selection());
    paste.Move(At(2, 2));
    EXPECT_EQ(context.State().Floating()->Rect(), (CellRect{2, 2, 3, 2}));
    paste.Press(At(6, 5, Qt::RightButton)); // only a left click places
    EXPECT_TRUE(paste.IsActive());
    // The press's own cell decides the place, though the last move was to (2, 2). Of columns 6 to
    // 8 and rows 5 to 6 just two cells are on the map, and the new selection is cut to the same
    // two.
    paste.Press(At(6, 5, Qt::LeftButton));
    EXPECT_FALSE(paste.IsActive());
    EXPECT_EQ(Cells(), "1 2 3 4 5 6 7 8\n"
                       "11 12 13 14 15 16 17 18\n"
                       "21 22 23 24 25 26 27 28\n"
                       "31 32 33 34 35 36 37 38\n"
                       "41 42 43 44 45 46 47 48\n"
                       "51 52 53 54 55 56 90 91/4\n");
    EXPECT_EQ(context.State().Selection(), (CellRect{6, 5, 2, 1}));
    EXPECT_EQ(Steps(), 1);

    paste.Begin(block, 1, 1);
    paste.Cancel(At(1, 1));
    EXPECT_FALSE(paste.IsActive());
    EXPECT_EQ(Steps(), 1);
}

TEST_F(WorkbenchToolsTest, PickTakesValuesTheStripsHoldAndSaysWhenNot) {
    PickTool tool(context);
    document.Apply(std::make_unique<CellEditsStep>(LevelLayer::Foreground, 2, 1, 9));
    // The cell holds tile 1 + 2 + 10 = 13 and the element 9 set above; the left button takes the
    // tile, the right one the element.
    tool.Press(At(2, 1, Qt::LeftButton));
    EXPECT_EQ(tile, 13);
    tool.Press(At(2, 1, Qt::RightButton));
    EXPECT_EQ(element, 9);
    tool.Press(At(3, 0, Qt::RightButton)); // element 0 is picked too
    EXPECT_EQ(element, 0);
    EXPECT_TRUE(messages.empty());
    tool.Press(At(0, 5, Qt::LeftButton)); // 51 is held
    tool.Press(At(7, 5, Qt::LeftButton)); // 58 is held
    // 200 is beyond what the tile picker accepts, so tile keeps the 58 of the pick before and one
    // message is sent.
    document.Apply(std::make_unique<CellEditsStep>(LevelLayer::Background, 4, 4, 200));
    tool.Press(At(4, 4, Qt::LeftButton));
    EXPECT_EQ(tile, 58);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Tile 200 is not in the background palette");
    // With both flags set, one call takes the tile and the element of the cell.
    PickTool::PickCell(context, 2, 1, true, true); // the middle button's pick
    EXPECT_EQ(tile, 13);
    EXPECT_EQ(element, 9);
    // The two steps are the two edits applied by this test itself.
    EXPECT_EQ(Steps(), 2); // picking is no edit
}

// A block whose element layer is all alike (the common empty one) keeps one
// value for it, not its cells; the tiles are held once; undo and redo bring
// back exactly the cells of each.
TEST(BlockEdits, APlacedLayerOfOneValueKeepsNoCells) {
    LevelData level;
    level.AllocateLayers(64, 64);
    // The old elements vary from cell to cell, so the step has to keep them one by one to be able
    // to revert.
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            level.background[x][y] = level.foreground[x][y] = std::uint8_t(x ^ y);
    const LevelData before = level;
    CellBlock block(64, 64);
    for (std::size_t i = 0; i < block.CellCount(); ++i)
        block.Tiles()[i] = std::uint8_t(i % 13);
    // Place builds the step without changing the level; Apply does that.
    auto step = BlockEdits::Place(level, block, 0, 0);
    ASSERT_TRUE(step);
    step->Apply(level);
    EXPECT_EQ(level.background[3][5], block.Tile(3, 5));
    EXPECT_EQ(level.foreground[3][5], 0);
    // With 4096 cells a layer, two stored layers take 8192 bytes and the limit is 12288. A third
    // stored layer would reach that limit and fail the test.
    const std::size_t cells = 64 * 64;
    // The old elements, and the tiles once: the new ones traded for the old.
    EXPECT_LT(step->ByteSize(), 2 * cells + 4096);
    EXPECT_GE(step->ByteSize(), 2 * cells);
    const LevelData after = level;
    step->Revert(level);
    EXPECT_TRUE(level.background == before.background && level.foreground == before.foreground);
    // The second round matters because the step and the level trade tiles: after a revert the step
    // must hold the new tiles again, and after an apply the old ones.
    step->Apply(level);
    EXPECT_TRUE(level.background == after.background && level.foreground == after.foreground);
    step->Revert(level);
    EXPECT_TRUE(level.background == before.background && level.foreground == before.foreground);
    // Column 64 is the first one past the map, and a rectangle over columns -5 to -1 ends just
    // before it. With no cell to change there is no step.
    EXPECT_FALSE(BlockEdits::Place(level, block, 64, 0)); // wholly outside
    EXPECT_FALSE(BlockEdits::Erase(level, {-5, 0, 5, 5}));
}

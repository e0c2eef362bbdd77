// The Paint tool on a document, with a context in place of the view: the
// map's mouse model, cell by cell.

#include "tools/PaintTool.h"
#include "document/LevelDocument.h"
#include "tools/ToolContext.h"
#include "tools/ToolTable.h"

#include <gtest/gtest.h>

namespace {

// The view's part: a document, two selections, the drag flag.
struct FakeView {
    LevelDocument document;
    std::uint8_t tile = 0;
    std::uint8_t element = 0;
    ToolContext context{document};
    int dragChanges = 0;

    FakeView() {
        context.SetSelections([this] { return tile; }, [this] { return element; });
        context.SetDragObserver([this](bool) { ++dragChanges; });
    }
};

class PaintToolTest : public ::testing::Test {
protected:
    PaintToolTest() {
        LevelData level;
        level.AllocateLayers(8, 6);
        level.isOpen = true;
        view.document.Install(std::move(level));
    }

    ToolEvent At(int column, int row, Qt::MouseButton button = Qt::NoButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        const LevelData& level = view.document.Level();
        ToolEvent event;
        event.column = column;
        event.row = row;
        event.onMap = column >= 0 && column < level.width && row >= 0 && row < level.height;
        event.button = button;
        event.modifiers = modifiers;
        return event;
    }
    int Background(int x, int y) const { return view.document.Level().background[x][y]; }
    bool Dragging() const { return view.context.IsDragging(); }

    FakeView view;
    PaintTool tool{view.context};
};

} // namespace

TEST(ToolTable, PaintIsTheDefaultToolAndEveryIdHasItsRow) {
    ASSERT_FALSE(ToolTable().empty());
    EXPECT_EQ(ToolTable().front().id, ToolId::Paint);
    EXPECT_STREQ(ToolInfoOf(ToolId::Paint).name, "Paint");
    EXPECT_EQ(ToolInfoOf(ToolId::Paint).key, Qt::Key_B);
    FakeView view;
    for (const ToolInfo& info : ToolTable())
        EXPECT_NE(info.make(view.context), nullptr);
}

// A left drag paints every cell on the pointer's path, from off the map
// too, as one step; the release ends it.
TEST_F(PaintToolTest, ALeftDragIsOneGapFreeStroke) {
    view.tile = 3;
    tool.Press(At(-1, 0, Qt::LeftButton)); // off the map: a drag, no cell
    EXPECT_TRUE(Dragging());
    EXPECT_FALSE(view.document.IsModified());
    tool.Move(At(5, 3));
    // The line's cells, each touching the one before it, and no other.
    int painted = 0;
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 6; ++y)
            painted += Background(x, y) == 3;
    EXPECT_EQ(painted, 6);
    for (auto [x, y] : {std::pair{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}})
        EXPECT_EQ(Background(x, y), 3) << x << ", " << y;
    // Shift during the drag does not fill; the key flags are not looked at.
    tool.Move(At(5, 5, Qt::NoButton, Qt::ShiftModifier));
    EXPECT_EQ(Background(5, 4), 3);
    EXPECT_EQ(Background(0, 5), 0);
    EXPECT_FALSE(view.document.CanUndo());   // still one open stroke
    tool.Release(At(5, 5, Qt::RightButton)); // not the left button
    EXPECT_TRUE(Dragging());
    tool.Release(At(5, 5, Qt::LeftButton));
    EXPECT_FALSE(Dragging());
    EXPECT_EQ(view.dragChanges, 2);
    EXPECT_EQ(view.document.History().StepCount(), 1u);
    ASSERT_TRUE(view.document.Undo());
    EXPECT_EQ(Background(5, 3), 0);
    // Moves without a drag paint nothing.
    tool.Move(At(1, 1));
    EXPECT_EQ(Background(1, 1), 0);
}

TEST_F(PaintToolTest, ShiftAtThePressFillsAndRightSetsOneElement) {
    view.tile = 2;
    tool.Press(At(4, 4, Qt::LeftButton, Qt::ShiftModifier));
    EXPECT_FALSE(Dragging());
    EXPECT_EQ(Background(0, 0), 2);
    EXPECT_EQ(Background(7, 5), 2);
    EXPECT_EQ(view.document.History().StepCount(), 1u);
    // Onto the same tile: no cell changes, a step all the same.
    tool.Press(At(4, 4, Qt::LeftButton, Qt::ShiftModifier));
    EXPECT_EQ(view.document.History().StepCount(), 2u);
    // Off the map: nothing.
    tool.Press(At(8, 0, Qt::LeftButton, Qt::ShiftModifier));
    tool.Press(At(0, 6, Qt::RightButton));
    EXPECT_EQ(view.document.History().StepCount(), 2u);

    view.element = 46;
    tool.Press(At(6, 1, Qt::RightButton, Qt::ShiftModifier));
    EXPECT_FALSE(Dragging());
    EXPECT_EQ(view.document.Level().foreground[6][1], 46);
    EXPECT_EQ(view.document.Level().background[6][1], 2);
    EXPECT_EQ(view.document.History().StepCount(), 3u);
}

// A drag that the view must end (another tool chosen) keeps what it
// painted as one step.
TEST_F(PaintToolTest, CancelEndsTheStrokeAsOneStep) {
    view.tile = 5;
    tool.Press(At(1, 1, Qt::LeftButton));
    tool.Move(At(3, 1));
    tool.Cancel(At(3, 1));
    EXPECT_FALSE(Dragging());
    EXPECT_FALSE(view.document.HasOpenStroke());
    EXPECT_EQ(view.document.History().StepCount(), 1u);
    EXPECT_EQ(Background(2, 1), 5);
}

#include "document/CellEditsStep.h"
#include "document/EditHistory.h"
#include "document/FillStep.h"
#include "document/TextsStep.h"
#include "level/FloodFill.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

LevelData Level(int width, int height) {
    LevelData level;
    level.ApplyNewLevel(NewLevelParameters{width, height, "tilemap.bmp"});
    return level;
}

void ExpectSameLevel(const LevelData& a, const LevelData& b) {
    EXPECT_TRUE(a.background == b.background);
    EXPECT_TRUE(a.foreground == b.foreground);
    EXPECT_EQ(LevelTexts::Of(a), LevelTexts::Of(b));
}

// Paints cells as a stroke does, each set on the level as it is added.
std::unique_ptr<EditStep> Stroke(LevelData& level, LevelLayer layer,
                                 std::initializer_list<std::pair<int, int>> cells,
                                 std::uint8_t value) {
    auto step = std::make_unique<CellEditsStep>();
    for (auto [x, y] : cells)
        step->Extend(level, layer, x, y, value);
    return step;
}

} // namespace

TEST(EditHistory, UndoAndRedoRestoreCellsAndTextsExactly) {
    LevelData level = Level(40, 30);
    EditHistory history;
    history.Clear(true);
    const LevelData opened = level;

    history.Push(Stroke(level, LevelLayer::Background, {{0, 0}, {1, 0}, {39, 29}, {1, 0}}, 3));
    const LevelData afterStroke = level;
    history.Push(Stroke(level, LevelLayer::Foreground, {{5, 6}}, 17));
    const LevelData afterElement = level;
    LevelTexts texts = LevelTexts::Of(level);
    texts.title = "Renamed";
    texts.scripts[14] = "setflag 1\r\n";
    texts.playersAllowed = {1, 1, 0, 0};
    auto textStep = std::make_unique<TextsStep>(LevelTexts::Of(level), texts);
    textStep->Apply(level);
    history.Push(std::move(textStep));
    const LevelData afterTexts = level;

    ASSERT_TRUE(history.Undo(level));
    ExpectSameLevel(level, afterElement);
    ASSERT_TRUE(history.Undo(level));
    ExpectSameLevel(level, afterStroke);
    ASSERT_TRUE(history.Undo(level));
    ExpectSameLevel(level, opened);
    EXPECT_FALSE(history.Undo(level));

    ASSERT_TRUE(history.Redo(level));
    ASSERT_TRUE(history.Redo(level));
    ASSERT_TRUE(history.Redo(level));
    ExpectSameLevel(level, afterTexts);
    EXPECT_FALSE(history.Redo(level));

    // A new edit after an undo drops what could have been redone.
    history.Undo(level);
    history.Push(Stroke(level, LevelLayer::Background, {{2, 2}}, 4));
    EXPECT_FALSE(history.CanRedo());
    history.Undo(level);
    ExpectSameLevel(level, afterElement);
}

TEST(EditHistory, SavedStateFollowsUndoAndRedo) {
    LevelData level = Level(8, 8);
    EditHistory history;
    history.Clear(true); // opened from a file
    EXPECT_TRUE(history.IsAtSavedState());
    history.Push(Stroke(level, LevelLayer::Background, {{1, 1}}, 2));
    EXPECT_FALSE(history.IsAtSavedState());
    history.Undo(level);
    EXPECT_TRUE(history.IsAtSavedState());
    history.Redo(level);
    history.MarkSaved();
    history.Push(Stroke(level, LevelLayer::Background, {{2, 1}}, 2));
    history.Undo(level);
    EXPECT_TRUE(history.IsAtSavedState());
    history.Undo(level);
    EXPECT_FALSE(history.IsAtSavedState());
    // Saved while a step could be redone, then that step is replaced.
    history.Push(Stroke(level, LevelLayer::Background, {{3, 3}}, 5));
    history.Undo(level);
    EXPECT_FALSE(history.IsAtSavedState());
    history.Redo(level);
    EXPECT_FALSE(history.IsAtSavedState());

    history.Clear(false); // a New level is never the saved one
    EXPECT_FALSE(history.IsAtSavedState());
    history.Push(Stroke(level, LevelLayer::Background, {{1, 1}}, 7));
    history.Undo(level);
    EXPECT_FALSE(history.IsAtSavedState());
}

// A fill step is what the fill reports it changed: undo puts back exactly
// those cells, redo the fill's result, on ragged regions of odd sizes.
TEST(EditHistory, FillStepRestoresWhatTheFillChanged) {
    std::mt19937 random(7);
    for (auto [width, height] : {std::pair{1, 1}, {1, 200}, {130, 1}, {17, 33}, {64, 64}, {70, 9}}) {
        LevelData level = Level(width, height);
        for (std::size_t i = 0; i < level.background.cellCount(); ++i)
            level.background.data()[i] = std::uint8_t(random() % 4 == 0 ? 3 : 1);
        level.background[width / 2][height / 2] = 1;
        const LevelData before = level;
        CellBitmap changed;
        ASSERT_GT(FloodFillBackground(level.background, width / 2, height / 2, 9, &changed), 0u);
        const LevelData after = level;
        EditHistory history;
        history.Clear(true);
        history.Push(std::make_unique<FillStep>(std::move(changed), 1, 9));
        history.Undo(level);
        ExpectSameLevel(level, before);
        history.Redo(level);
        ExpectSameLevel(level, after);
    }
    // A small fill in a large level keeps only its own columns.
    LevelData large = Level(4096, 4096);
    large.background[100][0] = 1;
    large.background[100][1] = 1;
    CellBitmap changed;
    FloodFillBackground(large.background, 100, 0, 2, &changed);
    EXPECT_LT(FillStep(std::move(changed), 1, 2).ByteSize(), 1024u);
}

namespace {

// A fill of a whole side x side layer, as a bitmap of all its cells.
std::unique_ptr<EditStep> WholeLayerFill(int side, std::uint8_t before, std::uint8_t after) {
    CellBitmap all(0, side, side);
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; y += 64)
            all.StoreBits(x, y, ~std::uint64_t(0), 64);
    return std::make_unique<FillStep>(std::move(all), before, after);
}

} // namespace

TEST(EditHistory, KeepsWithinItsBoundDroppingTheOldestSteps) {
    const int side = 1024;
    LevelData level = Level(side, side);
    const std::size_t stepSize = WholeLayerFill(side, 0, 1)->ByteSize();
    EditHistory history(5 * stepSize);
    history.Clear(true);
    for (int i = 0; i < 20; ++i) {
        history.Push(WholeLayerFill(side, std::uint8_t(i), std::uint8_t(i + 1)));
        EXPECT_LE(history.ByteSize(), 5 * stepSize);
    }
    EXPECT_EQ(history.StepCount(), 5u);
    int undone = 0;
    while (history.Undo(level))
        ++undone;
    EXPECT_EQ(undone, 5);
    EXPECT_FALSE(history.IsAtSavedState()); // the opened state was dropped

    // A step larger than the whole bound empties the history.
    EditHistory small(stepSize / 2);
    small.Clear(true);
    small.Push(Stroke(level, LevelLayer::Background, {{0, 0}}, 1));
    small.Push(WholeLayerFill(side, 1, 2));
    EXPECT_FALSE(small.CanUndo());
    EXPECT_EQ(small.ByteSize(), 0u);
    EXPECT_FALSE(small.IsAtSavedState());
}

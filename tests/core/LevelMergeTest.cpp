/*
 * Feeds LevelMerge::Merge three versions of a level (base, ours and theirs) and checks both the
 * merged level and the list of conflicts, in order. Most tests make the base with Patterned,
 * derive the two sides from it by copying or by Resized, and then edit each side, so what differs
 * from the base is what that side changed. A RecordingSink passed to Merge turns each conflict
 * into one line of text, which can be compared with an expected list. A change made by one side
 * alone should be taken over, while two different changes of the same thing should keep ours and
 * report a conflict.
 */
#include "level/LevelMerge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Field = MergeConflict::Field;

// Each conflict in a short form the tables spell out.
class RecordingSink : public MergeSink {
public:
    // Values come in the order ours, theirs, base. "bg 2,4 3 4 18" means background cell 2,4 is 3
    // in ours, 4 in theirs and 18 in the base.
    void Conflict(const MergeConflict& c) override {
        // A missing value prints as "-", so a cell that one version doesn't have can't be mistaken
        // for a cell holding 0.
        auto value = [](const std::optional<int>& v) {
            return v ? std::to_string(*v) : std::string("-");
        };
        switch (c.field) {
        case Field::Background:
        case Field::Foreground:
            lines.push_back(std::string(c.field == Field::Background ? "bg " : "fg ") +
                            std::to_string(c.x) + "," + std::to_string(c.y) + " " + value(c.ours) +
                            " " + value(c.theirs) + " " + value(c.base));
            break;
        case Field::Size:
            lines.push_back(
                "size " + std::to_string(c.oursSize.width) + "x" +
                std::to_string(c.oursSize.height) + " " + std::to_string(c.theirsSize.width) + "x" +
                std::to_string(c.theirsSize.height) + " " + std::to_string(c.baseSize.width) + "x" +
                std::to_string(c.baseSize.height));
            break;
        case Field::PlayerMode:
            lines.push_back("mode " + std::to_string(c.index) + " " + value(c.ours) + " " +
                            value(c.theirs) + " " + value(c.base));
            break;
        // Text conflicts record only which text clashed, not its contents. The tests check the
        // kept text on the merged level instead.
        case Field::Title:
            lines.push_back("title");
            break;
        case Field::Description:
            lines.push_back("description");
            break;
        case Field::String:
            lines.push_back("string " + std::to_string(c.index));
            break;
        case Field::Script:
            lines.push_back("script " + std::to_string(c.index));
            break;
        }
    }
    std::vector<std::string> lines;
};

// A level of the given size whose cells all differ from their neighbours:
// background (x * 7 + y) % 200, foreground (x + y * 3) % 47.
LevelData Patterned(int width, int height) {
    LevelData level;
    level.AllocateLayers(width, height);
    level.width = width;
    level.height = height;
    level.isOpen = true;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            // The remainders fit a byte, so the casts lose nothing. Background values stay below
            // 200, which leaves 250 and 251 free for edits that must differ from the base.
            level.background[x][y] = std::uint8_t((x * 7 + y) % 200);
            level.foreground[x][y] = std::uint8_t((x + y * 3) % 47);
        }
    return level;
}

// The level at another size: the cells both sizes hold kept, the others as
// Patterned gives them.
LevelData Resized(const LevelData& level, int width, int height) {
    // Only cells come from the given level. Titles, strings, scripts and player modes are not
    // carried over, so a test that needs them on a side must set them after this call.
    LevelData resized = Patterned(width, height);
    // The smaller of both sizes bounds the copy, keeping the reads inside the old level and the
    // writes inside the new one. A 0x0 level copies nothing and leaves the plain pattern.
    for (int x = 0; x < std::min(width, level.width); ++x)
        for (int y = 0; y < std::min(height, level.height); ++y) {
            resized.background[x][y] = level.background[x][y];
            resized.foreground[x][y] = level.foreground[x][y];
        }
    return resized;
}

// A new value for one cell, in the foreground layer if the flag is set and otherwise in the
// background. It is stored as a byte, so it has to lie between 0 and 255.
struct Edit {
    bool foreground;
    int x;
    int y;
    int value;
};

// Nothing checks the coordinates here: each edit must lie inside the level it is applied to. Edits
// run in list order, so a later one for the same cell wins.
void Apply(LevelData& level, const std::vector<Edit>& edits) {
    for (const Edit& e : edits)
        (e.foreground ? level.foreground : level.background)[e.x][e.y] = std::uint8_t(e.value);
}

struct Size {
    int width;
    int height;
};

// One row of the merge table. Edits are applied after resizing, so their coordinates belong to
// that side's own size: cell 9,8 is valid for theirs at 10x9 although the 8x6 base has no such
// cell.
struct CellCase {
    const char* name;
    Size base;
    Size ours;
    Size theirs;
    std::vector<Edit> oursEdits;
    std::vector<Edit> theirsEdits;
    // The merged level: the base at this size (the cells a side added as
    // that side made them), then these edits.
    Size merged;
    std::vector<Edit> mergedEdits;
    // Expected lines in reporting order. Background conflicts come before foreground ones, so "bg
    // 2,4" precedes "fg 0,0" even though column 0 is further left.
    std::vector<std::string> conflicts;
};

} // namespace

// When one side shrinks, a cell cut off is a conflict only if the other side changed it. With ours
// at 5x4, theirs sets 6,2 to 78 where the base has 6 * 7 + 2 = 44, giving "bg 6,2 - 78 44". The
// change at 1,1 is still inside and is merged, and the untouched cells outside vanish silently.
TEST(LevelMerge, CellsAndSizesMergeAsATableSays) {
    // Background values of Patterned(8, 6): (x * 7 + y) % 200.
    const std::vector<CellCase> cases = {
        {"nothing changed", {8, 6}, {8, 6}, {8, 6}, {}, {}, {8, 6}, {}, {}},
        {"ours only",
         {8, 6},
         {8, 6},
         {8, 6},
         {{false, 3, 2, 99}},
         {},
         {8, 6},
         {{false, 3, 2, 99}},
         {}},
        {"theirs only",
         {8, 6},
         {8, 6},
         {8, 6},
         {},
         {{true, 7, 5, 40}},
         {8, 6},
         {{true, 7, 5, 40}},
         {}},
        {"different cells of one column",
         {8, 6},
         {8, 6},
         {8, 6},
         {{false, 3, 0, 90}},
         {{false, 3, 5, 91}},
         {8, 6},
         {{false, 3, 0, 90}, {false, 3, 5, 91}},
         {}},
        {"the same change on both sides",
         {8, 6},
         {8, 6},
         {8, 6},
         {{false, 1, 1, 50}},
         {{false, 1, 1, 50}},
         {8, 6},
         {{false, 1, 1, 50}},
         {}},
        {"different changes of one cell keep ours",
         {8, 6},
         {8, 6},
         {8, 6},
         {{false, 2, 4, 3}, {true, 0, 0, 5}},
         {{false, 2, 4, 4}, {true, 0, 0, 6}},
         {8, 6},
         {{false, 2, 4, 3}, {true, 0, 0, 5}},
         {"bg 2,4 3 4 18", "fg 0,0 5 6 0"}},
        {"conflicts come column by column",
         {8, 6},
         {8, 6},
         {8, 6},
         {{false, 5, 1, 1}, {false, 2, 3, 1}, {false, 2, 1, 1}},
         {{false, 5, 1, 2}, {false, 2, 3, 2}, {false, 2, 1, 2}},
         {8, 6},
         {{false, 5, 1, 1}, {false, 2, 3, 1}, {false, 2, 1, 1}},
         {"bg 2,1 1 2 15", "bg 2,3 1 2 17", "bg 5,1 1 2 36"}},
        {"theirs grew, ours edits inside",
         {8, 6},
         {8, 6},
         {10, 9},
         {{false, 7, 5, 1}},
         {{false, 9, 8, 2}},
         {10, 9},
         {{false, 7, 5, 1}, {false, 9, 8, 2}},
         {}},
        {"ours shrank, theirs edits inside and outside",
         {8, 6},
         {5, 4},
         {8, 6},
         {},
         {{false, 1, 1, 77}, {false, 6, 2, 78}, {true, 2, 5, 9}},
         {5, 4},
         {{false, 1, 1, 77}},
         {"bg 6,2 - 78 44", "fg 2,5 - 9 17"}},
        {"theirs shrank, ours edit outside is lost",
         {8, 6},
         {8, 6},
         {8, 3},
         {{false, 4, 4, 1}, {false, 4, 1, 2}},
         {},
         {8, 3},
         {{false, 4, 1, 2}},
         {"bg 4,4 1 - 32"}},
        {"both grew alike; new cells merge between the sides",
         {8, 6},
         {9, 7},
         {9, 7},
         {{false, 8, 6, 1}, {false, 0, 6, 5}},
         {{false, 8, 6, 2}, {false, 0, 6, 5}},
         {9, 7},
         {{false, 8, 6, 1}, {false, 0, 6, 5}},
         {"bg 8,6 1 2 -"}},
        {"both changed the size differently",
         {8, 6},
         {9, 6},
         {8, 7},
         {{false, 0, 0, 1}},
         {{false, 1, 1, 2}},
         {9, 6},
         {{false, 0, 0, 1}},
         {"size 9x6 8x7 8x6"}},
        {"an empty base",
         {0, 0},
         {3, 2},
         {0, 0},
         {{false, 2, 1, 9}},
         {},
         {3, 2},
         {{false, 2, 1, 9}},
         {}},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LevelData base = Patterned(c.base.width, c.base.height);
        LevelData ours = Resized(base, c.ours.width, c.ours.height);
        LevelData theirs = Resized(base, c.theirs.width, c.theirs.height);
        Apply(ours, c.oursEdits);
        Apply(theirs, c.theirsEdits);
        // Cells added by growing hold the pattern on both sides and here too, so only edited cells
        // need listing in the expected edits.
        LevelData expected = Resized(base, c.merged.width, c.merged.height);
        Apply(expected, c.mergedEdits);

        RecordingSink sink;
        const LevelMerge::Result result = LevelMerge::Merge(base, ours, theirs, sink);
        // Comparing whole vectors checks the order of the conflicts as well as their number and
        // text.
        EXPECT_EQ(sink.lines, c.conflicts);
        EXPECT_EQ(result.conflicts, c.conflicts.size());
        // A wrong size leaves the test function at once, so the remaining rows of the table are
        // not run either.
        ASSERT_EQ(result.level.width, c.merged.width);
        ASSERT_EQ(result.level.height, c.merged.height);
        EXPECT_TRUE(result.level.background == expected.background);
        EXPECT_TRUE(result.level.foreground == expected.foreground);
    }
}

TEST(LevelMerge, TextsAndPlayerModesMergeFieldByField) {
    LevelData base = Patterned(4, 4);
    base.title = "Base";
    base.description = "Base description";
    base.playersAllowed = {1, 0, 0, 0};
    base.strings[0] = "zero";
    base.strings[31] = "last";
    base.scripts[1] = "#\r\ntext 1\r\n";
    base.scripts[15] = "stored";
    // Both copies are taken after the base is filled in. Anything set on the base later would look
    // like a change made by both sides.
    LevelData ours = base;
    LevelData theirs = base;

    ours.title = "Ours";                   // ours only
    theirs.description = "Theirs";         // theirs only
    ours.playersAllowed[1] = 1;            // the same on both sides
    theirs.playersAllowed[1] = 1;          //
    ours.playersAllowed[2] = 1;            // 0 -> 1 against 0 -> 2: a conflict
    theirs.playersAllowed[2] = 2;          //
    theirs.playersAllowed[0] = 0;          // theirs only
    ours.strings[0] = "ours";              // a conflict
    theirs.strings[0] = "theirs";          //
    // Emptying a text counts as a change like any other, so the merged string is empty rather than
    // restored from the base.
    theirs.strings[31] = "";               // theirs emptied it
    ours.scripts[1] = "";                  // ours emptied it, theirs changed it
    theirs.scripts[1] = "#\r\ntext 2\r\n"; //
    ours.scripts[15] = "both";             // the same on both sides
    theirs.scripts[15] = "both";           //

    RecordingSink sink;
    const LevelMerge::Result result = LevelMerge::Merge(base, ours, theirs, sink);
    // Three conflicts come from nine changed fields. Changes by one side alone and identical
    // changes on both sides are merged without a line.
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"mode 2 1 2 0", "string 0", "script 1"}));
    EXPECT_EQ(result.conflicts, 3u);
    const LevelData& merged = result.level;
    EXPECT_EQ(merged.title, "Ours");
    EXPECT_EQ(merged.description, "Theirs");
    // Each player slot merges on its own. Slot 0 takes theirs (1 to 0), slot 1 has the same change
    // on both sides, slot 2 conflicts and keeps ours, and slot 3 is unchanged.
    EXPECT_EQ(merged.playersAllowed, (std::array<std::uint8_t, 4>{0, 1, 1, 0}));
    EXPECT_EQ(merged.strings[0], "ours");
    EXPECT_EQ(merged.strings[31], "");
    EXPECT_EQ(merged.scripts[1], "");
    EXPECT_EQ(merged.scripts[15], "both");
    EXPECT_TRUE(merged.background == base.background);
}

TEST(LevelMerge, BothTitlesChangedIsAConflictKeepingOurs) {
    LevelData base = Patterned(2, 2);
    LevelData ours = base;
    LevelData theirs = base;
    ours.title = "A";
    theirs.title = "B";
    // Both sides set the same description, so it must not add a second conflict next to the title.
    ours.description = "same";
    theirs.description = "same";
    RecordingSink sink;
    const LevelMerge::Result result = LevelMerge::Merge(base, ours, theirs, sink);
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"title"}));
    EXPECT_EQ(result.level.title, "A");
    EXPECT_EQ(result.level.description, "same");
}

TEST(LevelMerge, DifferentSizesOnBothSidesGiveOursWholeAndOneConflict) {
    LevelData base = Patterned(8, 6);
    LevelData ours = Resized(base, 9, 6);
    LevelData theirs = Resized(base, 8, 7);
    ours.title = "Ours";
    theirs.description = "Theirs";
    theirs.strings[3] = "changed";
    RecordingSink sink;
    const LevelMerge::Result result = LevelMerge::Merge(base, ours, theirs, sink);
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"size 9x6 8x7 8x6"}));
    EXPECT_EQ(result.level.title, "Ours");
    // Only theirs changed the description and string 3, which an ordinary merge would take over.
    // Once the sizes clash nothing of theirs is used, so both stay as ours has them.
    EXPECT_EQ(result.level.description, base.description);
    EXPECT_EQ(result.level.strings[3], "");
}

// A large map changed on both sides in every column: every cell is looked at
// once, and a column only one side touched is copied whole.
TEST(LevelMerge, EveryColumnChangedOnBothSidesOfALargeMap) {
    const LevelData base = Patterned(512, 512);
    LevelData ours = base;
    LevelData theirs = base;
    // Ours changes one diagonal and theirs the other. Because 511 is odd, the two never share a
    // cell: column 0 changes rows 0 and 511, column 255 changes rows 255 and 256. Each column thus
    // needs merging cell by cell, yet has no conflict.
    for (int x = 0; x < 512; ++x) {
        ours.background[x][x] = 250;
        theirs.background[x][511 - x] = 251;
    }
    RecordingSink sink;
    const LevelMerge::Result result = LevelMerge::Merge(base, ours, theirs, sink);
    EXPECT_TRUE(sink.lines.empty());
    for (int x = 0; x < 512; ++x) {
        EXPECT_EQ(result.level.background[x][x], 250);
        EXPECT_EQ(result.level.background[x][511 - x], x == 511 - x ? 250 : 251);
    }
}

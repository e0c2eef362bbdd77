// info --json and diff, read back as a tool or a reviewer would.
#include "CliSupport.h"
#include "LevelJson.h"
#include "level/LevelFile.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using CliSupport::RunResult;
using CliSupport::RunTesselc;

namespace {

// Runs info --json and diff on small level files and compares status, output and messages exactly.
// Each test builds a level in memory, writes it into the fixture's own temporary folder and runs
// tesselc there, so the file names in arguments and messages stay short and relative. The diff
// tests rely on its statuses: 0 for equal levels, 1 for differing ones and 2 for a file that
// cannot be read.
class TesselcInfoDiff : public testing::Test {
protected:
    RunResult Run(const std::vector<std::string>& arguments) {
        return RunTesselc(folder.path, arguments);
    }
    void Write(const LevelData& level, const std::string& name) {
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(LevelFile::Write(level, (folder / name).string()));
    }
    TempFolder folder;
};

} // namespace

TEST_F(TesselcInfoDiff, InfoJsonParsesBack) {
    LevelData level = CliSupport::ValidLevel();
    // The two bytes are not UTF-8. Each has to come out as the character of the same number, E9 as
    // é and 81 as U+0081, or the JSON would not parse.
    level.title = "Caf\xE9 \x81";
    level.playersAllowed = {1, 1, 0, 9};
    level.foreground[4][2] = 2;
    level.foreground[2][7] = 27; // mortar bot facing left
    // Both bots stand in column 2, so the one at y = 5 is listed before the one at y = 7 although
    // it is set later.
    level.foreground[2][5] = 16; // ant bot facing up, met first
    level.strings[7] = "x";
    level.scripts[2] = "#\r\ntext 1\r\n";
    level.scripts[15] = "stored";
    Write(level, "info.gvl");
    RunResult r = Run({"info", "--json", "info.gvl"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Comparing parsed documents leaves spacing and the order of the keys out of the test.
    const nlohmann::json summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary, nlohmann::json::parse(R"({
        "title": "Café \u0081", "width": 32, "height": 32, "playersAllowed": [1, 1, 0, 9],
        "playerStarts": [{"x": 1, "y": 1}, {"x": 4, "y": 2}, null, null],
        "botStarts": [{"x": 2, "y": 5, "kind": "ANTBOT", "facing": "FACE_UP"},
                      {"x": 2, "y": 7, "kind": "MORTARBOT", "facing": "FACE_LEFT"}],
        "stringSlotsInUse": [7], "scriptSlotsInUse": [2, 15], "validates": false})"));

    // Player 4 is allowed but has no start; with it, the level validates.
    level.foreground[8][8] = 3;
    level.foreground[9][9] = 4;
    Write(level, "info.gvl");
    EXPECT_EQ(nlohmann::json::parse(Run({"info", "--json", "info.gvl"}).out)["validates"], true);
}

TEST_F(TesselcInfoDiff, DiffOfALevelAgainstItselfIsEmpty) {
    const LevelData level = CliSupport::AwkwardLevel();
    Write(level, "a.gvl");
    // The same level in both forms has to compare as equal, so diff goes by what the files hold
    // and not by their bytes.
    WriteAll(folder / "a.json", LevelJson::Write(level));
    for (const char* other : {"a.gvl", "a.json"}) {
        RunResult r = Run({"diff", "a.gvl", other});
        EXPECT_EQ(r.status, 0) << other << r.err;
        EXPECT_EQ(r.out + r.err, "");
    }
}

TEST_F(TesselcInfoDiff, DiffListsEveryChangeAndFoldsRuns) {
    LevelData before = CliSupport::ValidLevel();
    before.strings[3] = "old text";
    Write(before, "before.gvl");
    LevelData after = before;
    after.title = "New \"Title\"";
    after.playersAllowed = {1, 1, 0, 0};
    after.strings[3].clear();
    after.scripts[0] = "#\r\ntext 1\r\n";
    after.scripts[15] = "\x1B[31m";
    after.background[4][5] = 3;
    for (int x = 6; x <= 9; ++x)
        after.background[x][5] = 3; // one run, apart from (4, 5)
    // The change at x = 10 touches the run 6..9 in the same row but goes from 0 to 2 instead of 3,
    // so it gets a line of its own.
    after.background[10][5] = 2;    // a different change next to it
    after.background[0][6] = 1;
    after.foreground[1][1] = 0;
    // Cells are listed row by row, so (1, 0) comes before (1, 1) in the output even though it is
    // set after it.
    after.foreground[1][0] = 1;
    Write(after, "after.gvl");

    RunResult r = Run({"diff", "before.gvl", "after.gvl"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "title: \"New Level\" -> \"New \\\"Title\\\"\"\n"
                     "playersAllowed: [1, 0, 0, 0] -> [1, 1, 0, 0]\n"
                     "strings[3]: \"old text\" -> \"\"\n"
                     "scripts[0]: \"\" -> \"#\\r\\ntext 1\\r\\n\"\n"
                     "scripts[15]: \"\" -> \"\\u001B[31m\"\n"
                     "background (4, 5): 0 -> 3\n"
                     "background (6..9, 5): 0 -> 3\n"
                     "background (10, 5): 0 -> 2\n"
                     "background (0, 6): 0 -> 1\n"
                     "foreground (1, 0): 0 -> 1\n"
                     "foreground (1, 1): 1 -> 0\n");
    EXPECT_EQ(r.err, "");

    // A change of size is told by the size lines; cells are compared where
    // both maps have them.
    LevelData wider;
    wider.ApplyNewLevel(NewLevelParameters{40, 32, "tilemap.bmp"});
    // This is the player start that the other level has at the same place, so no foreground line
    // is expected.
    wider.foreground[1][1] = 1;
    // Column 35 lies beyond the 32 columns of before.gvl and is not listed, while (31, 31), the
    // last cell both maps have, is.
    wider.background[35][0] = 5;
    wider.background[31][31] = 4;
    Write(wider, "wider.gvl");
    RunResult sized = Run({"diff", "before.gvl", "wider.gvl"});
    EXPECT_EQ(sized.status, 1);
    EXPECT_EQ(sized.out, "width: 32 -> 40\n"
                         "strings[3]: \"old text\" -> \"\"\n"
                         "background (31, 31): 0 -> 4\n");

    // One unreadable file is enough for status 2, and nothing may reach standard output that could
    // pass for a list of changes.
    RunResult unreadable = Run({"diff", "before.gvl", "missing.gvl"});
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_EQ(unreadable.out, "");
    EXPECT_EQ(unreadable.err, "tesselc: missing.gvl: There was an error loading the level! (No "
                              "such file or directory)\n");
}

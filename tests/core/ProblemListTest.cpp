// The problems the editor lists: every error line of the report, as it
// reads, with the cell or the script line it names.

#include "check/ProblemList.h"
#include "check/Validator.h"
#include "level/LevelFile.h"

#include <gtest/gtest.h>

#include <algorithm>

// Builds a level with one problem that has no place and two script problems, then matches the list
// against the report's error lines one by one and in order. A problem that is dropped, doubled or
// moved fails the size check or the text comparison.
TEST(ProblemList, OneProblemPerErrorLineReadingAsTheReportWithItsPlace) {
    LevelData level;
    level.ApplyNewLevel(NewLevelParameters{});
    level.playersAllowed = {1, 1, 0, 0};
    level.scripts[0] = "#\r\ntext 1\r\nsetflag 40";
    level.scripts[14] = "setflag 40";
    // Two player 1 starts: the second is invalid map data.
    const ValidationReport report = ValidateLevelData(level);
    const ProblemList list = ProblemList::Of(level);
    std::vector<std::string> errors;
    // The report's errors are recognised by their first word. An error line with a new opening
    // word must be added here, or the two counts differ.
    for (const std::string& line : report.lines)
        if (line.starts_with("Player") || line.starts_with("Invalid") ||
            line.starts_with("Script") || line.starts_with("Unsupported"))
            errors.push_back(line);
    ASSERT_EQ(list.problems.size(), errors.size());
    for (std::size_t i = 0; i < errors.size(); ++i)
        EXPECT_EQ(list.problems[i].text, errors[i]);
    const Problem& first = list.problems.front();
    EXPECT_EQ(first.text, "Player 1 start location must exist for 1-player mode");
    // -1 means that the problem names no cell, and likewise no script below.
    EXPECT_EQ(first.cellX, -1);
    EXPECT_EQ(first.scriptSlot, -1);
    // Script problems come last, in slot order: slot 0, then slot 14. The text counts scripts from
    // 1 and scriptSlot from 0.
    const Problem& script1 = list.problems[list.problems.size() - 2];
    EXPECT_EQ(script1.text, "Script 1, line 3: Error: Invalid parameter to SETFLAG");
    EXPECT_EQ(script1.scriptSlot, 0);
    EXPECT_EQ(script1.scriptLine, 3);
    EXPECT_EQ(list.problems.back().scriptSlot, 14);
    EXPECT_EQ(list.problems.back().scriptLine, 1);
    EXPECT_TRUE(list.cells.empty());
}

TEST(ProblemList, InvalidCellsNameTheirCellAndAreMarked) {
    LevelFile::ReadResult level = LevelFile::Read(TESSEL_SOURCE_DIR "/examples/unfinished.gvl");
    ASSERT_TRUE(level) << level.failure;
    const ProblemList list = ProblemList::Of(*level);
    const ValidationReport report = ValidateLevelData(*level);
    ASSERT_FALSE(report.passed);
    int cellsNamed = 0;
    for (const Problem& problem : list.problems) {
        EXPECT_NE(std::find(report.lines.begin(), report.lines.end(), problem.text),
                  report.lines.end());
        if (problem.cellX >= 0) {
            ++cellsNamed;
            EXPECT_EQ(problem.text, "Invalid map data at location " +
                                        std::to_string(problem.cellX) + ", " +
                                        std::to_string(problem.cellY));
            EXPECT_TRUE(list.cells.Contains(problem.cellX, problem.cellY));
        }
    }
    // Without this the cell checks in the loop could pass by never running.
    EXPECT_GT(cellsNamed, 0);
}

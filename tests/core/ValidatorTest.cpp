/*
 * Checks level validation from the verdict and exact report lines through to the log on disk.
 * Levels are built in memory with chosen faults, and the report kept whole by ValidateLevelData
 * then serves as the yardstick for the other ways out: a sink that gets the lines one at a time,
 * and a log written while the check runs. Faulty file operations show that a failed write changes
 * neither the verdict nor an older log. The order of the lines is part of what is checked, so a
 * change to the order in which cells, players or scripts are visited breaks these tests.
 */
#include "check/InvalidCells.h"
#include "check/ValidationLogFile.h"
#include "check/Validator.h"

#include "support/FaultyFileOps.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Its only fault is the missing start of player 1, so a test that wants a passing level or a
// single other error must place that start or expect the extra line.
LevelData NewLevel() {
    LevelData level;
    level.ApplyNewLevel(NewLevelParameters{});
    return level;
}

LevelData NewLevelWithPlayerOne() {
    LevelData level = NewLevel();
    level.foreground[0][0] = 1;
    return level;
}

// The report's error lines: everything but the five fixed lines.
Lines Errors(const ValidationReport& report) {
    // "Validati" is the common start of "Validation of" and "Validating", and rfind with position
    // 0 matches only at the start of a line. An error message that began this way would be dropped
    // here unnoticed.
    Lines errors;
    for (const std::string& line : report.lines)
        if (line.rfind("Validati", 0) != 0 && !line.empty())
            errors.push_back(line);
    return errors;
}

} // namespace

TEST(Validator, NewLevelLacksPlayerOne) {
    ValidationReport report = ValidateLevelData(NewLevel());
    EXPECT_FALSE(report.passed);
    // A map error goes before the second empty line, so that line closes the map section and is
    // there with or without errors.
    EXPECT_EQ(report.lines, (Lines{"Validation of \"New Level\":", "", "Validating map data...",
                                   "Player 1 start location must exist for 1-player mode", "",
                                   "Validating scripts..."}));
}

TEST(Validator, CleanLevelGivesFiveLines) {
    LevelData level = NewLevelWithPlayerOne();
    level.title = "Level One";
    ValidationReport report = ValidateLevelData(level);
    EXPECT_TRUE(report.passed);
    EXPECT_EQ(report.lines, (Lines{"Validation of \"Level One\":", "", "Validating map data...", "",
                                   "Validating scripts..."}));
    // Each line ends in a newline, the last one too, and an empty line becomes a blank one.
    EXPECT_EQ(ValidationLogText(report),
              "Validation of \"Level One\":\n\nValidating map data...\n\nValidating scripts...\n");
}

TEST(Validator, WrongSizeStillClassifiesEveryCell) {
    LevelData level = NewLevel();
    level.AllocateLayers(32, 16);
    level.foreground[0][0] = 1;
    // The last cell of a 32 by 16 map. The wrong size is reported first and does not stop the pass
    // over the cells, which must keep to the level's real sides.
    level.background[31][15] = 7;
    level.foreground[5][3] = 15;
    ValidationReport report = ValidateLevelData(level);
    EXPECT_FALSE(report.passed);
    EXPECT_EQ(Errors(report),
              (Lines{"Unsupported map size: use 32x32", "Invalid map data at location 5, 3",
                     "Invalid map data at location 31, 15"}));
}

TEST(Validator, InvalidCellsInPassOrder) {
    LevelData level = NewLevel();
    // The later cell is set first, to show that the order of the pass decides and not the order of
    // assignment: 3, 5 is met first and counts as the start, so 3, 9 is the invalid duplicate.
    level.foreground[3][9] = 1;
    level.foreground[3][5] = 1;
    // This pair tells the direction of the pass. Going column by column, 2, 31 comes before 10, 0,
    // which is then the duplicate; row by row it would be the other way round.
    level.foreground[10][0] = 2;
    level.foreground[2][31] = 2;
    level.background[0][1] = 200;
    ValidationReport report = ValidateLevelData(level);
    EXPECT_EQ(Errors(report),
              (Lines{"Invalid map data at location 0, 1", "Invalid map data at location 3, 9",
                     "Invalid map data at location 10, 0"}));
}

TEST(Validator, PlayerCheckOrder) {
    struct Case {
        std::vector<int> starts; // players 1..4 that have a start
        std::array<std::uint8_t, 4> allowed;
        Lines errors;
    };
    // Two checks run in turn. First, each allowed mode asks only for the player of its own number:
    // with all four modes and a start for player 4 alone, players 1, 2 and 3 are missed but the
    // 4-player mode is content. Then each player with a start needs every lower-numbered one,
    // allowed modes or not: starts 1, 3 and 4 with no mode give two errors, both about player 2.
    // No starts and no modes give no error.
    const Case cases[] = {
        {{3},
         {1, 0, 0, 0},
         {"Player 1 start location must exist for 1-player mode",
          "Player 3 has a start location but Player 1 does not",
          "Player 3 has a start location but Player 2 does not"}},
        {{1, 2}, {0, 1, 0, 0}, {}},
        {{1, 2}, {1, 1, 0, 0}, {}},
        {{1, 2}, {1, 1, 1, 0}, {"Player 3 start location must exist for 3-player mode"}},
        {{4},
         {1, 1, 1, 1},
         {"Player 1 start location must exist for 1-player mode",
          "Player 2 start location must exist for 2-player mode",
          "Player 3 start location must exist for 3-player mode",
          "Player 4 has a start location but Player 1 does not",
          "Player 4 has a start location but Player 2 does not",
          "Player 4 has a start location but Player 3 does not"}},
        {{1, 3, 4},
         {0, 0, 0, 0},
         {"Player 3 has a start location but Player 2 does not",
          "Player 4 has a start location but Player 2 does not"}},
        {{}, {0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        LevelData level = NewLevel();
        level.playersAllowed = c.allowed;
        // Player n starts at cell n, n, so the starts never share a cell and none is a duplicate.
        for (int player : c.starts)
            level.foreground[player][player] = std::uint8_t(player);
        ValidationReport report = ValidateLevelData(level);
        EXPECT_EQ(Errors(report), c.errors)
            << "first start " << (c.starts.empty() ? 0 : c.starts[0]);
        EXPECT_EQ(report.passed, c.errors.empty());
    }
}

TEST(Validator, ScriptErrorsPerSlot) {
    LevelData level = NewLevelWithPlayerOne();
    level.scripts[0] = "#\ntext 1\nsetflag 40";
    level.scripts[1] = "#\nsetflag 1\n";
    level.scripts[3] = "; two faults, only the first counts\n\nflagset 99\nbogus\n";
    level.scripts[14] = "#\r\nsetflag 1\r\n\r\ndoor open 12\r\n";
    level.scripts[15] = "this slot is never checked";
    ValidationReport report = ValidateLevelData(level);
    EXPECT_FALSE(report.passed);
    EXPECT_EQ(report.lines, (Lines{"Validation of \"New Level\":", "", "Validating map data...", "",
                                   "Validating scripts...",
                                   "Script 1, line 3: Error: Invalid parameter to SETFLAG",
                                   "Script 4, line 3: Error: Invalid parameter to FLAGSET",
                                   "Script 15, line 4: Error: Invalid parameter to DOOR"}));
}

TEST(Validator, SlotFifteenAloneDoesNotFail) {
    LevelData level = NewLevelWithPlayerOne();
    // A command without its parameter, in the last slot: the check covers slots 0 to 14 only.
    level.scripts[15] = "setflag";
    EXPECT_TRUE(ValidateLevelData(level).passed);
}

TEST(Validator, LogFileHoldsTheReport) {
    TempFolder folder;
    const std::string log = folder.File("valid.log");
    // Longer than the new report, so a write that did not cut the file would leave a tail behind.
    WriteAll(log, "an older, much longer report that must be replaced entirely\n");
    ValidationReport report = ValidateLevelData(NewLevel());
    ASSERT_TRUE(WriteValidationLog(report, log));
    EXPECT_EQ(ReadAll(log), TextFile("Validation of \"New Level\":\n\nValidating map data...\n"
                                     "Player 1 start location must exist for 1-player mode\n\n"
                                     "Validating scripts...\n"));
}

TEST(Validator, UnwritableLogIsReportedAndHarmless) {
    TempFolder folder;
    ValidationReport report = ValidateLevelData(NewLevelWithPlayerOne());
    EXPECT_FALSE(WriteValidationLog(report, folder.File("missing/valid.log")));

    const std::string log = folder.File("valid.log");
    WriteAll(log, "old");
    FaultyFileOps ops;
    // The write now breaks off on its way. The old text must survive and no temporary file may
    // stay in the folder, which is why its entries are checked as well.
    ops.failWriteAfter = 10;
    EXPECT_FALSE(WriteValidationLog(report, log, ops));
    EXPECT_EQ(ReadAll(log), "old");
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"valid.log"}));
    EXPECT_TRUE(report.passed);
}

// The sink sees every line in the report's order, marked as an error where
// the check failed, with the cell an invalid-cell line names.
TEST(Validator, SinkGetsEachLineWithItsKindAndCell) {
    // Keeps its own copy of each text beside the line, at the same index in both vectors, so that
    // later checks need not rely on line.text outlasting the call.
    struct Recorder : ValidationSink {
        std::vector<ValidationLine> lines;
        std::vector<std::string> texts;
        void Line(const ValidationLine& line) override {
            lines.push_back(line);
            texts.emplace_back(line.text);
        }
    } recorder;
    LevelData level = NewLevelWithPlayerOne();
    level.background[3][7] = 200;
    level.scripts[2] = "bogus";
    EXPECT_FALSE(ValidateLevel(level, recorder));

    const ValidationReport whole = ValidateLevelData(level);
    EXPECT_EQ(recorder.texts, whole.lines);
    std::vector<std::string> errors;
    // The line's offset within the vector is its index, which finds the copied text of the same
    // line.
    for (const ValidationLine& line : recorder.lines)
        if (line.isError)
            errors.emplace_back(recorder.texts[&line - recorder.lines.data()]);
    EXPECT_EQ(errors, Errors(whole));
    // A cellX of 0 or more means that the line names a cell. The script error names none, so the
    // count further down must be exactly 1.
    const auto cell = std::find_if(recorder.lines.begin(), recorder.lines.end(),
                                   [](const ValidationLine& l) { return l.cellX >= 0; });
    ASSERT_NE(cell, recorder.lines.end());
    EXPECT_EQ(cell->cellX, 3);
    EXPECT_EQ(cell->cellY, 7);
    EXPECT_EQ(std::count_if(recorder.lines.begin(), recorder.lines.end(),
                            [](const ValidationLine& l) { return l.cellX >= 0; }),
              1);
}

// The log written while the check runs holds exactly the report kept whole,
// hands every line on, and a failed write keeps the older log.
TEST(Validator, LogWrittenAsTheCheckRunsMatchesTheWholeReport) {
    TempFolder folder;
    const std::string log = folder.File("valid.log");
    LevelData level = NewLevel();
    for (int x = 0; x < 32; ++x)
        level.background[x][5] = 99;
    level.scripts[0] = "haveitem nonsense";
    const ValidationReport whole = ValidateLevelData(level);

    struct Counter : ValidationSink {
        int errors = 0;
        // The flag adds 1 for an error and 0 otherwise, giving a count that owes nothing to the
        // filter in Errors, with which it is compared.
        void Line(const ValidationLine& line) override { errors += line.isError; }
    } counter;
    const LoggedValidation outcome = ValidateWithLog(level, log, FileOps::Default(), &counter);
    EXPECT_FALSE(outcome.passed);
    EXPECT_TRUE(outcome.logWritten);
    EXPECT_EQ(ReadAll(log), TextFile(ValidationLogText(whole)));
    EXPECT_EQ(counter.errors, int(Errors(whole).size()));

    // The run above replaced the log, so the old text is put back before the failing write.
    WriteAll(log, "old");
    FaultyFileOps ops;
    ops.failWriteAfter = 10;
    const LoggedValidation failed = ValidateWithLog(level, log, ops);
    EXPECT_FALSE(failed.passed);
    EXPECT_FALSE(failed.logWritten);
    EXPECT_EQ(ReadAll(log), "old");
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"valid.log"}));
    // The folder does not exist, so no log can be made, yet a good level still passes: the verdict
    // does not hang on the log.
    EXPECT_TRUE(ValidateWithLog(NewLevelWithPlayerOne(), folder.File("none/valid.log")).passed);
}

namespace {

// FNV-1a, 64 bits, over bytes handed in pieces.
struct Fnv1a {
    // The starting value FNV-1a prescribes. The state carries over between calls to Add, so "ab"
    // gives the same hash as "a" followed by "b", and the size of the pieces does not matter.
    std::uint64_t hash = 0xcbf29ce484222325u;
    void Add(std::string_view bytes) {
        for (const char c : bytes) {
            // Without the cast, a byte of 128 or more would be sign-extended where char is signed
            // and would flip the upper bits as well.
            hash ^= std::uint8_t(c);
            hash *= 0x100000001b3u;
        }
    }
};

// Reads 1 MiB at a time. The last read usually comes up short and puts the stream in a failed
// state, but gcount still tells how many bytes arrived, so they are hashed before the loop ends. A
// file that cannot be opened gives the bare starting value.
std::uint64_t HashOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chunk(std::size_t(1) << 20);
    Fnv1a fnv;
    while (in) {
        in.read(chunk.data(), std::streamsize(chunk.size()));
        fnv.Add(std::string_view(chunk.data(), std::size_t(in.gcount())));
    }
    return fnv.hash;
}

} // namespace

// The log written as the check runs is byte for byte the report kept whole,
// whatever the report holds.
TEST(Validator, StreamedLogIsTheWholeReportByteForByte) {
    struct Case {
        const char* name;
        LevelData level;
    };
    std::vector<Case> cases;
    cases.push_back({"new level", NewLevel()});
    cases.push_back({"clean level", NewLevelWithPlayerOne()});
    LevelData wrongSize;
    wrongSize.AllocateLayers(32, 16);
    wrongSize.background[4][2] = 50;
    cases.push_back({"wrong size", std::move(wrongSize)});
    LevelData starts = NewLevel();
    // Gives a duplicate at 3, 9. With player 3 at 6, 6 and modes 1, 2 and 4 allowed, missing
    // players and a start without its predecessor join it in one report.
    starts.foreground[3][5] = starts.foreground[3][9] = 1;
    starts.foreground[6][6] = 3;
    starts.playersAllowed = {1, 1, 0, 1};
    starts.scripts[0] = "#\ntext 1\nsetflag 40";
    starts.scripts[14] = "nonsense";
    cases.push_back({"starts and scripts", std::move(starts)});
    LevelData many;
    many.AllocateLayers(300, 301);
    std::fill_n(many.background.data(), many.background.cellCount(), std::uint8_t(77));
    many.title = "Many \"bad\" cells";
    cases.push_back({"90 300 invalid cells", std::move(many)});
    LevelData longTitle = NewLevel();
    // The title alone is longer than the log's block, so the first line cannot fit into it whole.
    longTitle.title.assign(ValidationLogFile::kBlockSize + 1000, 'T');
    longTitle.background[0][1] = 9;
    cases.push_back({"a first line longer than a block", std::move(longTitle)});

    TempFolder folder;
    const std::string log = folder.File("valid.log");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ValidationReport whole = ValidateLevelData(c.level);
        const LoggedValidation outcome = ValidateWithLog(c.level, log);
        EXPECT_EQ(outcome.passed, whole.passed);
        EXPECT_TRUE(outcome.logWritten);
        // Compared inside EXPECT_TRUE so that a mismatch does not print two texts with tens of
        // thousands of lines.
        EXPECT_TRUE(ReadAll(log) == TextFile(ValidationLogText(whole)));
    }
}

// Lines handed on several at a time reach the log as they are, between
// single lines, with a piece longer than the log's block among them; a
// second sink gets them one by one.
TEST(Validator, LogTakesSeveralLinesAtOnce) {
    struct Recorder : ValidationSink {
        std::vector<std::string> texts;
        void Line(const ValidationLine& line) override { texts.emplace_back(line.text); }
    } recorder;
    TempFolder folder;
    const std::string log = folder.File("valid.log");
    const std::string longLine(ValidationLogFile::kBlockSize + 5, 'L');
    ValidationLogFile file(log, FileOps::Default(), &recorder);
    ASSERT_TRUE(file.Open());
    file.Line(ValidationLine{"first"});
    // Lines takes text that carries its own newlines, while Line adds one. The blank line in the
    // middle must reach the second sink as an empty text.
    file.Lines("two\n\nfour\n");
    file.Line(ValidationLine{"five", true, 1, 2});
    file.Lines(longLine + "\nseven\n");
    // An empty piece adds nothing, whereas the empty single line after it adds a newline; this is
    // why the expected text ends in two.
    file.Lines("");
    file.Line(ValidationLine{""});
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(ReadAll(log) ==
                TextFile("first\ntwo\n\nfour\nfive\n" + longLine + "\nseven\n\n"));
    EXPECT_TRUE(recorder.texts ==
                (Lines{"first", "two", "", "four", "five", longLine, "seven", ""}));
}

// Millions of invalid cells: the log on disk, read back in pieces, hashes as
// the report made from its definition line by line, and nothing holds it
// whole.
TEST(Validator, StreamedLogOfMillionsOfInvalidCells) {
    constexpr int kWidth = 2048;
    constexpr int kHeight = 1100;
    // No new-level parameters are applied here, yet the 1-player mode is allowed by default, hence
    // the line about player 1 in the expected text.
    LevelData level;
    level.AllocateLayers(kWidth, kHeight);
    std::fill_n(level.background.data(), level.background.cellCount(), std::uint8_t(7));
    level.title = "Huge";

    Fnv1a expected;
    expected.Add(TextFile("Validation of \"Huge\":\n\nValidating map data...\n"
                          "Unsupported map size: use 32x32\n"));
    // x must be the outer loop, as in the check's own pass, because the hash depends on the order.
    // The 2048 by 1100 cells make 2,252,800 lines, each hashed and dropped.
    for (int x = 0; x < kWidth; ++x)
        for (int y = 0; y < kHeight; ++y)
            expected.Add(TextFile("Invalid map data at location " + std::to_string(x) + ", " +
                                  std::to_string(y) + "\n"));
    expected.Add(TextFile("Player 1 start location must exist for 1-player mode\n\n"
                          "Validating scripts...\n"));

    TempFolder folder;
    const std::string log = folder.File("valid.log");
    const LoggedValidation outcome = ValidateWithLog(level, log);
    EXPECT_FALSE(outcome.passed);
    ASSERT_TRUE(outcome.logWritten);
    EXPECT_EQ(HashOfFile(log), expected.hash);
}

// Where the folder takes no temporary file, the log is written in place
// rather than left holding the older report; only a log that cannot be
// written at all counts as not written.
TEST(Validator, LogWrittenInPlaceWhenTheFolderTakesNoTemporaryFile) {
    TempFolder folder;
    const std::string log = folder.File("valid.log");
    const LevelData level = NewLevel();
    const std::string report = TextFile(ValidationLogText(ValidateLevelData(level)));
    FaultyFileOps refused;
    refused.refuseTemporary = true;

    // Longer than the report again: written in place, the file must also lose its old tail.
    WriteAll(log, "an older report, of another level, much longer than this one\n");
    const LoggedValidation streamed = ValidateWithLog(level, log, refused);
    EXPECT_FALSE(streamed.passed);
    EXPECT_TRUE(streamed.logWritten);
    EXPECT_EQ(ReadAll(log), report);

    WriteAll(log, "an older report, of another level, much longer than this one\n");
    EXPECT_TRUE(WriteValidationLog(ValidateLevelData(level), log, refused));
    EXPECT_EQ(ReadAll(log), report);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"valid.log"}));

    std::filesystem::remove(log);
    // With the log removed and temporary files still refused, the result is false and no file
    // appears in the folder.
    EXPECT_FALSE(ValidateWithLog(level, log, refused).logWritten);
    EXPECT_TRUE(folder.Entries().empty());
}

// The cells the report names, and no others; none at all for a level
// whose only errors name no cell.
TEST(Validator, InvalidCellsAreTheCellsTheReportNames) {
    LevelData level = NewLevel();
    level.background[0][1] = 200;
    level.foreground[3][5] = level.foreground[3][9] = 1; // the second is invalid
    const CellBitmap cells = InvalidCells(level);
    std::vector<std::pair<int, int>> marked;
    // Scanned column by column, so the marked cells come out in the order of the expected list.
    for (int x = 0; x < level.width; ++x)
        for (int y = 0; y < level.height; ++y)
            if (cells.Contains(x, y))
                marked.emplace_back(x, y);
    EXPECT_EQ(marked, (std::vector<std::pair<int, int>>{{0, 1}, {3, 9}}));
    EXPECT_TRUE(InvalidCells(NewLevel()).empty()); // player 1 missing names no cell
}

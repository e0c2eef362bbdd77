// Every writer of the editor against a failure at each step of writing, and
// the level file reader's two roads (bytes in memory, an open file) against
// damaged files.

#include "check/Exporter.h"
#include "check/Validator.h"
#include "level/LevelFile.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <span>

namespace {

// A level that passes validation and uses every field: texts with quotes,
// line breaks and high bytes, two scripts, starts of two players and a bot.
LevelData ExportableLevel() {
    LevelData level;
    level.ApplyNewLevel(NewLevelParameters{});
    level.title = "Fault \"test\"";
    level.description = "Two\r\nlines \xe9";
    level.playersAllowed = {1, 1, 0, 0};
    level.foreground[3][4] = 1;  // player 1
    level.foreground[20][9] = 2; // player 2
    level.foreground[7][7] = 22; // a bomb bot facing down
    level.background[5][5] = 2;  // a yellow door
    level.foreground[5][5] = 11;
    level.strings[0] = "He said \"hi\"\r\n";
    level.strings[31] = "back\\slash";
    level.scripts[0] = "; door\r\nhaveitem KEY_Y\r\n#\r\ndoor open yellow\r\ntext 0\r\n";
    level.scripts[14] = "#\n# continue\n";
    level.scripts[15] = "never exported";
    level.isModified = false;
    return level;
}

using Writer = std::function<bool(const std::string& target, FileOps& ops)>;

// Runs the writer against every failure, over an old file and where there is
// none, with and without unnamed temporary files: a failure it meets makes
// it report false, the old file keeps every byte (or stays absent) and
// nothing else is left in the folder; a step that the road does not take
// leaves a clean save. Every kind of failure must be met on some road. Then
// short writes of one byte each, and a clean run, give exactly the expected
// bytes.
void ExpectNothingLost(const Writer& write, const std::string& expected, long chunk) {
    TempFolder folder;
    const std::string target = folder.File("target");
    const std::string old = "the file that was there before, which must survive\n";
    std::set<std::string> met;
    std::set<std::string> all;
    for (bool unnamed : {true, false}) {
        for (bool hadFile : {true, false}) {
            for (FaultyFileOps& ops : EveryFailure(expected.size(), chunk)) {
                ops.noUnnamedFiles = !unnamed;
                const std::string name = FailureName(ops);
                all.insert(name);
                if (hadFile)
                    WriteAll(target, old);
                else
                    std::filesystem::remove(target);
                const bool written = write(target, ops);
                if (ops.injected) {
                    met.insert(name);
                    EXPECT_FALSE(written) << name;
                    if (hadFile) {
                        EXPECT_EQ(ReadAll(target), old) << name;
                        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"target"}) << name;
                    } else {
                        EXPECT_TRUE(folder.Entries().empty()) << name;
                    }
                } else {
                    EXPECT_TRUE(written) << name;
                    EXPECT_EQ(ReadAll(target), expected) << name;
                    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"target"}) << name;
                }
            }
        }
    }
    // The faults differ from their names only in the road taken.
    for (const std::string& name : all)
        EXPECT_TRUE(met.count(name) == 1 || met.count(name.substr(0, name.find(", no unnamed"))))
            << name << " never met";

    FaultyFileOps trickle;
    trickle.maxWriteSize = 1;
    WriteAll(target, old);
    ASSERT_TRUE(write(target, trickle));
    EXPECT_EQ(ReadAll(target), expected);
    EXPECT_EQ(trickle.writeCalls, long(expected.size()));
    FaultyFileOps clean;
    ASSERT_TRUE(write(target, clean));
    EXPECT_EQ(ReadAll(target), expected);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"target"});
}

std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

bool SameLevel(const std::optional<LevelData>& a, const std::optional<LevelData>& b) {
    if (!a || !b)
        return !a && !b;
    return a->width == b->width && a->height == b->height &&
           a->playersAllowed == b->playersAllowed && a->background == b->background &&
           a->foreground == b->foreground && a->title == b->title &&
           a->description == b->description && a->strings == b->strings && a->scripts == b->scripts;
}

// The file road of the reader must see what the memory road sees.
void ExpectBothRoadsAgree(const std::string& bytes, const std::string& what) {
    static TempFolder folder;
    const std::string path = folder.File("level.gvl");
    WriteAll(path, bytes);
    const std::optional<LevelData> fromMemory = LevelFile::Parse(Bytes(bytes));
    const std::optional<LevelData> fromFile = LevelFile::Read(path);
    EXPECT_TRUE(SameLevel(fromMemory, fromFile)) << what;
}

} // namespace

TEST(FaultInjection, SavingLosesNothingAtAnyFailure) {
    const LevelData level = ExportableLevel();
    ExpectNothingLost([&](const std::string& target,
                          FileOps& ops) { return LevelFile::Write(level, target, ops); },
                      LevelFile::Serialize(level), 97);
}

TEST(FaultInjection, SavingALargeLevelLosesNothingAtAnyWriteCall) {
    // Larger than the writer's buffer, so that it writes in several calls
    // even without short writes.
    LevelData level = ExportableLevel();
    level.AllocateLayers(300, 200);
    level.background[299][199] = 6;
    const std::string expected = LevelFile::Serialize(level);
    TempFolder folder;
    const std::string target = folder.File("large.gvl");
    const std::string old = "old";
    for (long n = 0; n < 4; ++n) {
        FaultyFileOps ops;
        ops.failWriteCall = n;
        WriteAll(target, old);
        const bool written = LevelFile::Write(level, target, ops);
        if (n < ops.writeCalls) {
            EXPECT_FALSE(written) << "write call " << n;
            EXPECT_EQ(ReadAll(target), old);
        } else {
            EXPECT_TRUE(written);
            EXPECT_EQ(ReadAll(target), expected);
        }
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"large.gvl"});
    }
}

TEST(FaultInjection, ExportLosesNothingAtAnyFailure) {
    const LevelData level = ExportableLevel();
    ASSERT_TRUE(ValidateLevelData(level).passed);
    const std::optional<std::string> source = ExportSource(level, "Fault Level.cpp");
    ASSERT_TRUE(source);
    ExpectNothingLost(
        [&](const std::string& target, FileOps& ops) {
            return ExportLevel(level, target, "Fault Level.cpp", ops);
        },
        TextFile(*source), 509);
}

TEST(FaultInjection, ValidationLogLosesNothingAtAnyFailure) {
    LevelData level = ExportableLevel();
    level.scripts[3] = "#\ntext 1\nsetflag 40\n";
    const ValidationReport report = ValidateLevelData(level);
    ASSERT_FALSE(report.passed);
    ExpectNothingLost([&](const std::string& target,
                          FileOps& ops) { return WriteValidationLog(report, target, ops); },
                      TextFile(ValidationLogText(report)), 31);
}

TEST(FaultInjection, ARefusedExportOpensNoFile) {
    LevelData level = ExportableLevel();
    level.scripts[2] = "setflag 1\n"; // a script must open with a condition block
    TempFolder folder;
    const std::string target = folder.File("level.cpp");
    WriteAll(target, "old source");
    FaultyFileOps ops;
    EXPECT_FALSE(ExportLevel(level, target, "level.cpp", ops));
    EXPECT_EQ(ops.writeCalls, 0);
    EXPECT_EQ(ReadAll(target), "old source");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"level.cpp"});
}

TEST(FaultInjection, DamagedFilesReadTheSameFromMemoryAndFromDisk) {
    const std::string bytes = LevelFile::Serialize(ExportableLevel());
    for (std::size_t length = 0; length <= bytes.size(); ++length)
        ExpectBothRoadsAgree(bytes.substr(0, length), "cut at " + std::to_string(length));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string damaged = bytes;
        damaged[i] = char(~damaged[i]);
        ExpectBothRoadsAgree(damaged, "byte " + std::to_string(i) + " flipped");
    }
}

TEST(FaultInjection, FilesLargerThanTheReadBufferReadTheSameFromMemoryAndFromDisk) {
    // Cells and texts that straddle the reader's 64 KiB blocks, cut and
    // damaged around the block edges.
    LevelData level;
    level.AllocateLayers(181, 181); // 65522 cell bytes
    for (int x = 0; x < 181; ++x)
        for (int y = 0; y < 181; ++y)
            level.background[x][y] = std::uint8_t(x * 7 + y);
    level.title = "Large";
    level.description = std::string(3000, 'd');
    level.strings[0] = std::string(70000, 's');
    level.scripts[15] = std::string(2047, 'z');
    const std::string bytes = LevelFile::Serialize(level);
    ASSERT_TRUE(LevelFile::Parse(Bytes(bytes)));
    std::vector<std::size_t> edges;
    for (std::size_t block = 65536; block < bytes.size(); block += 65536)
        for (std::size_t near = block - 3; near <= block + 3; ++near)
            edges.push_back(near);
    edges.push_back(bytes.size() - 1);
    for (std::size_t at : edges) {
        ExpectBothRoadsAgree(bytes.substr(0, at), "cut at " + std::to_string(at));
        std::string nul = bytes;
        nul[at] = '\0';
        ExpectBothRoadsAgree(nul, "NUL at " + std::to_string(at));
    }
    ExpectBothRoadsAgree(bytes, "whole");
}

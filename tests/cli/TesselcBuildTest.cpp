// tesselc as a game's build runs it: many levels, several processes at once,
// and levels that cannot be read.
#include "CliSupport.h"
#include "LevelJson.h"
#include "level/LevelFile.h"

#include <gtest/gtest.h>

#include <future>
#include <sys/stat.h>

using CliSupport::RunResult;
using CliSupport::RunTesselc;

namespace fs = std::filesystem;

namespace {

// Every file under folder, by relative path, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& folder) {
    // The iterator's order is unspecified, but the map sorts by relative path, so two trees
    // compare equal exactly when names and bytes agree. Directories get no entry, so an empty one
    // goes unnoticed.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ReadAll(entry.path());
    return files;
}

// Level number i of a mixed set: most pass, some fail in different ways,
// some cannot be read, and a few share a name from another folder.
std::string MixedLevel(const TempFolder& folder, int i) {
    // Numbers 7, 57 and 107 all give again/3.gvl, so each call overwrites the file of the one
    // before and the caller's list names it three times. 157 gives again/3.json, since 157 % 9 is
    // 4. All four share the stem of levels/3.gvl.
    const std::string name = (i % 50 == 7 ? "again/" : "levels/") +
                             std::to_string(i % 50 == 7 ? 3 : i) + (i % 9 == 4 ? ".json" : ".gvl");
    LevelData level = CliSupport::ValidLevel();
    level.title = "Level " + std::to_string(i);
    level.background[i % 32][(i / 32) % 32] = std::uint8_t(1 + i % 6);
    level.strings[i % 32] = "string of level " + std::to_string(i);
    // i is a multiple of 3 here, so i % 15 is 0, 3, 6, 9 or 12 and never the script 2 that is
    // broken below. i % 32 keeps the text's number within the 32 strings used above.
    if (i % 3 == 0)
        level.scripts[i % 15] = "#\r\ntext " + std::to_string(i % 32) + "\r\n";
    if (i % 11 == 5)
        level.foreground[1][1] = 0; // no player start
    if (i % 13 == 6)
        level.scripts[2] = "haveitem NOTHING\r\n#\r\n";
    if (i % 17 == 8)
        level.background[3][3] = 40; // an invalid cell
    // The explicit length 7 is needed because the literal begins with a null byte and would
    // otherwise give an empty string. This case comes before the extension's, so 193, a .json
    // name, gets these bytes too.
    const std::string bytes = i % 23 == 9               ? std::string("\0\0\1\0cut", 7)
                              : name.ends_with(".json") ? LevelJson::Write(level)
                                                        : LevelFile::Serialize(level);
    fs::create_directories((folder / name).parent_path());
    WriteAll(folder / name, bytes);
    return name;
}

// Googletest makes a new fixture object for each test, so no test sees another's files. Level
// names and output paths in the arguments are relative to folder.
class TesselcBuild : public testing::Test {
protected:
    // Two threads call this at once in the first test, so it must go on only reading folder.path.
    RunResult Run(const std::vector<std::string>& arguments) {
        return RunTesselc(folder.path, arguments);
    }
    TempFolder folder;
};

} // namespace

TEST_F(TesselcBuild, FailingExportsAtOnceEachNameThemselves) {
    LevelData noStart = CliSupport::ValidLevel();
    noStart.foreground[1][1] = 0;
    LevelData badScript = CliSupport::ValidLevel();
    // Messages count from 1: index 2 is reported as Script 3, and setflag stands on the third line
    // of its text.
    badScript.scripts[2] = "#\r\ntext 1\r\nsetflag 40\r\n";
    ASSERT_TRUE(LevelFile::Write(noStart, (folder / "a.gvl").string()));
    ASSERT_TRUE(LevelFile::Write(badScript, (folder / "b.gvl").string()));

    for (int round = 0; round < 5; ++round) {
        // std::launch::async puts each run on a thread of its own; the default policy could defer
        // both until get() and run them one after the other.
        auto a = std::async(std::launch::async, [&] { return Run({"export", "a.gvl"}); });
        auto b = std::async(std::launch::async, [&] {
            return Run({"export", "b.gvl", "-o", "b.cpp"});
        });
        const RunResult first = a.get();
        const RunResult second = b.get();
        EXPECT_EQ(first.status, 1);
        EXPECT_EQ(first.err, "a.gvl: Player 1 start location must exist for 1-player mode\n"
                             "tesselc: a.gvl: There are errors in the level.\n");
        EXPECT_EQ(second.status, 1);
        EXPECT_EQ(second.err, "b.gvl: Script 3, line 3: Error: Invalid parameter to SETFLAG\n"
                              "tesselc: b.gvl: There are errors in the level.\n");
        // Checked only after both get() calls, when neither process can still be writing. A failed
        // export must leave no source, log or temporary file.
        EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"a.gvl", "b.gvl"}));
    }
}

TEST_F(TesselcBuild, ParallelExportEqualsOneAtATime) {
    std::vector<std::string> levels;
    for (int i = 0; i < 200; ++i)
        levels.push_back(MixedLevel(folder, i));
    fs::create_directories(folder / "serial");
    fs::create_directories(folder / "parallel");

    std::vector<std::string> serial = {"export", "-j", "1", "-d", "serial"};
    // Both runs take the levels in the same order, which decides who wins a name: levels/3.gvl is
    // number 3 and comes before again/3.gvl, number 7, so the latter is refused.
    serial.insert(serial.end(), levels.begin(), levels.end());
    std::vector<std::string> parallel = {"export", "-j", "8", "-d", "parallel"};
    parallel.insert(parallel.end(), levels.begin(), levels.end());
    const RunResult one = Run(serial);
    const RunResult many = Run(parallel);
    EXPECT_EQ(one.status, 2); // unreadable levels and name clashes are among them
    EXPECT_EQ(many.status, one.status);
    EXPECT_EQ(many.out, one.out);
    EXPECT_EQ(many.err, one.err);
    const auto written = Tree(folder / "serial");
    EXPECT_EQ(Tree(folder / "parallel"), written);
    // Without a lower bound, two runs that wrote nothing would pass as equal.
    EXPECT_GT(written.size(), 120u);
    EXPECT_NE(one.err.find("tesselc: again/3.gvl: 3.cpp is already the export of levels/3.gvl\n"),
              std::string::npos);
    EXPECT_NE(one.err.find("levels/5.gvl: Player 1 start location must exist"), std::string::npos);
    EXPECT_NE(one.err.find("tesselc: levels/9.gvl: There was an error loading the level! (the "
                           "file ends after 7 bytes; it needs at least 66)\n"),
              std::string::npos);

    // The same bytes as exporting each level by itself.
    for (const char* level : {"levels/0.gvl", "levels/4.json", "levels/1.gvl"}) {
        // levels/4.json becomes 4.cpp, the name the -d export gave it. None of 0, 1 and 4 meets a
        // failing condition in MixedLevel, so at() finds all three.
        const std::string name = fs::path(level).stem().string() + ".cpp";
        ASSERT_EQ(Run({"export", level, "-o", name}).status, 0) << level;
        EXPECT_EQ(ReadAll(folder / name), written.at(name)) << level;
    }
}

TEST_F(TesselcBuild, ParallelValidateKeepsTheOrderOfLargeReports) {
    // The second level's report is larger than all that the jobs may keep
    // while they wait for their turn, so the later levels wait for it.
    LevelData large;
    // Each of the 262144 cells is to draw its own error line; at over 30 bytes a line the report
    // passes 7.8 million bytes.
    large.ApplyNewLevel(NewLevelParameters{512, 512, "tilemap.bmp"});
    for (int x = 0; x < large.width; ++x)
        for (int y = 0; y < large.height; ++y)
            large.background[x][y] = 9;
    ASSERT_TRUE(LevelFile::Write(large, (folder / "large.gvl").string()));
    std::vector<std::string> levels = {MixedLevel(folder, 1), "large.gvl"};
    for (int i = 2; i < 40; ++i)
        levels.push_back(MixedLevel(folder, i));

    std::vector<std::string> serial = {"validate", "-j", "1", "--log", "-"};
    serial.insert(serial.end(), levels.begin(), levels.end());
    std::vector<std::string> parallel = {"validate", "-j", "6", "--log", "-"};
    parallel.insert(parallel.end(), levels.begin(), levels.end());
    const RunResult one = Run(serial);
    const RunResult many = Run(parallel);
    // Levels 9 and 32 are the unreadable ones, and they raise the status from 1 to 2.
    EXPECT_EQ(one.status, 2);
    EXPECT_EQ(many.status, one.status);
    EXPECT_GT(one.out.size(), std::size_t(512 * 512 * 30));
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both huge texts on a mismatch.
    EXPECT_TRUE(many.out == one.out);
    EXPECT_TRUE(many.err == one.err);
    EXPECT_NE(one.out.find("==> large.gvl <==\nValidation of \"New Level\":\n"), std::string::npos);
    // Levels 2, 3 and 4 pass and add nothing here, so level 5's message must directly follow the
    // last line of the large level.
    EXPECT_NE(one.err.find("large.gvl: Invalid map data at location 511, 511\n"
                           "large.gvl: Player 1 start location must exist for 1-player mode\n"
                           "tesselc: large.gvl: There are errors in the level.\n"
                           "levels/5.gvl: Player 1 start location must exist"),
              std::string::npos);
}

TEST_F(TesselcBuild, LoadFailuresSayWhy) {
    fs::create_directory(folder / "folder.gvl");
    fs::create_directory(folder / "folder.json");
    // Nothing ever writes to these FIFOs, so a tesselc that opened one for an ordinary blocking
    // read would hang the test.
    ASSERT_EQ(::mkfifo((folder / "fifo.gvl").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder / "fifo.json").c_str(), 0600), 0);
    std::string wide = LevelFile::Serialize(CliSupport::ValidLevel());
    // The width lies 19 bytes plus the description's length into the file. The sum takes
    // ValidLevel's title to be as long as "New Level"; another length would make the patch hit
    // other bytes.
    const std::size_t widthAt = 4 + std::string("New Level").size() + 1 +
                                CliSupport::ValidLevel().description.size() + 1 + 4;
    // Little-endian: 0xA0 + 0x86 * 256 + 0x01 * 65536 = 160 + 34304 + 65536. The length 4 keeps
    // the final null byte, without which the replacement would shorten the file.
    wide.replace(widthAt, 4, std::string("\xA0\x86\x01\x00", 4)); // 100000
    WriteAll(folder / "wide.gvl", wide);
    std::string cut = LevelFile::Serialize(CliSupport::ValidLevel());
    // 100 bytes are above the general minimum of 66, so the message gives the need of this level's
    // own size instead.
    cut.resize(100);
    WriteAll(folder / "cut.gvl", cut);

    const struct {
        std::string level;
        std::string cause;
    } cases[] = {
        {"missing.gvl", "No such file or directory"},
        {"missing.json", "No such file or directory"},
        {"folder.gvl", "is a directory"},
        {"folder.json", "is a directory"},
        {"fifo.gvl", "is not a regular file"},
        {"fifo.json", "is not a regular file"},
        {"cut.gvl", "the file ends after 100 bytes; a level of this size needs at least 2138"},
        {"wide.gvl", "width 100000 is out of range 0..16384"},
    };
    for (const auto& c : cases) {
        for (const char* command : {"validate", "export", "info"}) {
            RunResult r = Run({command, c.level});
            EXPECT_EQ(r.status, 2) << command << ' ' << c.level;
            // The whole of standard error is compared, so a second message would fail the case as
            // well.
            EXPECT_EQ(r.err, "tesselc: " + c.level + ": There was an error loading the level! (" +
                                 c.cause + ")\n")
                << command;
            EXPECT_EQ(r.out, "");
        }
    }
}

// Running out of memory is a failed load or a failed command with a
// message, never an abort: tesselc runs under a lowered address-space limit.
#include "../core/support/Sanitizers.h"
#include "CliSupport.h"
#include "LevelJson.h"
#include "level/LevelFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

using CliSupport::RunOptions;
using CliSupport::RunResult;
using CliSupport::RunTesselc;

namespace fs = std::filesystem;

namespace {

constexpr rlim_t kMiB = 1024 * 1024;

class TesselcMemory : public testing::Test {
protected:
    void SetUp() override {
#ifdef TESSEL_SANITIZED
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#endif
        ASSERT_TRUE(LevelFile::Write(CliSupport::ValidLevel(), (folder / "small.gvl").string()));
        // 2 x 8 MiB of cells: far more than the limit leaves.
        LevelData big;
        big.ApplyNewLevel(NewLevelParameters{2048, 4096, "tilemap.bmp"});
        ASSERT_TRUE(LevelFile::Write(big, (folder / "big.gvl").string()));
        // The least limit under which tesselc checks a small level; the
        // program's own needs differ between builds.
        for (limit = 8 * kMiB; limit < 256 * kMiB; limit += 2 * kMiB)
            if (Run({"validate", "-q", "small.gvl"}, limit).status == 0)
                break;
        ASSERT_LT(limit, 256 * kMiB) << "tesselc does not run under any limit tried";
        limit += 2 * kMiB;
        fs::remove(folder / "valid.log");
    }

    RunResult Run(const std::vector<std::string>& arguments, rlim_t addressSpace) {
        RunOptions options;
        options.addressSpace = addressSpace;
        return RunTesselc(folder.path, arguments, options);
    }

    TempFolder folder;
    rlim_t limit = 0;
};

} // namespace

TEST_F(TesselcMemory, ALevelTooLargeForMemoryIsAFailedLoad) {
    const std::string failed =
        "tesselc: big.gvl: There was an error loading the level! (out of memory)\n";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"validate", "big.gvl"},
          {"info", "big.gvl"},
          {"export", "big.gvl", "-o", "big.cpp"},
          {"diff", "big.gvl", "small.gvl"},
          {"convert", "big.gvl", "big.json"}}) {
        RunResult r = Run(arguments, limit);
        EXPECT_EQ(r.signal, 0) << testing::PrintToString(arguments);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(arguments);
        EXPECT_EQ(r.err, failed) << testing::PrintToString(arguments);
    }
    // Several levels on threads that may not even be made: each is told,
    // and the small one is still checked.
    RunResult several = Run({"validate", "-j", "4", "big.gvl", "small.gvl", "big.gvl"}, limit);
    EXPECT_EQ(several.signal, 0);
    EXPECT_EQ(several.status, 2);
    EXPECT_EQ(several.err, failed + failed);
    EXPECT_NE(several.out.find("==> small.gvl <==\n"), std::string::npos);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"big.gvl", "small.gvl"}));
}

// The JSON document goes out piece by piece: room for the level's cells and
// a little more is enough to write one of some 3 bytes a cell, to a file
// and to standard output.
TEST_F(TesselcMemory, ConvertToJsonNeedsLittleMoreThanTheCells) {
    RunResult r = Run({"convert", "big.gvl", "big.json"}, limit + 20 * kMiB);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(fs::file_size(folder / "big.json"), 40 * kMiB);
    RunOptions options;
    options.addressSpace = limit + 20 * kMiB;
    options.outputTo = (folder / "printed.json").string();
    RunResult printed = RunTesselc(folder.path, {"convert", "big.gvl", "-"}, options);
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(fs::file_size(folder / "printed.json"), fs::file_size(folder / "big.json"));
    // Read back without a limit, the document is the level.
    ASSERT_EQ(RunTesselc(folder.path, {"convert", "big.json", "back.gvl"}).status, 0);
    EXPECT_EQ(ReadAll(folder / "back.gvl"), ReadAll(folder / "big.gvl"));
}

// Input that never ends, or a document file longer than any level's, is
// read only as far as a level can reach: tesselc answers under the limit
// instead of running out of memory.
TEST_F(TesselcMemory, EndlessInputIsReadOnlyAsFarAsALevelReaches) {
    {
        std::FILE* big = std::fopen((folder / "huge.json").c_str(), "w");
        ASSERT_NE(big, nullptr);
        ASSERT_EQ(::ftruncate(::fileno(big), off_t(LevelJson::kMaxDocumentSize) + 1), 0);
        std::fclose(big);
    }
    const struct {
        std::vector<std::string> arguments;
        std::string inputFrom;
        int status;
        std::string err; // a part of it
    } cases[] = {
        // Zeros hold an empty level in their first 65 bytes.
        {{"info", "-"}, "/dev/zero", 0, ""},
        {{"info", "--from", "json", "-"},
         "/dev/zero",
         2,
         "column 1: syntax error while parsing value - unexpected 00 byte"},
        {{"info", "huge.json"},
         "",
         2,
         "huge.json: document: 3221225473 bytes, but the document of a level is at most "
         "3221225472\n"},
    };
    for (const auto& c : cases) {
        RunOptions options;
        options.addressSpace = limit;
        options.inputFrom = c.inputFrom;
        const RunResult r = RunTesselc(folder.path, c.arguments, options);
        EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.arguments) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos)
            << testing::PrintToString(c.arguments) << r.err;
        if (c.status == 0) {
            EXPECT_NE(r.out.find("Size: 0 x 0\n"), std::string::npos) << r.out;
        }
    }
}

namespace {

// A document whose one field is stretched: head, then count copies of
// piece, then tail.
void WriteStretched(const fs::path& path, const std::string& head, const std::string& piece,
                    std::size_t count, const std::string& tail) {
    std::ofstream out(path, std::ios::binary);
    out << head;
    const std::string block = [&] {
        std::string b;
        for (std::size_t i = 0; i < 4096; ++i)
            b += piece;
        return b;
    }();
    for (std::size_t done = 0; done < count; done += 4096)
        out << (count - done >= 4096 ? block : block.substr(0, (count - done) * piece.size()));
    out << tail;
}

} // namespace

// What a document holds costs memory only as far as a level keeps it: a
// text is refused once it passes its field's limit, a row once it passes
// the widest map; neither is held whole, from a file or from an endless
// standard input.
TEST_F(TesselcMemory, DocumentsCostOnlyWhatALevelKeeps) {
    LevelData one;
    one.AllocateLayers(1, 1);
    const std::string valid = LevelJson::Write(one);
    const std::string title = "\"title\": \"";
    const std::string background = "\"background\": [";
    const std::size_t atTitle = valid.find(title) + title.size();
    const std::size_t atBackground = valid.find(background) + background.size();
    // A title of 64 MiB, and a first row of 50 million cells (100 MB).
    WriteStretched(folder / "title.json", valid.substr(0, atTitle), "x", 64 * kMiB,
                   valid.substr(atTitle));
    WriteStretched(folder / "row.json", valid.substr(0, atBackground) + "\n    [", "0, ",
                   50'000'000, "0]" + valid.substr(valid.find("]", atBackground) + 1));
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"info", "title.json"},
         "tesselc: title.json: title: more than 99 characters, but a level keeps at most 99\n"},
        {{"validate", "row.json"},
         "tesselc: row.json: background[0]: expected 1 cells, found 50000001\n"},
    };
    for (const auto& c : cases) {
        RunResult r = Run(c.arguments, limit);
        EXPECT_EQ(r.signal, 0) << testing::PrintToString(c.arguments);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(c.arguments);
        EXPECT_EQ(r.err, c.err) << testing::PrintToString(c.arguments);
    }

    // A title that never ends is refused at its 100th character.
    RunOptions endless;
    endless.addressSpace = limit;
    endless.inputFirst = valid.substr(0, atTitle);
    endless.input = "endless title ";
    endless.repeatInput = true;
    RunResult r = RunTesselc(folder.path, {"info", "--from", "json", "-"}, endless);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tesselc: <stdin>: title: more than 99 characters, but a level keeps at most "
                     "99\n");
}

// render refuses a picture too large to draw from the level file's size,
// before its cells are read: here 512 MiB of them, far beyond the limit.
TEST_F(TesselcMemory, RenderRefusesALargeMapBeforeReadingItsCells) {
    LevelData header;
    header.AllocateLayers(0, 0);
    std::string bytes = LevelFile::Serialize(header);
    const std::size_t sizeAt = bytes.size() - 48 - 8;      // before the texts' terminators
    const std::uint8_t side[4] = {0x00, 0x40, 0x00, 0x00}; // 16384
    bytes.replace(sizeAt, 4, reinterpret_cast<const char*>(side), 4);
    bytes.replace(sizeAt + 4, 4, reinterpret_cast<const char*>(side), 4);
    bytes.resize(sizeAt + 8);
    WriteAll((folder / "huge.gvl").string(), bytes);
    // The cells and texts as zeros, without taking the disk's room.
    fs::resize_file(folder / "huge.gvl", bytes.size() + 2 * 16384ull * 16384ull + 48);
    RunResult r = Run({"render", "huge.gvl", "-o", "huge.png"}, limit);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tesselc: huge.gvl: the picture would be 262144 x 262144 pixels; at most "
                     "16384 on a side are drawn\n");
    EXPECT_FALSE(fs::exists(folder / "huge.png"));
}

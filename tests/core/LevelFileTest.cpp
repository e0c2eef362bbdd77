/*
 * Checks that a level survives the way to bytes and back, that broken input is refused with an
 * exact reason, and that a failed save leaves the disk as it was. Small helpers build a level or
 * hand-made bytes. Tests of the format pass them through Serialize and Parse in memory, while
 * tests of files go through Write and Read inside a TempFolder. ExpectSameLevel then compares what
 * came back with what went in. The save tests also look at the folder's entries, since a leftover
 * temporary file is a failure too.
 */
#include "level/LevelFile.h"
#include "support/FaultyFileOps.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Views the string's memory without copying it, so the string must outlive the span. A temporary
// passed straight into Parse lasts until the end of the full expression, which is long enough.
std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

LevelData NewLevel() {
    LevelData level;
    level.ApplyNewLevel(NewLevelParameters{});
    return level;
}

// A small level that uses every field, with bytes of every kind in its texts.
LevelData SampleLevel() {
    LevelData level;
    level.AllocateLayers(3, 2);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) {
            // The twelve cell values all differ (0 to 21 in the background, 200 to 205 in the
            // foreground), so swapped layers, columns or rows cannot compare equal.
            level.background[x][y] = std::uint8_t(10 * x + y);
            level.foreground[x][y] = std::uint8_t(200 + x + 3 * y);
        }
    level.title = "T\xe9st \"quoted\"";
    level.description = "Line one\r\nLine two";
    // The 7 shows that a player byte comes back as it is and is not reduced to 0 or 1.
    level.playersAllowed = {1, 0, 7, 1};
    level.strings[0] = "first";
    // First and last slots are filled and those between left empty, so a text read into the wrong
    // slot is noticed.
    level.strings[31] = "last \x80\xff";
    level.scripts[0] = "#\r\nsetflag 1\r\n";
    level.scripts[15] = "hidden slot";
    return level;
}

// Compares what the file stores. isOpen, isModified, filePath and tileMapPath are left out because
// the format has no place for them.
void ExpectSameLevel(const LevelData& a, const LevelData& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.playersAllowed, b.playersAllowed);
    EXPECT_TRUE(a.background == b.background);
    EXPECT_TRUE(a.foreground == b.foreground);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.description, b.description);
    EXPECT_EQ(a.strings, b.strings);
    EXPECT_EQ(a.scripts, b.scripts);
}

// Level bytes written field by field, for files the writer would not make.
std::string RawLevel(const std::string& title, const std::string& description, std::int32_t width,
                     std::int32_t height, const std::string& cells, const std::string& texts) {
    // Layout: 4 header bytes, title and description each ended by 00, 4 player bytes, width,
    // height, the cell pairs, then the texts. The explicit length is needed because the literal
    // itself contains 00 bytes.
    std::string bytes("\x00\x00\x01\x00", 4);
    bytes += title + '\0' + description + '\0';
    bytes += std::string("\x01\x00\x00\x00", 4);
    for (std::int32_t v : {width, height})
        for (int i = 0; i < 4; ++i)
            bytes += char((std::uint32_t(v) >> (8 * i)) & 0xff);
    return bytes + cells + texts;
}

// One terminator for each of the 32 strings and 16 scripts, all of them empty.
const std::string kEmptyTexts(48, '\0');

} // namespace

TEST(LevelFile, FreshLevelIs2138BytesAndReadsBack) {
    LevelData level = NewLevel();
    std::string bytes = LevelFile::Serialize(level);
    // 4 header bytes, 10 for "New Level" and 16 for "New Description" with their terminators, 4
    // for the players, 8 for the sizes, 2 * 32 * 32 = 2048 for the cells and 48 text terminators
    // make 2138.
    EXPECT_EQ(bytes.size(), 2138u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x00\x01\x00", 4));

    TempFolder folder;
    ASSERT_TRUE(LevelFile::Write(level, folder.File("fresh.gvl")));
    EXPECT_EQ(ReadAll(folder.File("fresh.gvl")), bytes);
    auto read = LevelFile::Read(folder.File("fresh.gvl"));
    ASSERT_TRUE(read);
    ExpectSameLevel(*read, level);
    // The level written was open, yet reading leaves isOpen unset and filePath empty; a caller
    // that opens the level has to set them.
    EXPECT_FALSE(read->isOpen);
    EXPECT_EQ(read->filePath, "");
}

TEST(LevelFile, EveryFieldRoundTripsByteForByte) {
    LevelData level = SampleLevel();
    std::string bytes = LevelFile::Serialize(level);
    auto read = LevelFile::Parse(Bytes(bytes));
    ASSERT_TRUE(read);
    ExpectSameLevel(*read, level);
    EXPECT_EQ(read->scripts[0], "#\r\nsetflag 1\r\n"); // CR LF kept
    EXPECT_EQ(LevelFile::Serialize(*read), bytes);
    // Cells are stored column by column, background then foreground.
    const std::size_t cells = 4 + level.title.size() + 1 + level.description.size() + 1 + 12;
    // The 12 in the offset is 4 player bytes plus 8 size bytes. Each cell takes two bytes, so with
    // height 2 column 1 begins at byte 4.
    EXPECT_EQ(std::uint8_t(bytes[cells + 0]), 0);   // bg (0,0)
    EXPECT_EQ(std::uint8_t(bytes[cells + 1]), 200); // fg (0,0)
    EXPECT_EQ(std::uint8_t(bytes[cells + 2]), 1);   // bg (0,1)
    EXPECT_EQ(std::uint8_t(bytes[cells + 4]), 10);  // bg (1,0)
}

// Cells over several of the reader's blocks; a title of odd length puts a
// cell's two bytes on both sides of every block edge.
TEST(LevelFile, LargeLevelRoundTripsThroughAFile) {
    LevelData level;
    level.AllocateLayers(700, 531);
    for (std::size_t i = 0; i < level.background.cellCount(); ++i) {
        // The two patterns never agree in the same cell: 7i and 13i + 1 differ by 6i + 1, which is
        // odd and so never 0 modulo 256. A reader that swaps the two bytes of a pair fails at
        // once.
        level.background.data()[i] = std::uint8_t(i * 7);
        level.foreground.data()[i] = std::uint8_t(i * 13 + 1);
    }
    TempFolder folder;
    // With an empty description the cells start at byte 18 plus the title's length: 18, 19, 21 and
    // 22 for these four, so both even and odd offsets are covered.
    for (const char* title : {"", "x", "odd", "even"}) {
        SCOPED_TRACE(title);
        level.title = title;
        ASSERT_TRUE(LevelFile::Write(level, folder.File("big.gvl")));
        auto read = LevelFile::Read(folder.File("big.gvl"));
        ASSERT_TRUE(read);
        ExpectSameLevel(*read, level);
    }
}

TEST(LevelFile, HeaderIsNotExaminedAndTrailingBytesAreIgnored) {
    std::string bytes = LevelFile::Serialize(SampleLevel());
    // Replaces four bytes by four, so all later fields keep their offsets.
    bytes.replace(0, 4, "GVL!");
    bytes += "trailing garbage";
    auto read = LevelFile::Parse(Bytes(bytes));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->scripts[15], "hidden slot");
}

TEST(LevelFile, LongTextsComeBackCutWithLaterFieldsIntact) {
    LevelData level = SampleLevel();
    // Each text is longer than the reader keeps: 99 bytes for the title, 2047 for the others. The
    // reader must still skip to the terminator, or the rest of the text would be taken for the
    // next field.
    level.title = std::string(150, 't');
    level.description = std::string(3000, 'd');
    level.strings[3] = std::string(3000, 's');
    level.scripts[14] = std::string(3000, 'c');
    std::string bytes = LevelFile::Serialize(level);
    EXPECT_NE(bytes.find(std::string(3000, 'd')), std::string::npos); // written whole
    auto read = LevelFile::Parse(Bytes(bytes));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title, std::string(99, 't'));
    EXPECT_EQ(read->description, std::string(2047, 'd'));
    EXPECT_EQ(read->strings[3], std::string(2047, 's'));
    // The neighbouring slot stays empty, which shows that the 953 bytes cut off did not spill into
    // it.
    EXPECT_EQ(read->strings[4], "");
    EXPECT_EQ(read->strings[31], level.strings[31]);
    EXPECT_EQ(read->scripts[14], std::string(2047, 'c'));
    EXPECT_EQ(read->scripts[15], "hidden slot");
    EXPECT_EQ(read->playersAllowed, level.playersAllowed);
    EXPECT_TRUE(read->background == level.background);
}

// A text is stored up to its terminator, so a 00 byte inside one ends it
// there; the fields after it must not shift.
TEST(LevelFile, TextEndsAtItsFirstNulByte) {
    LevelData level = SampleLevel();
    // The length is passed because a string built from the literal alone would already stop at the
    // 00 byte, and nothing would be tested.
    level.title = std::string("ab\0cd", 5);
    level.strings[5] = std::string("\0hidden", 7);
    level.scripts[15] = std::string("slot\0", 5);
    LevelData expected = level;
    expected.title = "ab";
    expected.strings[5] = "";
    expected.scripts[15] = "slot";

    const std::string bytes = LevelFile::Serialize(level);
    // Equal bytes prove that nothing behind the 00 is written. Had "cd" been stored, the reader
    // would have taken it for the description.
    EXPECT_EQ(bytes, LevelFile::Serialize(expected));
    auto read = LevelFile::Parse(Bytes(bytes));
    ASSERT_TRUE(read);
    ExpectSameLevel(*read, expected);

    TempFolder folder;
    ASSERT_TRUE(LevelFile::Write(level, folder.File("nul.gvl")));
    EXPECT_EQ(ReadAll(folder.File("nul.gvl")), bytes);
}

TEST(LevelFile, WidthZeroLoadsWithoutCells) {
    auto read = LevelFile::Parse(Bytes(RawLevel("t", "d", 0, 5, "", kEmptyTexts)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 0);
    EXPECT_TRUE(read->background.isAllocated());
    EXPECT_EQ(read->background.cellCount(), 0u);
}

TEST(LevelFile, EveryCutFileIsRefused) {
    // Tries every proper prefix, from the empty file to one that lacks just the terminator of the
    // last script.
    const std::string bytes = LevelFile::Serialize(SampleLevel());
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(LevelFile::Parse(Bytes(bytes.substr(0, length)))) << "cut at " << length;
}

TEST(LevelFile, FlippedBytesAreRefusedOrRead) {
    const std::string bytes = LevelFile::Serialize(SampleLevel());
    // Bit 0 changes a value by one and bit 7 by 128. Either one turns a terminator into a text
    // byte, which joins two texts, and in the lowest byte of the width it makes 3 into 2 or 131.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        for (int bit : {0, 7}) {
            std::string damaged = bytes;
            damaged[i] = char(damaged[i] ^ (1 << bit));
            auto read = LevelFile::Parse(Bytes(damaged));
            if (read) // whatever was read must save and read back the same
                ExpectSameLevel(*LevelFile::Parse(Bytes(LevelFile::Serialize(*read))), *read);
        }
}

TEST(LevelFile, RefusesSizesBeforeAllocating) {
    struct Case {
        std::int32_t width, height;
        std::size_t cellBytes;
    };
    // The 16385 cases carry all their cell bytes, so the range check alone can refuse them. 16384
    // x 16384 is within range but needs 536870912 cell bytes, which must be compared with the
    // file's length before any memory is taken.
    const Case cases[] = {
        {-1, 32, 0},       {32, -1, 0},          {16385, 1, 2 * 16385},
        {1, 16385, 32770}, {16384, 16384, 2048}, {INT32_MIN, INT32_MIN, 0},
        {32, 32, 2047}, // one cell byte short
    };
    for (const auto& c : cases) {
        std::string file =
            RawLevel("t", "d", c.width, c.height, std::string(c.cellBytes, '\0'), kEmptyTexts);
        EXPECT_FALSE(LevelFile::Parse(Bytes(file))) << c.width << " x " << c.height;
    }
    struct Reason {
        std::int32_t width, height;
        const char* text;
    };
    // These files hold no cells at all, yet the reason names the range: the sizes are checked
    // before the file's length is.
    for (const Reason& r : {Reason{100000, 32, "width 100000 is out of range 0..16384"},
                            Reason{-1, 32, "width -1 is out of range 0..16384"},
                            Reason{32, 16385, "height 16385 is out of range 0..16384"}})
        EXPECT_EQ(
            LevelFile::Parse(Bytes(RawLevel("t", "d", r.width, r.height, "", kEmptyTexts))).failure,
            r.text);
    // The largest size itself is accepted when the file holds its cells.
    std::string edge = RawLevel("t", "d", 16384, 1, std::string(2 * 16384, '\0'), kEmptyTexts);
    EXPECT_TRUE(LevelFile::Parse(Bytes(edge)));
}

TEST(LevelFile, MissingFileFolderOrFifoIsRefusedWithTheReason) {
    TempFolder folder;
    // A FIFO without a writer must not block the reader.
    ASSERT_EQ(::mkfifo(folder.File("pipe.gvl").c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        {folder.File("absent.gvl"), "No such file or directory"},
        {folder.path.string(), "is a directory"},
        {folder.File("pipe.gvl"), "is not a regular file"},
        {folder.File("absent/level.gvl"), "No such file or directory"},
    };
    for (const auto& [path, reason] : cases) {
        auto read = LevelFile::Read(path);
        EXPECT_FALSE(read) << path;
        // The reason is compared word for word, so changing a message in the reader means changing
        // it here.
        EXPECT_EQ(read.failure, reason) << path;
    }
}

// The reason names how short a file is against the least it must hold at
// the point where it ends.
TEST(LevelFile, ShortFileSaysHowShort) {
    const std::string fresh = LevelFile::Serialize(NewLevel()); // 2138 bytes
    LevelData level = NewLevel();
    level.strings[0] = std::string(200, 's');
    const std::string longText = LevelFile::Serialize(level);
    // The string starts at byte 2090, behind the fixed fields and the cells, so the cut falls at
    // 2190 and the file needs at least 2190 + 48 = 2238 bytes.
    const std::size_t cutInText = longText.find(std::string(200, 's')) + 100;
    struct Case {
        std::string bytes;
        std::string reason;
    };
    // The least any file needs is 66 bytes: 4 header, 2 terminators, 4 player and 8 size bytes and
    // 48 text terminators. Once the sizes can be read, their cells count as well. In the last case
    // the title never ends, so to its 300 bytes come the 62 that must follow.
    const Case cases[] = {
        {"", "the file ends after 0 bytes; it needs at least 66"},
        {fresh.substr(0, 10), "the file ends after 10 bytes; it needs at least 66"},
        {fresh.substr(0, 100),
         "the file ends after 100 bytes; a level of this size needs at least 2138"},
        {fresh.substr(0, 2137),
         "the file ends after 2137 bytes; a level of this size needs at least 2138"},
        // Cut inside the first string: it and the 47 texts after it still
        // need their terminators.
        {longText.substr(0, cutInText), "the file ends after " + std::to_string(cutInText) +
                                            " bytes; it needs at least " +
                                            std::to_string(cutInText + 48)},
        {std::string(300, 'x'),
         "the file ends after 300 bytes; it needs at least 362"}, // no title end
    };
    for (const auto& c : cases) {
        auto read = LevelFile::Parse(Bytes(c.bytes));
        EXPECT_FALSE(read) << c.reason;
        EXPECT_EQ(read.failure, c.reason);
    }
    TempFolder folder;
    std::ofstream(folder.File("cut.gvl"), std::ios::binary) << fresh.substr(0, 100);
    EXPECT_EQ(LevelFile::Read(folder.File("cut.gvl")).failure,
              "the file ends after 100 bytes; a level of this size needs at least 2138");
}

TEST(LevelFileSave, FailuresLeaveTheOldFileIntactAndNoTemporaryFile) {
    TempFolder folder;
    const std::string target = folder.File("level.gvl");
    const std::string old = "the level that was on disk";
    LevelData level = SampleLevel();
    const std::size_t size = LevelFile::Serialize(level).size();

    std::vector<FaultyFileOps> faults;
    // One entry per fault, so each save meets a single failure. The write limits run from 0 to one
    // below the full size.
    for (long k : {0L, 1L, 5L, long(size / 2), long(size - 1)}) {
        faults.emplace_back();
        faults.back().failWriteAfter = k;
    }
    faults.emplace_back();
    faults.back().failFlush = true;
    faults.emplace_back();
    faults.back().failClose = true;
    faults.emplace_back();
    faults.back().failRename = true;

    for (auto& ops : faults) {
        // Restores the old content before each fault, so a target damaged in one round cannot
        // affect the next.
        WriteAll(target, old);
        EXPECT_FALSE(LevelFile::Write(level, target, ops)) << ops.failWriteAfter;
        EXPECT_EQ(ReadAll(target), old);
        // The target must be the sole entry: a temporary file has to be removed whichever step
        // failed.
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"level.gvl"});
    }
}

TEST(LevelFileSave, KeepsPermissionBitsAndSymbolicLinks) {
    TempFolder folder;
    const std::string real = folder.File("real.gvl");
    const std::string link = folder.File("link.gvl");
    WriteAll(real, "old");
    // 0640 differs from the 0644 a new file gets under the common umask 022, so the bits must have
    // been carried over from the old file.
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    // The relative target is resolved from the link's own folder, not from the working directory.
    std::filesystem::create_symlink("real.gvl", link);

    LevelData level = SampleLevel();
    ASSERT_TRUE(LevelFile::Write(level, link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadAll(real), LevelFile::Serialize(level));
    struct stat info;
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    // The mask drops the file type, which st_mode holds beside the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"link.gvl", "real.gvl"}));
}

// A link whose file does not exist yet, or a chain of links, still names the
// file to write; a link that leads nowhere writable, or round in a circle,
// fails the save and stays a link.
TEST(LevelFileSave, DanglingAndChainedLinksNameTheFileWritten) {
    namespace fs = std::filesystem;
    TempFolder folder;
    fs::create_directory(folder.path / "levels");
    fs::create_symlink("levels/new.gvl", folder.File("dangling.gvl"));
    fs::create_symlink("dangling.gvl", folder.File("chain.gvl"));
    // The folder "missing" does not exist, so this target cannot be created; the next link points
    // to itself and never resolves.
    fs::create_symlink("missing/x.gvl", folder.File("nowhere.gvl"));
    fs::create_symlink("circle.gvl", folder.File("circle.gvl"));
    const LevelData level = SampleLevel();
    const std::string bytes = LevelFile::Serialize(level);

    ASSERT_TRUE(LevelFile::Write(level, folder.File("dangling.gvl")));
    EXPECT_TRUE(fs::is_symlink(folder.File("dangling.gvl")));
    EXPECT_EQ(ReadAll(folder.File("levels/new.gvl")), bytes);

    // Removed so that the save through the chain has to create the file again, and cannot pass on
    // the bytes left by the first save.
    fs::remove(folder.File("levels/new.gvl"));
    ASSERT_TRUE(LevelFile::Write(level, folder.File("chain.gvl")));
    EXPECT_TRUE(fs::is_symlink(folder.File("chain.gvl")));
    EXPECT_TRUE(fs::is_symlink(folder.File("dangling.gvl")));
    EXPECT_EQ(ReadAll(folder.File("levels/new.gvl")), bytes);

    for (const char* name : {"nowhere.gvl", "circle.gvl"}) {
        EXPECT_FALSE(LevelFile::Write(level, folder.File(name))) << name;
        EXPECT_TRUE(fs::is_symlink(folder.File(name))) << name;
    }
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"chain.gvl", "circle.gvl", "dangling.gvl",
                                                          "levels", "nowhere.gvl"}));
    // Just new.gvl: a temporary file left beside the real target would be counted here, not in the
    // folder that holds the links.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path / "levels"), {}), 1);
}

TEST(LevelFileSave, UnwritableFolderFails) {
    TempFolder folder;
    EXPECT_FALSE(LevelFile::Write(SampleLevel(), folder.File("no/such/folder/level.gvl")));
    LevelData inconsistent;
    // The sizes promise cells that the layers do not have, so Write must refuse before it reads
    // any.
    inconsistent.width = 4; // layers not allocated
    EXPECT_FALSE(LevelFile::Write(inconsistent, folder.File("bad.gvl")));
    // Neither attempt may leave anything behind, not even an empty bad.gvl.
    EXPECT_TRUE(folder.Entries().empty());
}

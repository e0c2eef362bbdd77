/*
 * Tests how a rectangle of level cells, with a background and a foreground layer, is cut from a
 * level and carried through two encodings, JSON text and a binary form. Valid blocks are encoded,
 * decoded and compared whole, while the exact text and the binary header are also pinned against
 * values written by hand. Faulty input goes through tables that pair it with a fragment of the
 * expected reason: a refused decode leaves the result's block empty and explains itself in reason.
 * Text has a limit of a million cells that the binary form does not share.
 */
#include "level/CellBlockCodec.h"
#include "level/LevelData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A block whose every cell differs from its neighbours, so that a swapped
// row, column or layer shows.
CellBlock Patterned(int width, int height) {
    CellBlock block(width, height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            // Tile values are unique while both sides are at most 16: cell (2, 1) holds 33 and
            // cell (1, 2) holds 18, so a transposed block cannot compare equal.
            block.SetTile(x, y, std::uint8_t(x * 16 + y));
            // Runs downwards from 255 so that the two layers differ as well: at (2, 1) the element
            // is 250 where the tile is 33.
            block.SetElement(x, y, std::uint8_t(255 - x - 3 * y));
        }
    return block;
}

// Builds the 16 header bytes without the encoder, so that the tests fix the layout themselves:
// four letters, two 16-bit numbers (the version and a zero), then width and height as 32-bit
// numbers. It takes values no real block could have, which the refusal cases need.
std::string Header(std::uint16_t version, std::uint32_t width, std::uint32_t height) {
    std::string header = "TSLC";
    // Low byte first, so version 1 becomes the bytes 01 00.
    for (std::uint64_t value : {std::uint64_t(version), std::uint64_t(0)})
        header += {char(value & 0xff), char(value >> 8)};
    // Also low byte first: a width of 3 becomes 03 00 00 00.
    for (std::uint32_t value : {width, height})
        for (int i = 0; i < 4; ++i)
            header += char((value >> (8 * i)) & 0xff);
    return header;
}

} // namespace

TEST(CellBlock, CopyOfTakesBothLayersOfTheRectangle) {
    LevelData level;
    level.AllocateLayers(5, 4);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 4; ++y) {
            level.background[x][y] = std::uint8_t(10 * x + y);
            level.foreground[x][y] = std::uint8_t(100 + 10 * x + y);
        }
    // The arguments are the left column, the top row, the width and the height. Block cell (0, 0)
    // is therefore level cell (1, 2), with tile 10 * 1 + 2 = 12, and block cell (2, 1) is level
    // cell (3, 3), with tile 33. The foreground is offset by 100, so reading the wrong layer would
    // show.
    const CellBlock block = CellBlock::CopyOf(level, 1, 2, 3, 2);
    ASSERT_EQ(block.Width(), 3);
    ASSERT_EQ(block.Height(), 2);
    EXPECT_EQ(block.Tile(0, 0), 12);
    EXPECT_EQ(block.Tile(2, 1), 33);
    EXPECT_EQ(block.Element(1, 0), 122);
    // A block made from its size alone starts with zeros.
    EXPECT_EQ(CellBlock(2, 2).Tiles(), std::vector<std::uint8_t>(4, 0));
}

TEST(CellBlockCodec, BinaryAndTextRoundTrip) {
    // The sizes are the smallest block, one wider than high, one higher than wide, and a square
    // that uses all 256 tile values. The oblong ones catch width and height being exchanged.
    for (const auto& [width, height] : {std::pair{1, 1}, {3, 2}, {2, 7}, {16, 16}}) {
        const CellBlock block = Patterned(width, height);
        const auto binary = CellBlockCodec::DecodeBinary(CellBlockCodec::EncodeBinary(block));
        // Stops the test here on failure, because the next line dereferences the optional.
        ASSERT_TRUE(binary.block) << binary.reason;
        EXPECT_EQ(*binary.block, block);
        const auto text = CellBlockCodec::EncodeText(block);
        ASSERT_TRUE(text);
        const auto decoded = CellBlockCodec::DecodeText(*text);
        ASSERT_TRUE(decoded.block) << decoded.reason;
        EXPECT_EQ(*decoded.block, block);
    }
}

// The text form is the level document's rows: one row of a layer a line.
TEST(CellBlockCodec, TextIsOneObjectWithTheLevelsRows) {
    // Three set cells are enough to fix the orientation: tile (2, 1) must appear as the third
    // number of the second row, although the level's own arrays are indexed by column first.
    CellBlock block(3, 2);
    block.SetTile(0, 0, 1);
    block.SetTile(2, 1, 255);
    block.SetElement(1, 0, 7);
    EXPECT_EQ(*CellBlockCodec::EncodeText(block), "{\n"
                                                  "  \"width\": 3,\n"
                                                  "  \"height\": 2,\n"
                                                  "  \"background\": [\n"
                                                  "    [1, 0, 0],\n"
                                                  "    [0, 0, 255]\n"
                                                  "  ],\n"
                                                  "  \"foreground\": [\n"
                                                  "    [0, 7, 0],\n"
                                                  "    [0, 0, 0]\n"
                                                  "  ]\n"
                                                  "}\n");
    // Written by hand, in another layout and key order.
    const auto decoded = CellBlockCodec::DecodeText(
        R"({"foreground":[[0,7,0],[0,0,0]],"height":2,"background":[[1,0,0],[0,0,255]],"width":3})");
    ASSERT_TRUE(decoded.block) << decoded.reason;
    EXPECT_EQ(*decoded.block, block);
}

TEST(CellBlockCodec, OverAMillionCellsThereIsNoText) {
    // Exactly 1,000,000 cells is still allowed, and one more row, 1,001,000 cells, is not. An
    // empty block has no text either.
    EXPECT_TRUE(CellBlockCodec::EncodeText(CellBlock(1000, 1000)));
    EXPECT_FALSE(CellBlockCodec::EncodeText(CellBlock(1000, 1001)));
    EXPECT_FALSE(CellBlockCodec::EncodeText(CellBlock()));
    // The same number of cells that text refuses passes through the binary form.
    const auto big =
        CellBlockCodec::DecodeBinary(CellBlockCodec::EncodeBinary(CellBlock(1001, 1000)));
    ASSERT_TRUE(big.block);
    EXPECT_EQ(big.block->CellCount(), 1'001'000u);
}

TEST(CellBlockCodec, TextThatIsNoBlockIsRefusedWithItsReason) {
    const std::string rows = R"([[1, 2]])";
    // Each text should fail for one reason, and the fragment names the place as well as the fault.
    // The oversized blocks come with empty layers, so their cases also require the size limits to
    // be reported before the missing rows. The last text is given its length, 13, because the 00
    // byte at its end would otherwise be cut off.
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"", "not JSON"},
        {"a wall of bricks", "not JSON"},
        {"[1, 2]", "not a JSON object"},
        {"42", "not a JSON object"},
        {R"({"width": 2, "height": 1, "background": [[1, 2]]})", "\"foreground\": missing"},
        {R"({"width": 2, "width": 2, "height": 1, "background": [[1, 2]], "foreground": [[1, 2]]})",
         "\"width\": given twice"},
        {R"({"width": 2, "height": 1, "background": [[1, 2]], "foreground": [[1, 2]], "x": 0})",
         "\"x\": unknown key"},
        {R"({"width": 0, "height": 1, "background": [], "foreground": []})", "\"width\": expected"},
        {R"({"width": 2.0, "height": 1, "background": [[1, 2]], "foreground": [[1, 2]]})",
         "\"width\": expected"},
        {R"({"width": 2, "height": 16385, "background": [], "foreground": []})",
         "\"height\": expected an integer 1..16384"},
        {R"({"width": 1001, "height": 1000, "background": [], "foreground": []})",
         "at most 1000000"},
        {R"({"width": 2, "height": 2, "background": [[1, 2]], "foreground": [[1, 2]]})",
         "background: expected 2 rows, found 1"},
        {R"({"width": 2, "height": 1, "background": [[1, 2, 3]], "foreground": [[1, 2]]})",
         "background[0]: expected 2 cells, found 3"},
        {R"({"width": 2, "height": 1, "background": [[1, 2]], "foreground": [[1, 256]]})",
         "foreground[0][1]: expected an integer 0..255"},
        {R"({"width": 2, "height": 1, "background": [[1, "2"]], "foreground": [[1, 2]]})",
         "background[0][1]: expected an integer 0..255"},
        {R"({"width": 2, "height": 1, "background": [1, 2], "foreground": [[1, 2]]})",
         "background: expected 1 rows, found 2"},
        {R"({"width": 2, "height": 1, "background": {}, "foreground": [[1, 2]]})",
         "background: expected an array of 1 rows"},
        {R"({"width": 2, "height": 1, "background": [[1, 2]], "foreground": [[1, 2]]} {})",
         "not JSON"},
        {std::string("{\"width\": 2}\0", 13), "00 byte"},
    };
    for (const auto& c : cases) {
        const auto decoded = CellBlockCodec::DecodeText(c.text);
        EXPECT_FALSE(decoded.block) << c.text;
        // Looks for a part of the reason only, so the wording around it may change without
        // breaking the case.
        EXPECT_NE(decoded.reason.find(c.reason), std::string::npos)
            << c.text << "\n gave: " << decoded.reason;
    }
}

TEST(CellBlockCodec, BinaryIsSizeCheckedBeforeAnythingIsAllocated) {
    const std::string good = CellBlockCodec::EncodeBinary(Patterned(3, 2));
    // Ties the handmade header to the encoder's; without this the cases below could test a layout
    // the encoder does not write.
    EXPECT_EQ(good.substr(0, 16), Header(1, 3, 2));
    // Six cells in two layers of one byte each follow the header.
    EXPECT_EQ(good.size(), 16u + 12u);
    // Ordered from the header's start to the data's end. Sides of 16384 are in range, so that case
    // must fail on length: 16 + 2 * 16384 * 16384 = 536870928 bytes. The last two cases are 27 and
    // 29 bytes long where 28 are due, so neither missing nor surplus bytes are accepted.
    const struct {
        std::string data;
        std::string reason;
    } cases[] = {
        {"", "not Tessel cell data"},
        {"TSLC", "not Tessel cell data"},
        {"XXXX" + good.substr(4), "not Tessel cell data"},
        {Header(2, 3, 2) + good.substr(16), "version 2"},
        {Header(1, 0, 2), "a side is 1..16384"},
        {Header(1, 3, 0), "a side is 1..16384"},
        // A header that claims 4 GiB of cells, with none following.
        {Header(1, 0xffffffffu, 0xffffffffu), "a side is 1..16384"},
        {Header(1, 16384, 16384), "takes 536870928"},
        {good.substr(0, good.size() - 1), "takes 28"},
        {good + "x", "takes 28"},
    };
    for (const auto& c : cases) {
        const auto decoded = CellBlockCodec::DecodeBinary(c.data);
        // Names the case by its expected reason, since the data itself is binary.
        EXPECT_FALSE(decoded.block) << c.reason;
        EXPECT_NE(decoded.reason.find(c.reason), std::string::npos) << decoded.reason;
    }
}

// render's own reading of tile strips for pictures below one cell a pixel:
// every tile's average colour as the editor's strip computes it from Qt's
// reading of the same bitmap, the built-in elements' from the bytes
// compiled into tesselc, and nothing for a bitmap it leaves to Qt.
#include "render/StripColours.h"
#include "../core/support/TempFolder.h"
#include "TestBitmap.h"
#include "raster/TileBitmap.h"
#include "raster/TileColours.h"
#include "render/ElementBitmap.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using TestBitmap::Bitmap;

std::span<const unsigned char> Span(const std::string& bytes) {
    return {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
}

// Every tile's average colour, and the marker's after them, as the editor
// computes them from Qt's reading of the file.
std::vector<std::uint32_t> EditorAverages(const TileBitmap::Result& read) {
    const TileColours colours(read.row);
    std::vector<std::uint32_t> averages;
    for (int i = 0; i <= read.row.tileCount; ++i)
        averages.push_back(colours.Average(i));
    return averages;
}

std::vector<std::uint32_t> WithMarker(std::vector<std::uint32_t> averages) {
    averages.push_back(StripColours::kMissingTile);
    return averages;
}

} // namespace

TEST(StripColours, AveragesAreTheEditorsForTheBitmapsReadHere) {
    TempFolder folder;
    const struct {
        const char* name;
        Bitmap bitmap;
    } cases[] = {
        {"24 bits, two tiles", {}},
        {"24 bits, a width past the last whole tile, rows padded", {.width = 37}},
        {"24 bits, taller than a tile", {.width = 48, .height = 40, .seed = 2}},
        {"24 bits, more than 256 tiles", {.width = 16 * 260, .seed = 3}},
        {"8 bits, every colour", {.width = 64, .bits = 8, .seed = 4}},
        {"8 bits, a short palette", {.width = 48, .bits = 8, .colours = 5, .seed = 5}},
        {"8 bits, bytes between palette and pixels",
         {.width = 32, .height = 20, .bits = 8, .colours = 17, .gap = 6, .seed = 6}},
        {"4 bits, every colour", {.width = 80, .bits = 4, .seed = 7}},
        {"4 bits, an odd width", {.width = 35, .height = 17, .bits = 4, .colours = 3, .seed = 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File("strip.bmp");
        std::ofstream(path, std::ios::binary) << c.bitmap.Bytes();
        const TileBitmap::Result read = TileBitmap::ReadFile(QFile::decodeName(path.c_str()));
        ASSERT_TRUE(read);
        const std::optional<StripColours::Averages> averages = StripColours::OfFile(path);
        ASSERT_TRUE(averages.has_value());
        EXPECT_EQ(WithMarker(*averages), EditorAverages(read));
    }
}

TEST(StripColours, TheSampleTileMapAndTheBuiltInElementsAreTheEditors) {
    const std::string sample =
        (std::filesystem::path(TESSEL_SOURCE_DIR) / "examples" / "tilemap.bmp").string();
    const std::optional<StripColours::Averages> tiles = StripColours::OfFile(sample);
    ASSERT_TRUE(tiles.has_value());
    EXPECT_EQ(WithMarker(*tiles),
              EditorAverages(TileBitmap::ReadFile(QFile::decodeName(sample.c_str()))));

    // The bytes compiled into tesselc are the editor's element bitmap.
    const TileBitmap::Result elements = TileBitmap::ReadElements();
    ASSERT_TRUE(elements);
    ASSERT_EQ(elements.row.tileCount, 47);
    const std::optional<StripColours::Averages> compiled =
        StripColours::OfBytes(ElementBitmapBytes());
    ASSERT_TRUE(compiled.has_value());
    EXPECT_EQ(WithMarker(*compiled), EditorAverages(elements));
}

// What is left to Qt gives nothing, whether Qt reads it or refuses it.
TEST(StripColours, OtherBitmapsAreLeftToTheImageReader) {
    TempFolder folder;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"top-down rows", Bitmap{.topDown = true}.Bytes()},
        {"32 bits", Bitmap{.bits = 32}.Bytes()},
        {"1 bit", Bitmap{.bits = 1}.Bytes()},
        {"run-length coded", Bitmap{.bits = 8, .compression = 1}.Bytes()},
        {"an index beyond the palette", Bitmap{.bits = 8, .colours = 4, .highestIndex = 9}.Bytes()},
        {"more colours than the bits hold", Bitmap{.bits = 4, .colours = 17}.Bytes()},
        {"lower than a tile", Bitmap{.height = 15}.Bytes()},
        {"narrower than a tile", Bitmap{.width = 15}.Bytes()},
        {"cut short", Bitmap{}.Bytes().substr(0, 54 + 96 * 15)},
        {"not a bitmap", std::string(200, 'x')},
        {"empty", std::string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(StripColours::OfBytes(Span(c.bytes)).has_value());
        const std::string path = folder.File("other.bmp");
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_FALSE(StripColours::OfFile(path).has_value());
    }
    EXPECT_FALSE(StripColours::OfFile(folder.File("missing.bmp")).has_value());
    EXPECT_FALSE(StripColours::OfFile(folder.path.string()).has_value());
}

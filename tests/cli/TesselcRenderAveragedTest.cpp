// Pictures below one cell a pixel, which render draws without its picture
// module from the tiles' average colours while the level is read: their
// pixels are the module's. The module draws them when the tile map is one
// render leaves to Qt (here the same tiles stored top-down).
#include "CliSupport.h"
#include "TestBitmap.h"
#include "level/LevelFile.h"

#include <QImage>

#include <gtest/gtest.h>

#include <random>

using CliSupport::RunResult;
using CliSupport::RunTesselc;

namespace fs = std::filesystem;

namespace {

// A 24-bit tile map of `tiles` tiles with pixels at random, its rows
// stored bottom-up (the usual way) or top-down.
std::string TileMap(int tiles, bool topDown) {
    return TestBitmap::Bitmap{.width = 16 * tiles, .topDown = topDown, .seed = 7}.Bytes();
}

// Cells at random: every tile index (most beyond the tile map's), no
// element in about half of them, elements beyond the built-in ones too.
LevelData RandomLevel(int width, int height, unsigned seed) {
    LevelData level;
    level.AllocateLayers(width, height);
    level.width = width;
    level.height = height;
    std::mt19937 random(seed);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const auto r = unsigned(random());
            level.background[x][y] = std::uint8_t(r % 3 == 0 ? r >> 8 : (r >> 8) % 24);
            level.foreground[x][y] = std::uint8_t(r % 2 == 0 ? 0 : (r >> 16) % 60);
        }
    return level;
}

QImage PictureFile(const fs::path& path) {
    QImage image;
    const std::string png = ReadAll(path.string());
    image.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
    return image.convertToFormat(QImage::Format_RGB32);
}

class TesselcRenderAveraged : public testing::Test {
protected:
    void SetUp() override {
        WriteAll(folder.File("tiles.bmp"), TileMap(20, false));
        WriteAll(folder.File("tiles-top-down.bmp"), TileMap(20, true));
    }
    RunResult Run(const std::vector<std::string>& arguments) {
        return RunTesselc(folder.path, arguments);
    }
    // The picture of the level with the tile map and the options after it.
    QImage Render(const std::string& level, const std::string& tiles,
                  const std::vector<std::string>& options) {
        std::vector<std::string> arguments{"render",      level,       "-o",
                                           "picture.png", "--tilemap", tiles};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const RunResult r = Run(arguments);
        EXPECT_EQ(r.status, 0) << testing::PrintToString(arguments) << r.err;
        EXPECT_EQ(r.err, "");
        return PictureFile(folder / "picture.png");
    }

    TempFolder folder;
};

} // namespace

TEST_F(TesselcRenderAveraged, PixelsAreThoseThePictureModuleDraws) {
    // Qt reads both tile maps as the same tiles.
    ASSERT_EQ(QImage(QString::fromStdString(folder.File("tiles.bmp"))),
              QImage(QString::fromStdString(folder.File("tiles-top-down.bmp"))));
    const struct {
        int width;
        int height;
        std::vector<std::vector<std::string>> options;
    } cases[] = {
        {300,
         200,
         {{"--size", "7"},
          {"--size", "20"},
          {"--size", "100"},
          {"--size", "299"},
          {"--size", "20", "--mark-errors"},
          {"--scale", "1/32"},
          {"--scale", "1/256"},
          {"--scale", "0.05"}}},
        {37, 1000, {{"--size", "64"}, {"--size", "999"}, {"--scale", "1/20"}}},
        // Enough cells for bands of rows on several threads.
        {2048, 2048, {{"--size", "300"}, {"--size", "1024"}, {"--size", "1000", "--mark-errors"}}},
    };
    unsigned seed = 1;
    for (const auto& c : cases) {
        ASSERT_TRUE(LevelFile::Write(RandomLevel(c.width, c.height, seed++), folder.File("l.gvl")));
        for (const std::vector<std::string>& options : c.options) {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " " +
                         testing::PrintToString(options));
            const QImage averaged = Render("l.gvl", "tiles.bmp", options);
            const QImage module = Render("l.gvl", "tiles-top-down.bmp", options);
            ASSERT_FALSE(averaged.isNull());
            EXPECT_EQ(averaged.size(), module.size());
            EXPECT_TRUE(averaged == module);
        }
    }
}

// A level file that ends inside its cells is refused with the reader's
// reason, as when the module draws, whatever was averaged meanwhile.
TEST_F(TesselcRenderAveraged, ALevelCutShortIsRefusedAsBefore) {
    const std::string whole = LevelFile::Serialize(RandomLevel(2048, 2048, 9));
    WriteAll(folder.File("cut.gvl"), whole.substr(0, whole.size() / 2));
    RunResult averaged =
        Run({"render", "cut.gvl", "-o", "a.png", "--tilemap", "tiles.bmp", "--size", "100"});
    RunResult module = Run(
        {"render", "cut.gvl", "-o", "a.png", "--tilemap", "tiles-top-down.bmp", "--size", "100"});
    EXPECT_EQ(averaged.status, 2);
    EXPECT_NE(averaged.err.find("cut.gvl: "), std::string::npos) << averaged.err;
    EXPECT_EQ(averaged.err, module.err);
    EXPECT_FALSE(fs::exists(folder / "a.png"));
}

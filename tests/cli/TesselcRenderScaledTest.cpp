// render --size and --scale: the picture's size, its pixels against the
// zoom 1 picture they stand for, the marked cells at any size, the options
// that exclude each other, and levels far beyond what --zoom can draw.
#include "../core/support/Sanitizers.h"
#include "CliSupport.h"
#include "level/LevelFile.h"

#include <QImage>

#include <gtest/gtest.h>

#include <fstream>

using CliSupport::RunOptions;
using CliSupport::RunResult;
using CliSupport::RunTesselc;

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(TESSEL_SOURCE_DIR) / "examples";
constexpr QRgb kMark = 0xffff0000u;

QImage PictureFile(const fs::path& path) {
    QImage image;
    const std::string png = ReadAll(path.string());
    image.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
    return image.convertToFormat(QImage::Format_RGB32);
}

// The size a PNG file's header gives.
QSize PngSize(const fs::path& path) {
    const std::string png = ReadAll(path.string());
    if (png.size() < 24 || png.compare(12, 4, "IHDR") != 0)
        return {};
    auto number = [&](std::size_t at) {
        return int(std::uint8_t(png[at])) << 24 | int(std::uint8_t(png[at + 1])) << 16 |
               int(std::uint8_t(png[at + 2])) << 8 | int(std::uint8_t(png[at + 3]));
    };
    return {number(16), number(20)};
}

// The rounded mean of weighted colours, as a picture's pixel holds it.
QRgb Mean(const std::vector<std::pair<QRgb, std::int64_t>>& parts) {
    std::int64_t sum[3] = {0, 0, 0};
    std::int64_t total = 0;
    for (const auto& [colour, weight] : parts) {
        sum[0] += qRed(colour) * weight;
        sum[1] += qGreen(colour) * weight;
        sum[2] += qBlue(colour) * weight;
        total += weight;
    }
    auto mean = [&](int c) { return int((sum[c] + total / 2) / total); };
    return qRgb(mean(0), mean(1), mean(2));
}

// The mean of the block x .. x + side - 1, y .. y + side - 1 of a picture.
QRgb BlockMean(const QImage& picture, int x, int y, int side) {
    std::vector<std::pair<QRgb, std::int64_t>> parts;
    for (int v = 0; v < side; ++v)
        for (int u = 0; u < side; ++u)
            parts.emplace_back(picture.pixel(x + u, y + v), 1);
    return Mean(parts);
}

std::string FirstDifference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size())
        return "size " + std::to_string(actual.width()) + " x " + std::to_string(actual.height());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return {};
}

class TesselcRenderScaled : public testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(kExamples / "tilemap.bmp", folder / "tilemap.bmp");
        fs::copy_file(kExamples / "first-steps.gvl", folder / "level.gvl");
        fs::copy_file(kExamples / "unfinished.gvl", folder / "faulty.gvl");
    }
    RunResult Run(const std::vector<std::string>& arguments, const RunOptions& options = {}) {
        return RunTesselc(folder.path, arguments, options);
    }
    // The picture render draws of the level with the options after it.
    QImage Render(const std::string& level, std::vector<std::string> options) {
        std::vector<std::string> arguments{"render", level, "-o", "picture.png"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const RunResult r = Run(arguments);
        EXPECT_EQ(r.status, 0) << testing::PrintToString(arguments) << r.err;
        EXPECT_EQ(r.err, "");
        return PictureFile(folder / "picture.png");
    }
    void WriteLevel(const std::string& name, const LevelData& level) {
        ASSERT_TRUE(LevelFile::Write(level, folder.File(name)));
    }

    TempFolder folder;
};

} // namespace

TEST_F(TesselcRenderScaled, PictureSizesFollowTheLongerSideOrTheScale) {
    const struct {
        int width;
        int height;
        std::vector<std::string> options;
        QSize picture;
    } cases[] = {
        {32, 32, {"--size", "1"}, {1, 1}},
        {32, 32, {"--size", "100"}, {100, 100}},
        {32, 16, {"--size", "100"}, {100, 50}},
        {16, 32, {"--size", "100"}, {50, 100}},
        {33, 10, {"--size", "100"}, {100, 30}},
        {3, 1, {"--size", "5"}, {5, 2}},
        {1000, 1, {"--size", "10"}, {10, 1}},
        {1000, 1, {"--size", "16384"}, {16384, 16}},
        {3, 2, {"--size", "10"}, {10, 7}},
        {32, 32, {"--scale", "0.0625"}, {32, 32}},
        {32, 32, {"--scale", "1/16"}, {32, 32}},
        {32, 32, {"--scale", "1/256"}, {2, 2}},
        {10, 3, {"--scale", "0.1"}, {16, 5}},
        {32, 32, {"--scale", "1"}, {512, 512}},
        {32, 32, {"--scale", "3"}, {1536, 1536}},
        {4096, 4096, {"--size", "1024"}, {1024, 1024}},
        {4096, 4096, {"--size", "4096"}, {4096, 4096}},
        {4096, 4096, {"--scale", "1/256"}, {256, 256}},
        {4096, 1024, {"--scale", "1/16"}, {4096, 1024}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " " +
                     testing::PrintToString(c.options));
        LevelData level;
        level.AllocateLayers(c.width, c.height);
        level.width = c.width;
        level.height = c.height;
        for (int x = 0; x < c.width; ++x)
            level.background[x][x % c.height] = 3;
        WriteLevel("sized.gvl", level);
        std::vector<std::string> arguments{"render", "sized.gvl", "-o", "picture.png"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const RunResult r = Run(arguments);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(PngSize(folder / "picture.png"), c.picture);
    }
}

// At a zoom's size, --size and --scale draw exactly what --zoom draws.
TEST_F(TesselcRenderScaled, AtAZoomsSizeThePictureIsThatZooms) {
    for (const bool grid : {false, true}) {
        for (const char* level : {"level.gvl", "faulty.gvl"}) {
            std::vector<std::string> extra{"--mark-errors"};
            if (grid)
                extra.push_back("--grid");
            auto with = [&](std::vector<std::string> options) {
                options.insert(options.end(), extra.begin(), extra.end());
                return Render(level, options);
            };
            const QImage zoom1 = with({});
            EXPECT_EQ(FirstDifference(with({"--scale", "1"}), zoom1), "");
            EXPECT_EQ(FirstDifference(with({"--size", "512"}), zoom1), "");
            const QImage zoom2 = with({"--zoom", "2"});
            EXPECT_EQ(FirstDifference(with({"--scale", "2"}), zoom2), "");
            EXPECT_EQ(FirstDifference(with({"--size", "1024"}), zoom2), "");
            EXPECT_EQ(FirstDifference(with({"--size", "2048"}), with({"--zoom", "4"})), "");
        }
    }
}

// Between one and sixteen pixels a cell each pixel is the mean of the zoom 1
// pixels it stands for; at one pixel a cell it is the cell's mean colour:
// its tile's, or its element's where it has one.
TEST_F(TesselcRenderScaled, SmallerPicturesAverageTheZoomOnePicture) {
    for (const char* level : {"level.gvl", "faulty.gvl"}) {
        const QImage zoom1 = Render(level, {});
        for (const int side : {2, 4, 8, 16}) {
            const QImage scaled = Render(level, {"--scale", "1/" + std::to_string(side)});
            ASSERT_EQ(scaled.size(), zoom1.size() / side);
            std::string wrong;
            for (int y = 0; y < scaled.height() && wrong.empty(); ++y)
                for (int x = 0; x < scaled.width() && wrong.empty(); ++x)
                    if (scaled.pixel(x, y) != BlockMean(zoom1, x * side, y * side, side))
                        wrong = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            EXPECT_EQ(wrong, "") << level << " 1/" << side;
        }
    }
}

// Below one pixel a cell each pixel is the mean of the cells it covers,
// each weighted by the part of it the pixel covers.
TEST_F(TesselcRenderScaled, BelowOnePixelACellPixelsAverageTheCellsTheyCover) {
    const QImage cells = Render("level.gvl", {"--scale", "1/16"});
    ASSERT_EQ(cells.size(), QSize(32, 32));
    for (const int size : {16, 20, 7, 1}) {
        const QImage picture = Render("level.gvl", {"--size", std::to_string(size)});
        ASSERT_EQ(picture.size(), QSize(size, size));
        // Pixel p spans [p * 32, (p + 1) * 32) and cell c [c * size, (c + 1) * size).
        auto overlap = [&](int p, int c) {
            return std::max(0, std::min((p + 1) * 32, (c + 1) * size) - std::max(p * 32, c * size));
        };
        std::string wrong;
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i) {
                std::vector<std::pair<QRgb, std::int64_t>> parts;
                for (int y = 0; y < 32; ++y)
                    for (int x = 0; x < 32; ++x)
                        if (const std::int64_t w = std::int64_t(overlap(i, x)) * overlap(j, y))
                            parts.emplace_back(cells.pixel(x, y), w);
                if (wrong.empty() && picture.pixel(i, j) != Mean(parts))
                    wrong = "pixel (" + std::to_string(i) + ", " + std::to_string(j) + ")";
            }
        EXPECT_EQ(wrong, "") << "--size " << size;
    }
}

TEST_F(TesselcRenderScaled, MarkedCellsShowAtEverySize) {
    // unfinished.gvl's two invalid cells, far from each other.
    const RunResult report = Run({"validate", "--log", "-", "faulty.gvl"});
    ASSERT_NE(report.out.find("Invalid map data at location 4, 4"), std::string::npos)
        << report.out;
    ASSERT_NE(report.out.find("Invalid map data at location 9, 9"), std::string::npos);
    const std::pair<int, int> invalid[] = {{4, 4}, {9, 9}};
    for (const int size : {300, 64, 40, 32, 16, 8, 3}) {
        const QImage plain = Render("faulty.gvl", {"--size", std::to_string(size)});
        const QImage marked =
            Render("faulty.gvl", {"--size", std::to_string(size), "--mark-errors"});
        ASSERT_EQ(marked.size(), QSize(size, size));
        // Pixel p shows the cell under its centre; cell c covers the
        // pixels from c * size / 32 to (c + 1) * size / 32.
        auto cellAt = [&](int p) { return (2 * p + 1) * 32 / (2 * size); };
        auto near = [&](int p, int c) {
            return p >= c * size / 32 - 1 && p <= (c + 1) * size / 32;
        };
        for (const auto& [x, y] : invalid) {
            // At least one pixel of the cell, or the one at its centre, is red.
            bool red = marked.pixel((2 * x + 1) * size / 64, (2 * y + 1) * size / 64) == kMark;
            for (int j = 0; j < size; ++j)
                for (int i = 0; i < size; ++i)
                    red = red || (cellAt(i) == x && cellAt(j) == y && marked.pixel(i, j) == kMark);
            EXPECT_TRUE(red) << "--size " << size << ": " << x << ", " << y;
        }
        // Nothing away from them changed.
        std::string changed;
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i) {
                bool nearInvalid = false;
                for (const auto& [x, y] : invalid)
                    nearInvalid = nearInvalid || (near(i, x) && near(j, y));
                if (!nearInvalid && changed.empty() && marked.pixel(i, j) != plain.pixel(i, j))
                    changed = std::to_string(i) + ", " + std::to_string(j);
            }
        EXPECT_EQ(changed, "") << "--size " << size;
    }
}

TEST_F(TesselcRenderScaled, ZoomSizeAndScaleExcludeEachOther) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--zoom", "2", "--size", "10"},
          {"--size", "10", "--scale", "0.5"},
          {"--zoom", "1", "--scale", "1"},
          {"--scale", "0"},
          {"--scale", "5"},
          {"--scale", "1.5"},
          {"--scale", "-0.5"},
          {"--scale", "1/512"},
          {"--scale", "1/0"},
          {"--scale", "half"},
          {"--size", "0"},
          {"--size", "16385"}}) {
        std::vector<std::string> arguments{"render", "level.gvl", "-o", "a.png"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const RunResult r = Run(arguments);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(options);
        EXPECT_NE(r.err.find("Try 'tesselc render --help' for more information."),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(folder / "a.png"));
    }
    EXPECT_NE(Run({"render", "level.gvl", "-o", "a.png", "--zoom", "2", "--size", "10"})
                  .err.find("--zoom excludes --size"),
              std::string::npos);
    // A scale that makes the picture too large is refused like a zoom.
    LevelData wide;
    wide.AllocateLayers(2048, 1);
    wide.width = 2048;
    wide.height = 1;
    WriteLevel("wide.gvl", wide);
    const RunResult r = Run({"render", "wide.gvl", "-o", "a.png", "--scale", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tesselc: wide.gvl: the picture would be 32768 x 16 pixels; at most 16384 "
                     "on a side are drawn\n");
}

// A 16384 x 16384 level is drawn at 1024 pixels a side in little more
// memory than at 16: its 1 GiB picture at one pixel a cell does not fit
// under the same limit.
TEST_F(TesselcRenderScaled, TheLargestLevelRendersInBoundedMemory) {
#ifdef TESSEL_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#endif
    constexpr rlim_t kMiB = 1024 * 1024;
    constexpr int kSide = 16384;
    {
        // Written a column at a time: the level never sits in this process.
        std::ofstream out(folder.File("huge.gvl"), std::ios::binary);
        const char header[] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        out.write(header, sizeof header);
        const std::int32_t sides[] = {kSide, kSide};
        out.write(reinterpret_cast<const char*>(sides), sizeof sides);
        std::string column(2 * kSide, '\0');
        for (int x = 0; x < kSide; ++x) {
            for (int y = 0; y < kSide; ++y)
                column[std::size_t(2 * y)] = char((x / 512 + y / 512) % 4);
            out.write(column.data(), std::streamsize(column.size()));
        }
        out.write(std::string(48, '\0').data(), 48);
        ASSERT_TRUE(out.good());
    }
    // The least limit under which the level renders as a 16-pixel picture
    // (its cells, the reader's threads, Qt), found to 8 MiB; the 1024-pixel
    // picture must need no more than 64 MiB beyond it.
    RunOptions options;
    rlim_t fails = 512 * kMiB;
    rlim_t works = 4096 * kMiB;
    options.addressSpace = works;
    ASSERT_EQ(Run({"render", "huge.gvl", "-o", "small.png", "--size", "16"}, options).status, 0);
    while (works - fails > 8 * kMiB) {
        options.addressSpace = (fails + works) / 2;
        const bool drawn =
            Run({"render", "huge.gvl", "-o", "small.png", "--size", "16"}, options).status == 0;
        (drawn ? works : fails) = options.addressSpace;
    }
    options.addressSpace = works + 64 * kMiB;

    RunResult r = Run({"render", "huge.gvl", "-o", "huge.png", "--size", "1024"}, options);
    EXPECT_EQ(r.signal, 0);
    ASSERT_EQ(r.status, 0) << r.err;
    const QImage picture = PictureFile(folder / "huge.png");
    ASSERT_EQ(picture.size(), QSize(1024, 1024));
    // 512-cell squares of tiles 0 to 3: pixel squares of 32.
    EXPECT_NE(picture.pixel(10, 10), picture.pixel(40, 10));
    EXPECT_EQ(picture.pixel(10, 10), picture.pixel(70, 70));

    r = Run({"render", "huge.gvl", "-o", "huge.png", "--scale", "1/256"}, options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(PictureFile(folder / "huge.png").size(), QSize(1024, 1024));
    r = Run({"render", "huge.gvl", "-o", "cells.png", "--scale", "1/16"}, options);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tesselc: huge.gvl: out of memory for the picture\n");
    EXPECT_FALSE(fs::exists(folder / "cells.png"));
}

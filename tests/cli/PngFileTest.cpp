// The PNG writer of the picture module, read back by Qt's reader: pictures
// of one band and of several (whose deflate streams are joined), rows
// wider than the stride's pixels, every colour value; and bands deflated
// apart, as render's averaged pictures are.
#include "render/picture/PngFile.h"

#include <gtest/gtest.h>

#include <QImage>

#include <zlib.h>

#include <cstdint>
#include <random>
#include <thread>
#include <vector>

namespace {

std::uint32_t Get32(const std::string& bytes, std::size_t at) {
    auto byte = [&](std::size_t i) { return std::uint32_t(std::uint8_t(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// "" when every chunk's CRC holds and the IDAT chunks inflate, Adler-32
// checked, to exactly the filtered rows' bytes; else what is wrong.
std::string StreamProblem(const std::string& png, int width, int height) {
    std::string deflated;
    for (std::size_t at = 8; at < png.size();) {
        const std::uint32_t size = Get32(png, at);
        if (at + 12 + size > png.size())
            return "a chunk runs past the end";
        const auto* typeAndData = reinterpret_cast<const Bytef*>(png.data() + at + 4);
        if (crc32(0, typeAndData, size + 4) != Get32(png, at + 8 + size))
            return "a chunk's CRC is wrong";
        if (png.compare(at + 4, 4, "IDAT") == 0)
            deflated.append(png, at + 8, size);
        at += 12 + size;
    }
    const std::size_t expected = std::size_t(height) * (1 + 3 * std::size_t(width));
    std::string rows(expected + 1, '\0');
    uLongf got = uLongf(rows.size());
    if (uncompress(reinterpret_cast<Bytef*>(rows.data()), &got,
                   reinterpret_cast<const Bytef*>(deflated.data()), uLong(deflated.size())) != Z_OK)
        return "the zlib stream does not inflate";
    return got == expected ? "" : "the rows inflate to " + std::to_string(got) + " bytes";
}

struct Case {
    int width;
    int height;
    int padding; // pixels past each row's end
};

TEST(PngFile, QtReadsBackEveryPixel) {
    const Case cases[] = {{1, 1, 0},    {3, 2, 5},    {17, 127, 0},  {5, 128, 3},
                          {64, 129, 0}, {1, 1031, 1}, {300, 700, 7}, {1024, 1024, 0}};
    std::mt19937 random(24);
    for (const Case& c : cases) {
        const std::ptrdiff_t stride = c.width + c.padding;
        std::vector<std::uint32_t> pixels(std::size_t(stride) * std::size_t(c.height));
        // Noise in some rows, runs in others, so that both the literal and
        // the matching paths of the encoder are taken.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < stride; ++x)
                pixels[std::size_t(y * stride + x)] =
                    y % 3 == 0 ? 0xff000000u | (x / 7 * 0x10305u + std::uint32_t(y))
                               : 0xff000000u | std::uint32_t(random() & 0xffffffu);
        for (const PngFile::Effort effort : {PngFile::Effort::Fast, PngFile::Effort::Small}) {
            const std::optional<std::string> png =
                PngFile::Encode(pixels.data(), c.width, c.height, stride, effort);
            ASSERT_TRUE(png) << c.width << " x " << c.height;
            EXPECT_EQ(StreamProblem(*png, c.width, c.height), "") << c.width << " x " << c.height;
            QImage image;
            ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png->data()),
                                           int(png->size()), "PNG"))
                << c.width << " x " << c.height;
            ASSERT_EQ(image.size(), QSize(c.width, c.height));
            EXPECT_FALSE(image.hasAlphaChannel());
            image = image.convertToFormat(QImage::Format_RGB32);
            int wrong = 0;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    wrong += image.pixel(x, y) != pixels[std::size_t(y * stride + x)];
            EXPECT_EQ(wrong, 0) << c.width << " x " << c.height;
        }
    }
}

// Bands deflated apart, in any order and on threads of their own, make one
// file every reader decodes: here deflated last band first.
TEST(PngFile, BandsDeflatedApartMakeOnePicture) {
    const struct {
        int width;
        int height;
        std::vector<int> bounds;
    } cases[] = {
        {5, 1, {0, 1}},
        {7, 4, {0, 1, 2, 3, 4}},
        {300, 200, {0, 13, 100, 101, 200}},
        {1024, 1024, {0, 128, 256, 384, 512, 640, 768, 896, 1024}},
    };
    std::mt19937 random(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::vector<std::uint32_t> pixels(std::size_t(c.width) * std::size_t(c.height));
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xff000000u |
                        (i % 5 == 0 ? std::uint32_t(random() & 0xffffffu) : std::uint32_t(i / 9));
        PngFile::Bands bands(pixels.data(), c.width, c.height, c.width, c.bounds);
        ASSERT_TRUE(bands.Open());
        std::vector<std::thread> threads;
        for (std::size_t t = c.bounds.size() - 1; t-- > 0;)
            threads.emplace_back([&bands, t] { bands.Deflate(t); });
        for (std::thread& thread : threads)
            thread.join();
        const std::optional<std::string> png = bands.Finish();
        ASSERT_TRUE(png);
        EXPECT_EQ(StreamProblem(*png, c.width, c.height), "");
        QImage image;
        ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png->data()),
                                       int(png->size()), "PNG"));
        image = image.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.size(), QSize(c.width, c.height));
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                wrong += image.pixel(x, y) !=
                         pixels[std::size_t(y) * std::size_t(c.width) + std::size_t(x)];
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PngFile, NoPixelsNoFile) {
    const std::uint32_t pixel = 0xff123456u;
    EXPECT_FALSE(PngFile::Encode(&pixel, 0, 1, 1));
    EXPECT_FALSE(PngFile::Encode(&pixel, 1, 0, 1));
}

} // namespace

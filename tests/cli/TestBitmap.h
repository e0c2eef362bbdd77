#pragma once

// Windows bitmaps with the 40-byte header for the tests of render's tile
// strips, their pixels at random.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace TestBitmap {

inline void Put16(std::string& out, unsigned value) {
    out += char(value & 0xff);
    out += char(value >> 8 & 0xff);
}
inline void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

// A bitmap of these properties; the same seed gives the same picture,
// whichever way its rows are stored.
struct Bitmap {
    int width = 32;
    int height = 16;
    int bits = 24;
    // Colours declared for 4 and 8 bits; 0 for all of them.
    int colours = 0;
    // Bytes left between the palette and the pixels.
    int gap = 0;
    bool topDown = false;
    std::uint32_t compression = 0;
    // Pixel indices up to this one for 4 and 8 bits.
    int highestIndex = -1;
    unsigned seed = 1;

    std::string Bytes() const {
        std::mt19937 random(seed);
        const int paletteSize = bits <= 8 ? (colours != 0 ? colours : 1 << bits) : 0;
        const std::size_t stride = (std::size_t(width) * std::size_t(bits) + 31) / 32 * 4;
        const std::uint32_t pixelsAt = 54 + 4 * std::uint32_t(paletteSize) + std::uint32_t(gap);
        std::string bmp = "BM";
        Put32(bmp, pixelsAt + std::uint32_t(stride) * std::uint32_t(height));
        Put32(bmp, 0);
        Put32(bmp, pixelsAt);
        Put32(bmp, 40);
        Put32(bmp, std::uint32_t(width));
        Put32(bmp, std::uint32_t(topDown ? -height : height));
        Put16(bmp, 1);
        Put16(bmp, unsigned(bits));
        Put32(bmp, compression);
        Put32(bmp, std::uint32_t(stride) * std::uint32_t(height));
        Put32(bmp, 2835);
        Put32(bmp, 2835);
        Put32(bmp, std::uint32_t(colours));
        Put32(bmp, 0);
        for (int i = 0; i < paletteSize; ++i)
            Put32(bmp, random() & 0xffffffu);
        bmp += std::string(std::size_t(gap), '\x5a');
        const int top = highestIndex >= 0 ? highestIndex : paletteSize - 1;
        // The picture's rows from the top, stored bottom-up unless topDown.
        std::vector<std::string> rows;
        for (int row = 0; row < height; ++row) {
            std::string line(stride, '\0');
            for (int x = 0; x < width; ++x) {
                if (bits >= 24) {
                    for (int c = 0; c < bits / 8; ++c)
                        line[std::size_t(bits / 8 * x + c)] = char(random() & 0xff);
                } else {
                    // Pixels from the byte's high bits down.
                    const unsigned index = unsigned(random() % unsigned(top + 1));
                    const int bit = x * bits;
                    line[std::size_t(bit / 8)] |= char(index << (8 - bits - bit % 8));
                }
            }
            rows.push_back(line);
        }
        for (int row = 0; row < height; ++row)
            bmp += rows[std::size_t(topDown ? row : height - 1 - row)];
        return bmp;
    }
};

} // namespace TestBitmap

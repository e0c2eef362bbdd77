/*
 * Averages the colours of a tile strip's 16 x 16 tiles straight from a bitmap's bytes. OfFile
 * reads a regular file whole and hands it to OfBytes, which has LayoutOf check the header before
 * it touches a pixel. The sums are then taken row by row through PixelOf, which relies on those
 * checks and tests only the palette index. Whatever does not fit gives nothing rather than a
 * partial result.
 */
#include "StripColours.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StripColours {
namespace {

constexpr int kTileSize = 16;
constexpr int kMaxTiles = 256;
constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;
// Larger bitmaps are left to the image reader, which has bounds of its own
// on what it decodes; a tile strip is far smaller.
constexpr std::int64_t kMostPixels = std::int64_t(1) << 22;
constexpr std::size_t kMostBytes = std::size_t(16) << 20;

// Little-endian and without a bounds check: the caller must know that the bytes at this offset
// exist.
std::uint32_t Get16(std::span<const unsigned char> bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8;
}
std::uint32_t Get32(std::span<const unsigned char> bytes, std::size_t at) {
    return Get16(bytes, at) | Get16(bytes, at + 2) << 16;
}

std::uint32_t Rgb(unsigned r, unsigned g, unsigned b) {
    return 0xff000000u | r << 16 | g << 8 | b;
}

// The bitmap's layout, once its header has been found sound.
struct Layout {
    int width = 0;
    int height = 0;
    int bits = 0;
    std::size_t pixelsAt = 0;
    std::size_t stride = 0;
    // Its colours for 4 and 8 bits, as many as it declares.
    std::vector<std::uint32_t> palette;
};

// Once this returns a layout, every stored row lies wholly inside bytes, so the pixel loop needs
// no bounds checks of its own.
std::optional<Layout> LayoutOf(std::span<const unsigned char> bytes) {
    // The size test has to come first: it covers the fixed offsets read here and below, all under
    // 54.
    if (bytes.size() < kFileHeader + kInfoHeader || bytes[0] != 'B' || bytes[1] != 'M' ||
        Get32(bytes, 14) != kInfoHeader || Get16(bytes, 26) != 1 || Get32(bytes, 30) != 0)
        return std::nullopt;
    Layout layout;
    layout.bits = int(Get16(bytes, 28));
    const auto width = std::int32_t(Get32(bytes, 18));
    const auto height = std::int32_t(Get32(bytes, 22));
    // Top-down bitmaps (a negative height) are left to the image reader.
    if (width < kTileSize || height < kTileSize ||
        std::int64_t(width) * std::int64_t(height) > kMostPixels)
        return std::nullopt;
    if (layout.bits != 4 && layout.bits != 8 && layout.bits != 24)
        return std::nullopt;
    layout.width = width;
    layout.height = height;
    layout.pixelsAt = Get32(bytes, 10);
    // Rows are padded to whole 4-byte units: 17 pixels of 24 bits are 408 bits, so 13 units or 52
    // bytes.
    layout.stride = (std::size_t(width) * std::size_t(layout.bits) + 31) / 32 * 4;
    std::size_t colours = 0;
    if (layout.bits <= 8) {
        const std::size_t most = std::size_t(1) << layout.bits;
        colours = Get32(bytes, 46);
        // A count of zero stands for the full palette, 16 or 256 colours.
        if (colours == 0)
            colours = most;
        if (colours > most)
            return std::nullopt;
    }
    const std::size_t paletteEnd = kFileHeader + kInfoHeader + 4 * colours;
    // Dividing what is left by the stride avoids a product that could overflow; the test before it
    // keeps the subtraction from wrapping.
    if (layout.pixelsAt < paletteEnd || layout.pixelsAt > bytes.size() ||
        (bytes.size() - layout.pixelsAt) / layout.stride < std::size_t(height))
        return std::nullopt;
    for (std::size_t i = 0; i < colours; ++i) {
        const std::size_t at = kFileHeader + kInfoHeader + 4 * i;
        // Entries are stored blue, green, red; the fourth byte is ignored.
        layout.palette.push_back(Rgb(bytes[at + 2], bytes[at + 1], bytes[at]));
    }
    return layout;
}

// Pixel x of a stored row, or nothing for an index beyond the palette.
std::optional<std::uint32_t> PixelOf(const Layout& layout, const unsigned char* row, int x) {
    if (layout.bits == 24)
        return Rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    // At 4 bits the left pixel is the high half: byte 0x3A gives 3, then 10.
    const unsigned index =
        layout.bits == 8 ? row[x] : (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0fu);
    if (index >= layout.palette.size())
        return std::nullopt;
    return layout.palette[index];
}

} // namespace

std::optional<Averages> OfBytes(std::span<const unsigned char> bytes) {
    const std::optional<Layout> layout = LayoutOf(bytes);
    if (!layout)
        return std::nullopt;
    // At least 1, as LayoutOf refuses narrower strips; a width of 40 gives 2 tiles and its last 8
    // columns are not read.
    const int count = std::min(layout->width / kTileSize, kMaxTiles);
    std::vector<std::array<std::uint32_t, 3>> sums(std::size_t(count), {0, 0, 0});
    // The picture's top row is the last one stored.
    for (int y = 0; y < kTileSize; ++y) {
        // With a height of 20, y runs from stored row 19 down to row 4.
        const unsigned char* row =
            bytes.data() + layout->pixelsAt + std::size_t(layout->height - 1 - y) * layout->stride;
        for (int x = 0; x < count * kTileSize; ++x) {
            const std::optional<std::uint32_t> pixel = PixelOf(*layout, row, x);
            if (!pixel)
                return std::nullopt;
            std::array<std::uint32_t, 3>& sum = sums[std::size_t(x / kTileSize)];
            sum[0] += *pixel >> 16 & 0xffu;
            sum[1] += *pixel >> 8 & 0xffu;
            sum[2] += *pixel & 0xffu;
        }
    }
    constexpr std::uint32_t kPixels = kTileSize * kTileSize;
    Averages averages;
    averages.reserve(sums.size());
    for (const std::array<std::uint32_t, 3>& sum : sums) {
        // Adding half the divisor rounds to nearest: a sum of 383 gives 1, 384 gives 2. The
        // largest sum, 65280, gives 255, so no channel spills into the next.
        auto mean = [&](int c) { return (sum[std::size_t(c)] + kPixels / 2) / kPixels; };
        averages.push_back(Rgb(mean(0), mean(1), mean(2)));
    }
    return averages;
}

std::optional<Averages> OfFile(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait; this way fstat gets to
    // turn it down.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<Averages> averages;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        std::uint64_t(info.st_size) <= kMostBytes) {
        std::vector<unsigned char> bytes(std::size_t(info.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            // A read may return less than asked, hence the loop; an error or early end leaves got
            // short and the result empty.
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        // A file that changed size while read is left to the image reader.
        if (got == bytes.size())
            averages = OfBytes(bytes);
    }
    ::close(fd);
    return averages;
}

} // namespace StripColours

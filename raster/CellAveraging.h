#pragma once

#include "level/CellBitmap.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct LevelData;

// The pixels of a picture smaller than its map, on one axis at least: each
// pixel the average colour of the cells it covers, weighted by the part of
// each it covers, a cell being its element's colour where it has one, else
// its tile's. The picture is painted in bands of rows, on up to 8 threads
// for a large level, each band reading the level once, column by column;
// nothing but the picture's own pixels is written.
class CellAveraging {
public:
    // A cell's colour (0xffRRGGBB) by its bytes: a tile's at 0..255, an
    // element's at 256 + its byte.
    using Colours = std::array<std::uint32_t, 512>;

    // width x height pixels, each row stride pixels after the one above.
    struct Picture {
        std::uint32_t* bits = nullptr;
        std::ptrdiff_t stride = 0;
        int width = 0;
        int height = 0;
    };
    // Pixels of the picture, inside it.
    struct Region {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    };

    // The cells averaged, column by column: cell (x, y) of a layer at
    // x * height + y.
    struct Cells {
        const std::uint8_t* background = nullptr;
        const std::uint8_t* foreground = nullptr;
        int width = 0;
        int height = 0;

        static Cells Of(const LevelData& level);
        const std::uint8_t* Background(int x) const {
            return background + std::size_t(x) * std::size_t(height);
        }
        const std::uint8_t* Foreground(int x) const {
            return foreground + std::size_t(x) * std::size_t(height);
        }
    };

    // The columns of cells read so far, for a picture painted while they
    // are read in.
    class ColumnsReady {
    public:
        virtual ~ColumnsReady() = default;
        // Waits until the first count columns are in and returns how many
        // are; fewer than count when the read was given up, and the
        // painting then stops, leaving the rest of the picture unpainted.
        virtual int WaitFor(int count) = 0;
    };

    // The bands of rows Paint paints the region in, one a thread: band t
    // holds the region's rows bounds[t] .. bounds[t + 1] - 1.
    static std::vector<int> RowBands(const Cells& level, int pictureWidth, int pictureHeight,
                                     const Region& region);

    // Called on a band's thread once it has painted the band's rows first
    // .. end - 1 (counted from the region's top).
    using BandPainted = std::function<void(std::size_t band, int first, int end)>;

    // withElements false: the foreground is not looked at. The level has
    // cells and region is not empty. The bands are painted side by side,
    // each following the columns as they come in when ready is given.
    static void Paint(const Cells& level, const Colours& colours, bool withElements,
                      const Picture& picture, const Region& region, const BandPainted& painted = {},
                      ColumnsReady* ready = nullptr);

    // Sets the pixel at the centre of each marked cell to red.
    static void Mark(const LevelData& level, const CellBitmap& marks, const Picture& picture,
                     const Region& region);

    static constexpr std::uint32_t kMarkPixel = 0xffff0000u;
};

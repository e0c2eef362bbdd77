#include "raster/CellAveraging.h"

#include "raster/PictureAxis.h"

#include "level/LevelData.h"

#include <algorithm>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// A cell's share of a pixel along one axis: cell index, and its overlap in
// units of 1 / cells pixel.
struct Tap {
    int cell;
    int pixel; // counted from the first pixel painted
    std::uint32_t weight;
};

std::vector<Tap> TapsOf(const PictureAxis& axis, int firstPixel, int endPixel) {
    std::vector<Tap> taps;
    for (int p = firstPixel; p < endPixel; ++p) {
        const std::int64_t from = p * axis.cells;
        const std::int64_t to = from + axis.cells;
        for (std::int64_t c = from / axis.pixels; c * axis.pixels < to; ++c) {
            const std::int64_t overlap =
                std::min(to, (c + 1) * axis.pixels) - std::max(from, c * axis.pixels);
            taps.push_back({int(c), p - firstPixel, std::uint32_t(overlap)});
        }
    }
    return taps;
}

struct Rgb {
    std::uint32_t r, g, b;
};

Rgb Split(std::uint32_t pixel) {
    return {(pixel >> 16) & 0xffu, (pixel >> 8) & 0xffu, pixel & 0xffu};
}

// The rounded mean of a packed sum of total weights, by a multiplication:
// a division per channel costs more than the adding that made the sum. The
// sum is at most 255 x total, and total below 2^13, so that with m =
// ceil(2^43 / total) the product stays below 2^52 and its error below 1.
class Divisor {
public:
    explicit Divisor(std::uint64_t divisor)
        : total(divisor), magic(((std::uint64_t(1) << kShift) + divisor - 1) / divisor) {}
    std::uint32_t Mean(std::uint64_t sum) const {
        return std::uint32_t((sum + total / 2) * magic >> kShift);
    }

private:
    static constexpr int kShift = 43;
    std::uint64_t total;
    std::uint64_t magic;
};

// What the averaging of one picture shares between its threads.
struct Averaging {
    CellAveraging::Cells cells;
    CellAveraging::ColumnsReady* ready; // null when every column is in
    const std::vector<Rgb>& colours;
    const std::vector<Tap>& rows;
    const std::vector<Tap>& columns;
    std::uint64_t whole; // the weight of one pixel
    bool withElements;
    int left;
    int top;
    int height;
    std::uint32_t* bits;
    std::ptrdiff_t stride;
    // The weights' common factors: every row weight is a multiple of
    // rowUnit and every column weight of columnUnit.
    std::uint32_t rowUnit;
    std::uint32_t columnUnit;

    // A pixel's sums fit three 21-bit fields of one 64-bit word when its
    // weights, divided by their units, add up to less than 2^21 / 255.
    bool Packs() const { return whole / rowUnit / columnUnit < (std::uint64_t(1) << 21) / 255; }

    std::size_t Colour(const std::uint8_t* tiles, const std::uint8_t* items, int y) const {
        const int element = items[y];
        return std::size_t(element != 0 && withElements ? 256 + element : tiles[y]);
    }

    void Store(int pixel, int j, std::uint64_t r, std::uint64_t g, std::uint64_t b,
               std::uint64_t total) const {
        auto mean = [&](std::uint64_t sum) { return std::uint32_t((sum + total / 2) / total); };
        bits[(top + j) * stride + left + pixel] =
            0xff000000u | mean(r) << 16 | mean(g) << 8 | mean(b);
    }

    // Whether column x is in, waiting for it while it is read; false when
    // the read was given up. known: the columns known to be in.
    bool Ready(int x, int& known) const {
        if (x < known)
            return true;
        known = ready->WaitFor(x + 1);
        return x < known;
    }

    // What one thread works in, made before the threads start so that
    // they allocate nothing.
    struct Scratch {
        std::vector<std::uint64_t> sums;
    };
    // The colours in 21-bit fields and the row weights over their unit,
    // for PackedColumns.
    std::vector<std::uint64_t> packed;
    std::vector<std::uint32_t> rowWeights;
    // For each row pixel, its first cell and the tap after its last; a
    // pixel's taps are cells one after the other.
    std::vector<int> rowFirstCells;
    std::vector<std::size_t> rowEnds;
    // The cells of every row pixel where each covers that many whole cells
    // after the last of the pixel above, each of weight 1; else 0.
    int evenCells = 0;

    void Prepare() {
        rowFirstCells.assign(std::size_t(height), 0);
        rowEnds.assign(std::size_t(height), 0);
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const std::size_t pixel = std::size_t(rows[k].pixel);
            if (k == 0 || rows[k - 1].pixel != rows[k].pixel)
                rowFirstCells[pixel] = rows[k].cell;
            rowEnds[pixel] = k + 1;
        }
        if (!Packs())
            return;
        packed.resize(colours.size());
        for (std::size_t i = 0; i < colours.size(); ++i)
            packed[i] = colours[i].r | std::uint64_t(colours[i].g) << 21 |
                        std::uint64_t(colours[i].b) << 42;
        rowWeights.resize(rows.size());
        for (std::size_t k = 0; k < rows.size(); ++k)
            rowWeights[k] = rows[k].weight / rowUnit;
        evenCells = EvenCells();
    }

    int EvenCells() const {
        if (height < 1 || rows.size() % std::size_t(height) != 0)
            return 0;
        const std::size_t each = rows.size() / std::size_t(height);
        for (std::size_t k = 0; k < rows.size(); ++k)
            if (rowWeights[k] != 1 || rows[k].pixel != int(k / each) ||
                rows[k].cell != rows[0].cell + int(k))
                return 0;
        return int(each);
    }

    Scratch MakeScratch() const {
        Scratch scratch;
        scratch.sums.resize(std::size_t(height) * (Packs() ? 1 : 3));
        return scratch;
    }

    // The picture columns whose taps run from first to end - 1.
    // False when the read was given up before they were all painted.
    bool Columns(std::size_t first, std::size_t end, Scratch* scratch) const {
        return Packs() ? PackedColumns(first, end, scratch->sums)
                       : WideColumns(first, end, scratch->sums);
    }

    // Picture columns first .. end - 1, each the sum of the cell columns it
    // covers: add(tiles, items, weight) adds one cell column into sums, which
    // starts at zero for each picture column, and write(pixel) stores it.
    // False when the read gave up before a cell column was there.
    template <typename Add, typename Write>
    bool EachPictureColumn(std::size_t first, std::size_t end, std::vector<std::uint64_t>& sums,
                           Add add, Write write) const {
        int known = ready != nullptr ? 0 : cells.width;
        for (std::size_t c = first; c < end;) {
            const int pixel = columns[c].pixel;
            std::fill(sums.begin(), sums.end(), 0);
            for (; c < end && columns[c].pixel == pixel; ++c) {
                if (!Ready(columns[c].cell, known))
                    return false;
                add(cells.Background(columns[c].cell), cells.Foreground(columns[c].cell),
                    columns[c].weight);
            }
            write(pixel);
        }
        return true;
    }

    // A picture column at a time, a cell column at a time: the cells of a
    // pixel lie one after the other down the column, their sum kept in a
    // register while they are added.
    bool PackedColumns(std::size_t first, std::size_t end, std::vector<std::uint64_t>& sums) const {
        constexpr std::uint64_t kField = (std::uint64_t(1) << 21) - 1;
        const std::uint64_t total = whole / rowUnit / columnUnit;
        const Divisor divisor(total);
        const std::uint64_t* colour = packed.data();
        const std::uint32_t* weights = rowWeights.data();
        return EachPictureColumn(
            first, end, sums,
            [&](const std::uint8_t* tiles, const std::uint8_t* items, std::uint64_t weight) {
                const std::uint64_t across = weight / columnUnit;
                if (withElements)
                    AddColumnOf<true>(tiles, items, across, colour, weights, sums.data());
                else
                    AddColumnOf<false>(tiles, items, across, colour, weights, sums.data());
            },
            [&](int pixel) {
                for (int j = 0; j < height; ++j) {
                    const std::uint64_t sum = sums[std::size_t(j)];
                    bits[(top + j) * stride + left + pixel] =
                        0xff000000u | divisor.Mean(sum & kField) << 16 |
                        divisor.Mean(sum >> 21 & kField) << 8 | divisor.Mean(sum >> 42 & kField);
                }
            });
    }

    // AddColumn, or AddEvenColumn where every row pixel covers the same
    // whole cells, as many as a common picture of a power-of-two level has.
    template <bool kElements>
    void AddColumnOf(const std::uint8_t* tiles, const std::uint8_t* items, std::uint64_t across,
                     const std::uint64_t* colour, const std::uint32_t* weights,
                     std::uint64_t* sums) const {
        const int first = rowFirstCells.empty() ? 0 : rowFirstCells[0];
        switch (evenCells) {
        case 2:
            return AddEvenColumn<kElements, 2>(tiles + first, items + first, across, colour, sums);
        case 4:
            return AddEvenColumn<kElements, 4>(tiles + first, items + first, across, colour, sums);
        case 8:
            return AddEvenColumn<kElements, 8>(tiles + first, items + first, across, colour, sums);
        case 16:
            return AddEvenColumn<kElements, 16>(tiles + first, items + first, across, colour, sums);
        default:
            return AddColumn<kElements>(tiles, items, across, colour, weights, sums);
        }
    }

    // Each row pixel's kCells cells, one after the other, each of weight 1.
    template <bool kElements, int kCells>
    void AddEvenColumn(const std::uint8_t* tile, const std::uint8_t* item, std::uint64_t across,
                       const std::uint64_t* __restrict colour,
                       std::uint64_t* __restrict sums) const {
        const int pixels = height;
        for (int j = 0; j < pixels; ++j, tile += kCells, item += kCells) {
            std::uint64_t sum = 0;
            for (int t = 0; t < kCells; ++t) {
                const unsigned element = item[t];
                sum += colour[kElements && element != 0 ? 256 + element : tile[t]];
            }
            sums[j] += sum * across;
        }
    }

    // Adds one cell column's colours, weighted, to each row pixel's sum.
    // Both bytes of a cell are read, so that choosing between them needs
    // no branch.
    template <bool kElements>
    void AddColumn(const std::uint8_t* tiles, const std::uint8_t* items, std::uint64_t across,
                   const std::uint64_t* __restrict colour, const std::uint32_t* __restrict weights,
                   std::uint64_t* __restrict sums) const {
        const int* firstCells = rowFirstCells.data();
        const std::size_t* ends = rowEnds.data();
        const int pixels = height;
        std::size_t k = 0;
        for (int j = 0; j < pixels; ++j) {
            std::uint64_t sum = 0;
            const std::uint8_t* tile = tiles + firstCells[j];
            const std::uint8_t* item = items + firstCells[j];
            for (const std::size_t last = ends[j]; k < last; ++k, ++tile, ++item) {
                const unsigned element = *item;
                const unsigned index = kElements && element != 0 ? 256 + element : *tile;
                sum += colour[index] * weights[k];
            }
            sums[j] += sum * across;
        }
    }

    // A cell column's colours are summed for each row pixel in registers,
    // each at most 255 x the pixel's height in units, so 32 bits hold them,
    // then weighted across.
    bool WideColumns(std::size_t first, std::size_t end, std::vector<std::uint64_t>& sums) const {
        const std::size_t* ends = rowEnds.data();
        return EachPictureColumn(
            first, end, sums,
            [&](const std::uint8_t* tiles, const std::uint8_t* items, std::uint64_t across) {
                std::size_t k = 0;
                for (int j = 0; j < height; ++j) {
                    std::uint32_t r = 0, g = 0, b = 0;
                    for (const std::size_t last = ends[j]; k < last; ++k) {
                        const Rgb& colour = colours[Colour(tiles, items, rows[k].cell)];
                        r += colour.r * rows[k].weight;
                        g += colour.g * rows[k].weight;
                        b += colour.b * rows[k].weight;
                    }
                    std::uint64_t* sum = sums.data() + std::size_t(j) * 3;
                    sum[0] += r * across;
                    sum[1] += g * across;
                    sum[2] += b * across;
                }
            },
            [&](int pixel) {
                for (int j = 0; j < height; ++j) {
                    const std::uint64_t* sum = sums.data() + std::size_t(j) * 3;
                    Store(pixel, j, sum[0], sum[1], sum[2], whole);
                }
            });
    }
};

// The greatest common factor of the taps' weights.
std::uint32_t UnitOf(const std::vector<Tap>& taps) {
    std::uint32_t unit = 0;
    for (const Tap& tap : taps)
        unit = std::gcd(unit, tap.weight);
    return std::max<std::uint32_t>(unit, 1);
}

// Threads for averaging that many cells: one per 2 Mi cells, at most one
// per core and 8.
unsigned ThreadsFor(std::size_t cells) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return unsigned(std::clamp<std::size_t>(cells >> 21, 1, std::min(cores, 8u)));
}

// The taps of rows first .. end - 1 (counted from the region's top), their
// pixels counted from first.
std::vector<Tap> BandOf(const std::vector<Tap>& rows, int first, int end) {
    std::vector<Tap> band;
    for (const Tap& tap : rows)
        if (tap.pixel >= first && tap.pixel < end)
            band.push_back({tap.cell, tap.pixel - first, tap.weight});
    return band;
}

} // namespace

CellAveraging::Cells CellAveraging::Cells::Of(const LevelData& level) {
    return {level.background.data(), level.foreground.data(), level.width, level.height};
}

std::vector<int> CellAveraging::RowBands(const Cells& level, int pictureWidth, int pictureHeight,
                                         const Region& region) {
    const std::uint64_t cellsAcross =
        std::uint64_t(level.width) * std::uint64_t(region.width) / std::uint64_t(pictureWidth);
    const std::uint64_t cellsDown =
        std::uint64_t(level.height) * std::uint64_t(region.height) / std::uint64_t(pictureHeight);
    const unsigned threads = std::min<unsigned>(ThreadsFor(std::size_t(cellsAcross * cellsDown)),
                                                unsigned(std::max(region.height, 1)));
    std::vector<int> bounds;
    for (unsigned t = 0; t <= threads; ++t)
        bounds.push_back(int(std::int64_t(region.height) * t / threads));
    return bounds;
}

void CellAveraging::Paint(const Cells& level, const Colours& cellColours, bool withElements,
                          const Picture& picture, const Region& region, const BandPainted& painted,
                          ColumnsReady* ready) {
    const PictureAxis across{level.width, picture.width};
    const PictureAxis down{level.height, picture.height};
    std::vector<Rgb> colours(cellColours.size());
    std::transform(cellColours.begin(), cellColours.end(), colours.begin(), Split);
    const std::vector<Tap> rows = TapsOf(down, region.top, region.top + region.height);
    const std::vector<Tap> columns = TapsOf(across, region.left, region.left + region.width);
    // Bands of whole picture rows, one a thread, each averaged a column at
    // a time: a thread writes its own pixels, and a column's pixels of its
    // band lie on few enough pages to stay in the address cache.
    const std::vector<int> bounds = RowBands(level, picture.width, picture.height, region);
    const std::size_t bandCount = bounds.size() - 1;
    std::vector<std::vector<Tap>> bandRows;
    for (std::size_t t = 0; t < bandCount; ++t)
        bandRows.push_back(BandOf(rows, bounds[t], bounds[t + 1]));
    const std::uint32_t rowUnit = UnitOf(rows);
    const std::uint32_t columnUnit = UnitOf(columns);
    std::vector<Averaging> bands;
    std::vector<Averaging::Scratch> scratch;
    bands.reserve(bandCount);
    for (std::size_t t = 0; t < bandCount; ++t) {
        bands.push_back(Averaging{level,
                                  ready,
                                  colours,
                                  bandRows[t],
                                  columns,
                                  std::uint64_t(across.cells) * std::uint64_t(down.cells),
                                  withElements,
                                  region.left,
                                  region.top + bounds[t],
                                  bounds[t + 1] - bounds[t],
                                  picture.bits,
                                  picture.stride,
                                  rowUnit,
                                  columnUnit,
                                  {},
                                  {},
                                  {},
                                  {}});
        bands.back().Prepare();
        scratch.push_back(bands.back().MakeScratch());
    }
    auto paint = [&](std::size_t t) {
        if (bands[t].Columns(0, columns.size(), &scratch[t]) && painted)
            painted(t, bounds[t], bounds[t + 1]);
    };
    std::vector<std::thread> workers;
    try {
        for (std::size_t t = 1; t < bandCount; ++t)
            workers.emplace_back(paint, t);
    } catch (const std::system_error&) {
        // Without more threads this one does the rest.
        for (std::size_t t = workers.size() + 1; t < bandCount; ++t)
            paint(t);
    }
    paint(0);
    for (std::thread& worker : workers)
        worker.join();
}

void CellAveraging::Mark(const LevelData& level, const CellBitmap& marks, const Picture& picture,
                         const Region& region) {
    const PictureAxis across{level.width, picture.width};
    const PictureAxis down{level.height, picture.height};
    const std::vector<std::uint64_t>& words = marks.words();
    const std::size_t height = std::size_t(marks.height());
    for (std::size_t w = 0; w < words.size(); ++w)
        for (std::uint64_t bits = words[w]; bits != 0; bits &= bits - 1) {
            const std::size_t bit = w * 64 + std::size_t(__builtin_ctzll(bits));
            const int x = marks.firstColumn() + int(bit / height);
            const int y = int(bit % height);
            if (x >= level.width || y >= level.height)
                continue;
            const int px = across.PixelAtCentre(x);
            const int py = down.PixelAtCentre(y);
            if (px >= region.left && px < region.left + region.width && py >= region.top &&
                py < region.top + region.height)
                picture.bits[py * picture.stride + px] = kMarkPixel;
        }
}

#include "raster/MapOverview.h"

#include "raster/MapPicture.h"

#include "level/LevelData.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr quint32 kWhitePixel = 0xffffffffu;
constexpr quint32 kMarkPixel = 0xffff0000u;

quint32* Line(QImage& image, int y) {
    return reinterpret_cast<quint32*>(image.scanLine(y));
}

// Where cells and pixels meet along one axis of cells map cells drawn into
// pixels picture pixels: cell c spans [c * pixels, (c + 1) * pixels) and
// pixel p spans [p * cells, (p + 1) * cells) in units of 1 / cells pixel.
struct Axis {
    std::int64_t cells;
    std::int64_t pixels;

    // The cell under the centre of pixel p.
    int CellAtCentre(std::int64_t p) const {
        return int(std::clamp<std::int64_t>((2 * p + 1) * cells / (2 * pixels), 0, cells - 1));
    }
    // The pixel under the centre of cell c.
    int PixelAtCentre(std::int64_t c) const { return int((2 * c + 1) * pixels / (2 * cells)); }
    // The zoom 1 picture's pixel (16 a cell) under the centre of pixel p.
    int UnitAtCentre(std::int64_t p) const {
        return int(std::clamp<std::int64_t>((2 * p + 1) * cells * TileRow::kTileSize / (2 * pixels),
                                            0, cells * TileRow::kTileSize - 1));
    }
    // The first pixel touching cell c, and the one after the last touching
    // cell c - 1.
    int FirstPixel(std::int64_t c) const { return int(c * pixels / cells); }
    int EndPixel(std::int64_t c) const { return int((c * pixels + cells - 1) / cells); }
};

// A cell's share of a pixel along one axis: cell index, and its overlap in
// units of 1 / cells pixel.
struct Tap {
    int cell;
    int pixel; // counted from the first pixel painted
    std::uint32_t weight;
};

std::vector<Tap> TapsOf(const Axis& axis, int firstPixel, int endPixel) {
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

// The level of detail of the tiles for pixels of that many pixels a cell:
// log2 of the power of two at or above it, at most 16 (level 4).
int DetailFor(std::int64_t cellsAcross, std::int64_t pixelsAcross) {
    int level = 0;
    while (level < TileColours::kLevels - 1 &&
           (std::int64_t(1) << level) * cellsAcross < pixelsAcross)
        ++level;
    return level;
}

struct Rgb {
    std::uint32_t r, g, b;
};

Rgb Split(quint32 pixel) {
    return {(pixel >> 16) & 0xffu, (pixel >> 8) & 0xffu, pixel & 0xffu};
}

} // namespace

MapOverview::MapOverview(const TileRow& backgroundTiles, const TileRow& elementTiles)
    : backgroundRow(backgroundTiles), elementRow(elementTiles), background(backgroundTiles),
      elements(elementTiles) {}

int MapOverview::ZoomOf(const QSize& levelSize, const QSize& imageSize) {
    for (int zoom = 1; zoom <= 4; ++zoom) {
        const std::int64_t cell = std::int64_t(TileRow::kTileSize) * zoom;
        if (levelSize.width() * cell == imageSize.width() &&
            levelSize.height() * cell == imageSize.height())
            return zoom;
    }
    return 0;
}

QRect MapOverview::PixelsOf(const QRect& cells, const QSize& levelSize, const QSize& imageSize) {
    const QRect inMap = cells & QRect(QPoint(0, 0), levelSize);
    if (inMap.isEmpty() || imageSize.isEmpty())
        return {};
    const Axis across{levelSize.width(), imageSize.width()};
    const Axis down{levelSize.height(), imageSize.height()};
    const int left = across.FirstPixel(inMap.left());
    const int top = down.FirstPixel(inMap.top());
    return QRect(QPoint(left, top), QPoint(across.EndPixel(inMap.right() + 1) - 1,
                                           down.EndPixel(inMap.bottom() + 1) - 1));
}

QPoint MapOverview::CellAt(const QPoint& pixel, const QSize& levelSize, const QSize& imageSize) {
    if (levelSize.isEmpty() || imageSize.isEmpty())
        return {0, 0};
    const Axis across{levelSize.width(), imageSize.width()};
    const Axis down{levelSize.height(), imageSize.height()};
    return {across.CellAtCentre(std::max(pixel.x(), 0)), down.CellAtCentre(std::max(pixel.y(), 0))};
}

void MapOverview::Draw(const LevelData& level, QImage& image, const Options& options) const {
    if (!image.isNull() && (!level.isOpen || (level.width > 0 && level.height > 0)))
        Paint(level, image.rect(), image, options);
}

void MapOverview::Redraw(const LevelData& level, const QRect& cells, QImage& image,
                         const Options& options) const {
    const QRect pixels = PixelsOf(cells, QSize(level.width, level.height), image.size());
    if (!pixels.isEmpty())
        Paint(level, pixels & image.rect(), image, options);
}

void MapOverview::Paint(const LevelData& level, const QRect& pixels, QImage& image,
                        const Options& options) const {
    const QSize levelSize(level.width, level.height);
    if (!level.isOpen) {
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            std::fill_n(Line(image, y) + pixels.left(), pixels.width(), kWhitePixel);
        return;
    }
    if (const int zoom = ZoomOf(levelSize, image.size()); zoom != 0)
        PaintZoom(level, zoom, pixels, image, options);
    else if (image.width() >= level.width && image.height() >= level.height)
        PaintSampled(level, pixels, image, options);
    else {
        PaintAveraged(level, pixels, image);
        if (options.marks != nullptr && !options.marks->empty())
            MarkAveraged(level, *options.marks, pixels, image);
    }
}

void MapOverview::PaintZoom(const LevelData& level, int zoom, const QRect& pixels, QImage& image,
                            const Options& options) const {
    const MapPicture::Request request{.level = &level,
                                      .zoom = zoom,
                                      .showGrid = options.showGrid,
                                      .background = backgroundRow,
                                      .elements = elementRow,
                                      .marks = options.marks};
    MapPicture::PaintInto(request, image, pixels, backgroundCache, elementCache);
}

void MapOverview::PaintSampled(const LevelData& level, const QRect& pixels, QImage& image,
                               const Options& options) const {
    const Axis across{level.width, image.width()};
    const Axis down{level.height, image.height()};
    const int detail =
        std::min(DetailFor(across.cells, across.pixels), DetailFor(down.cells, down.pixels));
    const int side = 1 << detail;
    const int shift = 4 - detail; // zoom 1 pixels a side per tile pixel, as a shift
    // The cell and the tile pixel of each column painted.
    std::vector<int> columnCell(std::size_t(pixels.width()));
    std::vector<int> columnTexel(std::size_t(pixels.width()));
    for (int i = 0; i < pixels.width(); ++i) {
        const int unit = across.UnitAtCentre(pixels.left() + i);
        columnCell[std::size_t(i)] = unit / TileRow::kTileSize;
        columnTexel[std::size_t(i)] = (unit % TileRow::kTileSize) >> shift;
    }
    const CellBitmap* marks =
        options.marks != nullptr && !options.marks->empty() ? options.marks : nullptr;
    for (int j = pixels.top(); j <= pixels.bottom(); ++j) {
        const int unit = down.UnitAtCentre(j);
        const int y = unit / TileRow::kTileSize;
        const int texelRow = ((unit % TileRow::kTileSize) >> shift) * side;
        const bool rowEdge = j == 0 || j == image.height() - 1 || down.CellAtCentre(j - 1) != y ||
                             down.CellAtCentre(j + 1) != y;
        quint32* out = Line(image, j) + pixels.left();
        for (int i = 0; i < pixels.width(); ++i) {
            const int x = columnCell[std::size_t(i)];
            const int texel = texelRow + columnTexel[std::size_t(i)];
            const int element = level.foreground[x][y];
            if (element != 0 && !elements.IsEmpty())
                out[i] = elements.Tile(element, detail)[texel];
            else if (!background.IsEmpty())
                out[i] = background.Tile(level.background[x][y], detail)[texel];
            else
                out[i] = kWhitePixel;
            if (marks == nullptr || !marks->Contains(x, y))
                continue;
            const int p = pixels.left() + i;
            if (rowEdge || p == 0 || p == image.width() - 1 || across.CellAtCentre(p - 1) != x ||
                across.CellAtCentre(p + 1) != x)
                out[i] = kMarkPixel;
        }
    }
}

namespace {

// What the averaging of one picture shares between its threads.
struct Averaging {
    const LevelData& level;
    const std::vector<Rgb>& colours;
    const std::vector<Tap>& rows;
    const std::vector<Tap>& columns;
    std::uint64_t whole; // the weight of one pixel
    bool withElements;
    int left;
    int top;
    int height;
    quint32* bits;
    qsizetype stride;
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
        auto mean = [&](std::uint64_t sum) { return quint32((sum + total / 2) / total); };
        bits[(top + j) * stride + left + pixel] =
            0xff000000u | mean(r) << 16 | mean(g) << 8 | mean(b);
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
        const std::size_t cells = rows.size() / std::size_t(height);
        for (std::size_t k = 0; k < rows.size(); ++k)
            if (rowWeights[k] != 1 || rows[k].pixel != int(k / cells) ||
                rows[k].cell != rows[0].cell + int(k))
                return 0;
        return int(cells);
    }

    Scratch MakeScratch() const {
        Scratch scratch;
        scratch.sums.resize(std::size_t(height) * (Packs() ? 1 : 3));
        return scratch;
    }

    // The picture columns whose taps run from first to end - 1.
    void Columns(std::size_t first, std::size_t end, Scratch* scratch) const {
        if (Packs())
            PackedColumns(first, end, scratch->sums);
        else
            WideColumns(first, end, scratch->sums);
    }

    // A picture column at a time, a cell column at a time: the cells of a
    // pixel lie one after the other down the column, their sum kept in a
    // register while they are added.
    void PackedColumns(std::size_t first, std::size_t end, std::vector<std::uint64_t>& sums) const {
        constexpr std::uint64_t kField = (std::uint64_t(1) << 21) - 1;
        const std::uint64_t total = whole / rowUnit / columnUnit;
        const std::uint64_t* colour = packed.data();
        const std::uint32_t* weights = rowWeights.data();
        for (std::size_t c = first; c < end;) {
            const int pixel = columns[c].pixel;
            std::fill(sums.begin(), sums.end(), 0);
            for (; c < end && columns[c].pixel == pixel; ++c) {
                const std::uint8_t* tiles = level.background[columns[c].cell];
                const std::uint8_t* items = level.foreground[columns[c].cell];
                const std::uint64_t across = columns[c].weight / columnUnit;
                if (withElements)
                    AddColumnOf<true>(tiles, items, across, colour, weights, sums.data());
                else
                    AddColumnOf<false>(tiles, items, across, colour, weights, sums.data());
            }
            for (int j = 0; j < height; ++j) {
                const std::uint64_t sum = sums[std::size_t(j)];
                Store(pixel, j, sum & kField, sum >> 21 & kField, sum >> 42 & kField, total);
            }
        }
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
    void WideColumns(std::size_t first, std::size_t end, std::vector<std::uint64_t>& sums) const {
        const std::size_t* ends = rowEnds.data();
        for (std::size_t c = first; c < end;) {
            const int pixel = columns[c].pixel;
            std::fill(sums.begin(), sums.end(), 0);
            for (; c < end && columns[c].pixel == pixel; ++c) {
                const std::uint8_t* tiles = level.background[columns[c].cell];
                const std::uint8_t* items = level.foreground[columns[c].cell];
                const std::uint64_t across = columns[c].weight;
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
            }
            for (int j = 0; j < height; ++j) {
                const std::uint64_t* sum = sums.data() + std::size_t(j) * 3;
                Store(pixel, j, sum[0], sum[1], sum[2], whole);
            }
        }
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

} // namespace

void MapOverview::PaintAveraged(const LevelData& level, const QRect& pixels, QImage& image) const {
    const Axis across{level.width, image.width()};
    const Axis down{level.height, image.height()};
    // Each cell's colour by its bytes: tiles at 0..255, elements at 256 + e.
    std::vector<Rgb> colours(512, Split(kWhitePixel));
    for (int i = 0; i < 256; ++i) {
        if (!background.IsEmpty())
            colours[std::size_t(i)] = Split(background.Average(i));
        if (!elements.IsEmpty())
            colours[std::size_t(256 + i)] = Split(elements.Average(i));
    }
    const std::vector<Tap> rows = TapsOf(down, pixels.top(), pixels.bottom() + 1);
    const std::vector<Tap> columns = TapsOf(across, pixels.left(), pixels.right() + 1);
    Averaging averaging{level,
                        colours,
                        rows,
                        columns,
                        std::uint64_t(across.cells) * std::uint64_t(down.cells),
                        !elements.IsEmpty(),
                        pixels.left(),
                        pixels.top(),
                        pixels.height(),
                        reinterpret_cast<quint32*>(image.bits()),
                        image.bytesPerLine() / qsizetype(sizeof(quint32)),
                        UnitOf(rows),
                        UnitOf(columns),
                        {},
                        {},
                        {},
                        {}};
    // Bands of whole picture columns, one a thread; each thread writes its
    // own pixels.
    const unsigned threads = ThreadsFor(columns.size() * rows.size());
    std::vector<std::size_t> bounds{0};
    for (unsigned t = 1; t < threads; ++t) {
        std::size_t at = columns.size() * t / threads;
        while (at < columns.size() && at > 0 && columns[at].pixel == columns[at - 1].pixel)
            ++at;
        bounds.push_back(std::max(at, bounds.back()));
    }
    bounds.push_back(columns.size());
    averaging.Prepare();
    std::vector<Averaging::Scratch> scratch;
    for (std::size_t t = 0; t + 1 < bounds.size(); ++t)
        scratch.push_back(averaging.MakeScratch());
    std::vector<std::thread> workers;
    try {
        for (std::size_t t = 1; t + 1 < bounds.size(); ++t)
            workers.emplace_back(&Averaging::Columns, &averaging, bounds[t], bounds[t + 1],
                                 &scratch[t]);
    } catch (const std::system_error&) {
        // Without more threads this one does the rest.
        averaging.Columns(bounds[workers.size() + 1], columns.size(), &scratch[0]);
    }
    averaging.Columns(bounds[0], bounds[1], &scratch[0]);
    for (std::thread& worker : workers)
        worker.join();
}

void MapOverview::MarkAveraged(const LevelData& level, const CellBitmap& marks, const QRect& pixels,
                               QImage& image) const {
    const Axis across{level.width, image.width()};
    const Axis down{level.height, image.height()};
    const std::vector<std::uint64_t>& words = marks.words();
    const std::size_t height = std::size_t(marks.height());
    for (std::size_t w = 0; w < words.size(); ++w)
        for (std::uint64_t bits = words[w]; bits != 0; bits &= bits - 1) {
            const std::size_t bit = w * 64 + std::size_t(__builtin_ctzll(bits));
            const int x = marks.firstColumn() + int(bit / height);
            const int y = int(bit % height);
            if (x >= level.width || y >= level.height)
                continue;
            const QPoint p(across.PixelAtCentre(x), down.PixelAtCentre(y));
            if (pixels.contains(p))
                Line(image, p.y())[p.x()] = kMarkPixel;
        }
}

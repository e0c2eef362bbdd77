#include "raster/MapRaster.h"

#include "raster/CellOverlay.h"
#include "raster/ParallelBands.h"

#include "level/LevelData.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace MapRaster {

namespace {

constexpr quint32 kWhitePixel = 0xffffffffu;
constexpr quint32 kBlackPixel = 0xff000000u;
constexpr quint32 kMarkPixel = 0xffff0000u;

// A band of at least this many pixels, and no bands for a clip of fewer
// than kBandedPixels: a paint of a few pixels is over before a thread
// wakes. At most kMaxBands bands, fine enough that the caller has the
// rest done while the helpers wake, and kHelpers pool threads.
constexpr qint64 kBandPixels = 64 * 1024;
constexpr qint64 kBandedPixels = 8 * kBandPixels;
constexpr int kMaxBands = 32;
constexpr int kHelpers = 3;

void Copy(quint32* destination, const quint32* source, int count) {
    std::memcpy(destination, source, std::size_t(count) * sizeof(quint32));
}

// What one cell shows: its tile and element (null for none).
struct CellTiles {
    const quint32* tile;
    const quint32* element;
};

// The sizes of one paint's cells and elements.
struct Geometry {
    int cellWidth;
    int elementWidth;
    int elementLeft; // cellWidth - elementWidth
};

// Where one pixel line of a row of cells lies in the scaled tiles: the
// tiles' line, and the elements' line or negative where elements do not
// reach.
struct LineOffsets {
    qsizetype tile;
    qsizetype element;
};

// One pixel line of one cell whose left edge is at x, only the pixels from
// from to to (from <= to).
void PaintCellPart(quint32* destination, int x, int from, int to, const CellTiles& cell,
                   const LineOffsets& line, bool grid, const Geometry& size) {
    const int cw = size.cellWidth;
    const quint32* element = line.element >= 0 ? cell.element : nullptr;
    const int tileTo = element != nullptr ? std::min(to, x + size.elementLeft) : to;
    if (cell.tile != nullptr && from < tileTo)
        Copy(destination + from, cell.tile + line.tile + (from - x), tileTo - from);
    if (element != nullptr) {
        const int elementFrom = std::max(from, x + size.elementLeft);
        if (elementFrom < to)
            Copy(destination + elementFrom,
                 element + line.element + (elementFrom - x - size.elementLeft), to - elementFrom);
    }
    if (grid && x + cw - 1 >= from && x + cw - 1 < to)
        destination[x + cw - 1] = kBlackPixel;
}

// The same for count whole cells side by side from x. With the sizes known
// at compile time (kCellWidth and kElementWidth above 0) every copy is a
// fixed-length move.
template <int kCellWidth, int kElementWidth>
void PaintWholeCells(quint32* destination, int x, int count, const CellTiles* cells,
                     const LineOffsets& line, bool grid, const Geometry& size) {
    const int cw = kCellWidth > 0 ? kCellWidth : size.cellWidth;
    const int fgW = kElementWidth > 0 ? kElementWidth : size.elementWidth;
    const int fgLeft = cw - fgW;
    quint32* out = destination + x;
    for (int i = 0; i < count; ++i, out += cw) {
        const CellTiles& cell = cells[i];
        if (line.element >= 0 && cell.element != nullptr) {
            if (cell.tile != nullptr)
                Copy(out, cell.tile + line.tile, fgLeft);
            Copy(out + fgLeft, cell.element + line.element, fgW);
        } else if (cell.tile != nullptr) {
            Copy(out, cell.tile + line.tile, cw);
        }
        if (grid)
            out[cw - 1] = kBlackPixel;
    }
}

using WholeCellsPainter = void (*)(quint32*, int, int, const CellTiles*, const LineOffsets&, bool,
                                   const Geometry&);

// Fixed sizes for the four zooms' cells and elements, else the general form.
WholeCellsPainter WholeCellsPainterFor(const Geometry& size) {
    switch (size.cellWidth * 100 + size.elementWidth) {
    case 16 * 100 + 16:
        return PaintWholeCells<16, 16>;
    case 32 * 100 + 16:
        return PaintWholeCells<32, 16>;
    case 48 * 100 + 16:
        return PaintWholeCells<48, 16>;
    case 64 * 100 + 21:
        return PaintWholeCells<64, 21>;
    default:
        return PaintWholeCells<0, 0>;
    }
}

Geometry GeometryOf(int cellWidth) {
    const int elementWidth = ElementExtent(cellWidth);
    return {cellWidth, elementWidth, cellWidth - elementWidth};
}

// The client line y of the target.
quint32* TargetLine(const Target& target, int y) {
    return target.bits + (qsizetype(target.origin.y()) + y) * target.stride + target.origin.x();
}

// Fills the pixels from x = left to right - 1 on the lines from top to bottom - 1.
void FillLines(const Target& target, int left, int right, int top, int bottom, quint32 pixel) {
    for (int y = top; y < bottom; ++y)
        std::fill(TargetLine(target, y) + left, TargetLine(target, y) + right, pixel);
}

// Where the cells of one paint lie in the client area and which of them
// reach into the clip. Cell indices run from the first visible column and
// row; integer division rounds toward zero and no dividend is negative.
struct CellLayout {
    // The map cell shown at the client's top-left corner.
    int firstColumn;
    int firstRow;
    // Client position of that cell's top-left corner, -(cell size - 1) to 0.
    int originX;
    int originY;
    // Client x and y just past the map, within the clip.
    int mapRight;
    int mapBottom;
    // The cells a paint visits that reach into the clip: columns
    // columnBegin to columnEnd - 1, rows rowBegin to rowEnd - 1.
    int columnBegin;
    int columnEnd;
    int rowBegin;
    int rowEnd;

    int VisibleColumns() const { return std::max(columnEnd - columnBegin, 0); }
};

CellLayout LayOutCells(const Scene& scene, const QSize& clientSize, const QRect& clip) {
    const LevelData& level = *scene.level;
    const int cellWidth = scene.cellWidth;
    const int cellHeight = scene.cellHeight;
    CellLayout layout;
    layout.firstColumn = scene.scrollX / cellWidth;
    layout.firstRow = scene.scrollY / cellHeight;
    layout.originX = layout.firstColumn * cellWidth - scene.scrollX;
    layout.originY = layout.firstRow * cellHeight - scene.scrollY;
    // A paint visits two more cells than fit, cut at the map's edge.
    const int visitedColumns =
        std::min(clientSize.width() / cellWidth + 2, std::max(level.width - layout.firstColumn, 0));
    const int visitedRows =
        std::min(clientSize.height() / cellHeight + 2, std::max(level.height - layout.firstRow, 0));
    const std::int64_t mapRight = std::int64_t(level.width) * cellWidth - scene.scrollX;
    const std::int64_t mapBottom = std::int64_t(level.height) * cellHeight - scene.scrollY;
    layout.mapRight = int(std::clamp<std::int64_t>(mapRight, clip.left(), clip.right() + 1));
    layout.mapBottom = int(std::clamp<std::int64_t>(mapBottom, clip.top(), clip.bottom() + 1));
    // The origin is at most 0, so these divisions round down.
    layout.columnBegin = (clip.left() - layout.originX) / cellWidth;
    layout.columnEnd =
        std::min(visitedColumns, (layout.mapRight - 1 - layout.originX) / cellWidth + 1);
    layout.rowBegin = (clip.top() - layout.originY) / cellHeight;
    layout.rowEnd = std::min(visitedRows, (layout.mapBottom - 1 - layout.originY) / cellHeight + 1);
    return layout;
}

// What every cell row of one paint shares.
struct RowPainter {
    const Target& target;
    const CellLayout& layout;
    Geometry size;
    int cellHeight;
    // The first pixel line of an element inside its cell.
    int elementTop;
    bool showGrid;
    int clipLeft;
    int clipTop;
    // Client x of the first visible column.
    int firstX;
    // The visible columns painted whole: the ones the clip cuts at its left
    // and right edges are painted in part. Cells narrower than an element
    // (no zoom makes them) all go the careful way.
    int wholeBegin;
    int wholeEnd;
    WholeCellsPainter paintWholeCells;
    const ScaledTiles& background;
    const ScaledTiles& elements;

    RowPainter(const Scene& scene, const Target& paintTarget, const CellLayout& cellLayout,
               const QRect& clip)
        : target(paintTarget), layout(cellLayout), size(GeometryOf(scene.cellWidth)),
          cellHeight(scene.cellHeight),
          elementTop(scene.cellHeight - ElementExtent(scene.cellHeight)), showGrid(scene.showGrid),
          clipLeft(clip.left()), clipTop(clip.top()),
          firstX(layout.originX + layout.columnBegin * size.cellWidth),
          paintWholeCells(WholeCellsPainterFor(size)), background(scene.background),
          elements(scene.elements) {
        const int visible = layout.VisibleColumns();
        wholeBegin = size.elementLeft < 0 ? visible : firstX < clipLeft ? 1 : 0;
        const bool lastCut = layout.originX + layout.columnEnd * size.cellWidth > layout.mapRight;
        wholeEnd = std::max(wholeBegin, lastCut ? visible - 1 : visible);
    }

    // The pixel lines of cell row `row` inside the clip; cells holds the
    // tiles of its visible columns. A line that shows the same lines of the same tiles as the one
    // above (an enlargement repeats each line) is a copy of it: every cell of the row covers its
    // part of [clipLeft, mapRight), as long as there are tiles to cover it with.
    void PaintRow(int row, const std::vector<CellTiles>& cells) const {
        const int cellTop = layout.originY + row * cellHeight;
        const int lineEnd = std::min(cellTop + cellHeight, layout.mapBottom);
        const bool repeatsCopied = !background.IsEmpty();
        const quint32* above = nullptr;
        LineOffsets aboveLine{-1, -1};
        for (int y = std::max(cellTop, clipTop); y < lineEnd; ++y) {
            quint32* destination = TargetLine(target, y);
            const int cellLine = y - cellTop;
            if (showGrid && cellLine == cellHeight - 1) {
                std::fill(destination + clipLeft, destination + layout.mapRight, kBlackPixel);
                continue;
            }
            const LineOffsets line = OffsetsOf(cellLine);
            if (above != nullptr && line.tile == aboveLine.tile &&
                line.element == aboveLine.element)
                Copy(destination + clipLeft, above + clipLeft, layout.mapRight - clipLeft);
            else
                PaintLine(destination, line, cells);
            if (repeatsCopied) {
                above = destination;
                aboveLine = line;
            }
        }
    }

    // Where cell line cellLine lies in the scaled tiles. A strip without
    // tiles leaves its cells' pointers null, so its offsets are never used.
    LineOffsets OffsetsOf(int cellLine) const {
        const int elementLine = cellLine - elementTop;
        return {background.IsEmpty() ? 0 : background.LineOffset(cellLine),
                elementLine < 0      ? -1
                : elements.IsEmpty() ? 0
                                     : elements.LineOffset(elementLine)};
    }

    void PaintLine(quint32* destination, const LineOffsets& line,
                   const std::vector<CellTiles>& cells) const {
        const int visible = int(cells.size());
        for (int i = 0; i < wholeBegin; ++i)
            PaintCutCell(destination, i, line, cells);
        paintWholeCells(destination, firstX + wholeBegin * size.cellWidth, wholeEnd - wholeBegin,
                        cells.data() + wholeBegin, line, showGrid, size);
        for (int i = wholeEnd; i < visible; ++i)
            PaintCutCell(destination, i, line, cells);
    }

    void PaintCutCell(quint32* destination, int i, const LineOffsets& line,
                      const std::vector<CellTiles>& cells) const {
        const int x = firstX + i * size.cellWidth;
        PaintCellPart(destination, x, std::max(x, clipLeft),
                      std::min(x + size.cellWidth, layout.mapRight), cells[std::size_t(i)], line,
                      showGrid, size);
    }
};

// The level's cells a paint visits, both layers, row by row. The layers
// keep each column's cells together, so reading a row straight from them
// touches one cache line per column, and on a tall level every one of
// those lines lies a multiple of 4 KiB from the next, where the few slots
// of one cache set are all they may use; copied a column at a time, each
// line is read once per paint. The columns' runs are copied out whole
// first, a few instructions each, so that the reads of many columns wait
// on memory together instead of one column after the other; the
// transpose then works on cells already at hand.
struct VisibleCells {
    int columns = 0;
    std::vector<std::uint8_t> tiles;
    std::vector<std::uint8_t> elements;

    VisibleCells(const LevelData& level, const CellLayout& layout)
        : columns(layout.VisibleColumns()) {
        const int rows = std::max(layout.rowEnd - layout.rowBegin, 0);
        const std::size_t count = std::size_t(columns) * std::size_t(rows);
        tiles.resize(count);
        elements.resize(count);
        if (count == 0)
            return;
        const int firstRow = layout.firstRow + layout.rowBegin;
        const int firstColumn = layout.firstColumn + layout.columnBegin;
        // Both layers' runs, column after column: background then foreground.
        std::vector<std::uint8_t> runs(2 * count);
        for (int i = 0; i < columns; ++i) {
            std::uint8_t* run = runs.data() + 2 * std::size_t(i) * std::size_t(rows);
            std::memcpy(run, level.background[firstColumn + i] + firstRow, std::size_t(rows));
            std::memcpy(run + rows, level.foreground[firstColumn + i] + firstRow,
                        std::size_t(rows));
        }
        for (int i = 0; i < columns; ++i) {
            const std::uint8_t* run = runs.data() + 2 * std::size_t(i) * std::size_t(rows);
            Transpose(run, rows, tiles.data() + i);
            Transpose(run + rows, rows, elements.data() + i);
        }
    }

    // Cell rows row of the visible ones from the first visited.
    const std::uint8_t* TileRow(int row) const { return tiles.data() + std::size_t(row) * columns; }
    const std::uint8_t* ElementRow(int row) const {
        return elements.data() + std::size_t(row) * columns;
    }

private:
    void Transpose(const std::uint8_t* column, int rows, std::uint8_t* out) const {
        for (int r = 0; r < rows; ++r, out += columns)
            *out = column[r];
    }
};

// The tiles of the visible columns of cell row `row`.
void GatherRowTiles(const Scene& scene, const CellLayout& layout, const VisibleCells& visible,
                    int row, std::vector<CellTiles>& cells) {
    const int mapRow = layout.firstRow + row;
    const QRect overlaid = scene.overlay != nullptr ? scene.overlay->Bounds() : QRect();
    const bool rowOverlaid = mapRow >= overlaid.top() && mapRow <= overlaid.bottom();
    const bool elementsShown = scene.showElements && !scene.elements.IsEmpty();
    const std::uint8_t* tiles = visible.TileRow(row - layout.rowBegin);
    const std::uint8_t* elements = visible.ElementRow(row - layout.rowBegin);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int mapColumn = layout.firstColumn + layout.columnBegin + int(i);
        std::uint8_t tile = tiles[i];
        std::uint8_t element = elements[i];
        if (rowOverlaid && mapColumn >= overlaid.left() && mapColumn <= overlaid.right())
            scene.overlay->Cell(mapColumn, mapRow, tile, element);
        cells[i] = {scene.background.IsEmpty() ? nullptr : scene.background.Tile(tile),
                    element == 0 || !elementsShown ? nullptr : scene.elements.Tile(element)};
    }
}

// The red outline of every marked visible cell: a frame along the cell's
// edges, over tile, element and grid.
void PaintMarks(const Scene& scene, const Target& target, const CellLayout& layout,
                const QRect& clip) {
    const CellBitmap& marks = *scene.marks;
    const int cw = scene.cellWidth;
    const int ch = scene.cellHeight;
    const int t = MarkThickness(cw);
    const int right = std::min(layout.mapRight, clip.right() + 1);
    const int bottom = std::min(layout.mapBottom, clip.bottom() + 1);
    // Each bar cut to the clip and the map; a bar wholly outside them (a
    // cell the paint visits past the clip's edge) draws nothing.
    auto fill = [&](int left, int top, int width, int height) {
        const int from = std::max(left, clip.left());
        const int to = std::min(left + width, right);
        const int first = std::max(top, clip.top());
        const int last = std::min(top + height, bottom);
        if (from < to && first < last)
            FillLines(target, from, to, first, last, kMarkPixel);
    };
    for (int column = layout.columnBegin; column < layout.columnEnd; ++column)
        for (int row = layout.rowBegin; row < layout.rowEnd; ++row) {
            if (!marks.Contains(layout.firstColumn + column, layout.firstRow + row))
                continue;
            const int x = layout.originX + column * cw;
            const int y = layout.originY + row * ch;
            fill(x, y, cw, t);
            fill(x, y + ch - t, cw, t);
            fill(x, y + t, t, ch - 2 * t);
            fill(x + cw - t, y + t, t, ch - 2 * t);
        }
}

// The dashed frame around scene.frame's cells: bars along its outer edges,
// each pixel black or white by its map coordinate along the bar.
void PaintFrame(const Scene& scene, const Target& target, const CellLayout& layout,
                const QRect& clip) {
    const int cw = scene.cellWidth;
    const int ch = scene.cellHeight;
    const int t = FrameThickness(cw);
    const int dash = FrameDash(cw);
    // The frame's outer edge in client pixels; 64-bit, the map may be far
    // larger than the client area.
    const std::int64_t left = std::int64_t(scene.frame.left()) * cw - scene.scrollX;
    const std::int64_t top = std::int64_t(scene.frame.top()) * ch - scene.scrollY;
    const std::int64_t right = std::int64_t(scene.frame.right() + 1) * cw - scene.scrollX;
    const std::int64_t bottom = std::int64_t(scene.frame.bottom() + 1) * ch - scene.scrollY;
    const int clipRight = std::min(layout.mapRight, clip.right() + 1);
    const int clipBottom = std::min(layout.mapBottom, clip.bottom() + 1);
    // One bar of client pixels [x0, x1) x [y0, y1), dashed along x or y.
    auto bar = [&](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                   bool alongX) {
        const int from = int(std::clamp<std::int64_t>(x0, clip.left(), clipRight));
        const int to = int(std::clamp<std::int64_t>(x1, clip.left(), clipRight));
        const int first = int(std::clamp<std::int64_t>(y0, clip.top(), clipBottom));
        const int last = int(std::clamp<std::int64_t>(y1, clip.top(), clipBottom));
        for (int y = first; y < last; ++y) {
            quint32* line = TargetLine(target, y);
            for (int x = from; x < to; ++x) {
                const std::int64_t along =
                    alongX ? std::int64_t(x) + scene.scrollX : std::int64_t(y) + scene.scrollY;
                line[x] = (along / dash) % 2 == 0 ? kBlackPixel : kWhitePixel;
            }
        }
    };
    bar(left, top, right, top + t, true);
    bar(left, bottom - t, right, bottom, true);
    bar(left, top + t, left + t, bottom - t, false);
    bar(right - t, top + t, right, bottom - t, false);
}

} // namespace

int FrameThickness(int cellWidth) {
    return std::max(cellWidth / 16, 1);
}

int FrameDash(int cellWidth) {
    return 4 * FrameThickness(cellWidth);
}

int MarkThickness(int cellWidth) {
    return std::max(cellWidth / 16, 1);
}

int ElementExtent(int cellExtent) {
    return std::max(cellExtent / 3, 16);
}

void Paint(const Scene& scene, const QSize& clientSize, const Target& target) {
    const QRect clip = target.clip & QRect(QPoint(0, 0), clientSize);
    if (clip.isEmpty())
        return;
    const int clipRight = clip.right() + 1;
    const int clipBottom = clip.bottom() + 1;
    if (!scene.level->isOpen) {
        FillLines(target, clip.left(), clipRight, clip.top(), clipBottom, kWhitePixel);
        return;
    }

    const CellLayout layout = LayOutCells(scene, clientSize, clip);
    if (clip.left() < layout.mapRight) {
        const RowPainter painter(scene, target, layout, clip);
        const VisibleCells visible(*scene.level, layout);
        std::vector<CellTiles> cells(static_cast<std::size_t>(layout.VisibleColumns()));
        for (int row = layout.rowBegin; row < layout.rowEnd; ++row) {
            GatherRowTiles(scene, layout, visible, row, cells);
            painter.PaintRow(row, cells);
        }
        if (scene.marks != nullptr && !scene.marks->empty())
            PaintMarks(scene, target, layout, clip);
        if (!scene.frame.isEmpty())
            PaintFrame(scene, target, layout, clip);
    }

    // Everything right of and below the map is white.
    FillLines(target, layout.mapRight, clipRight, clip.top(), layout.mapBottom, kWhitePixel);
    FillLines(target, clip.left(), clipRight, layout.mapBottom, clipBottom, kWhitePixel);
}

void PaintInBands(const Scene& scene, const QSize& clientSize, const Target& target,
                  int bandLines) {
    const QRect clip = target.clip & QRect(QPoint(0, 0), clientSize);
    const qint64 pixels = qint64(clip.width()) * clip.height();
    if (bandLines <= 0 && pixels >= kBandedPixels) {
        const qint64 bands = std::min<qint64>(pixels / kBandPixels, kMaxBands);
        bandLines = int((clip.height() + bands - 1) / bands);
    }
    if (bandLines <= 0 || bandLines >= clip.height()) {
        Paint(scene, clientSize, target);
        return;
    }
    const int bands = (clip.height() + bandLines - 1) / bandLines;
    ParallelBands::Run(bands, kHelpers, [&](int band) {
        Target part = target;
        const int top = clip.top() + band * bandLines;
        part.clip =
            QRect(clip.left(), top, clip.width(), std::min(bandLines, clip.bottom() + 1 - top));
        Paint(scene, clientSize, part);
    });
}

} // namespace MapRaster

#include "view/MapRaster.h"

#include "level/LevelData.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace MapRaster {

namespace {

constexpr quint32 kWhitePixel = 0xffffffffu;
constexpr quint32 kBlackPixel = 0xff000000u;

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

// Pixel line v of one cell whose left edge is at x, only the pixels from
// from to to (from <= to); elementLine is the element's line, or negative
// where the element does not reach.
void PaintCellPart(quint32* destination, int x, int from, int to, const CellTiles& cell, int v,
                   int elementLine, bool grid, const Geometry& size) {
    const int cw = size.cellWidth;
    const quint32* element = elementLine >= 0 ? cell.element : nullptr;
    const int tileTo = element != nullptr ? std::min(to, x + size.elementLeft) : to;
    if (cell.tile != nullptr && from < tileTo)
        Copy(destination + from, cell.tile + v * cw + (from - x), tileTo - from);
    if (element != nullptr) {
        const int elementFrom = std::max(from, x + size.elementLeft);
        if (elementFrom < to)
            Copy(destination + elementFrom,
                 element + elementLine * size.elementWidth + (elementFrom - x - size.elementLeft),
                 to - elementFrom);
    }
    if (grid && x + cw - 1 >= from && x + cw - 1 < to)
        destination[x + cw - 1] = kBlackPixel;
}

// The same for count whole cells side by side from x. With the sizes known
// at compile time (kCellWidth and kElementWidth above 0) every copy is a
// fixed-length move.
template <int kCellWidth, int kElementWidth>
void PaintWholeCells(quint32* destination, int x, int count, const CellTiles* cells, int v,
                     int elementLine, bool grid, const Geometry& size) {
    const int cw = kCellWidth > 0 ? kCellWidth : size.cellWidth;
    const int fgW = kElementWidth > 0 ? kElementWidth : size.elementWidth;
    const int fgLeft = cw - fgW;
    quint32* out = destination + x;
    for (int i = 0; i < count; ++i, out += cw) {
        const CellTiles& cell = cells[i];
        if (elementLine >= 0 && cell.element != nullptr) {
            if (cell.tile != nullptr)
                Copy(out, cell.tile + v * cw, fgLeft);
            Copy(out + fgLeft, cell.element + elementLine * fgW, fgW);
        } else if (cell.tile != nullptr) {
            Copy(out, cell.tile + v * cw, cw);
        }
        if (grid)
            out[cw - 1] = kBlackPixel;
    }
}

using WholeCellsPainter = void (*)(quint32*, int, int, const CellTiles*, int, int, bool,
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

} // namespace

int ElementExtent(int cellExtent) {
    return std::max(cellExtent / 3, 16);
}

void Paint(const Scene& scene, const QSize& clientSize, const Target& target) {
    const QRect clip = target.clip & QRect(QPoint(0, 0), clientSize);
    if (clip.isEmpty())
        return;
    const int left = clip.left();
    const int right = clip.right() + 1;
    const int top = clip.top();
    const int bottom = clip.bottom() + 1;
    const auto line = [&target](int y) {
        return target.bits + (qsizetype(target.origin.y()) + y) * target.stride + target.origin.x();
    };

    const LevelData& level = *scene.level;
    if (!level.isOpen) {
        for (int y = top; y < bottom; ++y)
            std::fill(line(y) + left, line(y) + right, kWhitePixel);
        return;
    }

    const int cw = scene.cellWidth;
    const int ch = scene.cellHeight;
    const int firstCol = scene.scrollX / cw;
    const int firstRow = scene.scrollY / ch;
    const int x0 = firstCol * cw - scene.scrollX;
    const int y0 = firstRow * ch - scene.scrollY;
    // The cells a paint visits: two more than fit, cut at the map's edge.
    const int nCols = std::min(clientSize.width() / cw + 2, std::max(level.width - firstCol, 0));
    const int nRows = std::min(clientSize.height() / ch + 2, std::max(level.height - firstRow, 0));
    const std::int64_t mapRight = std::int64_t(level.width) * cw - scene.scrollX;
    const std::int64_t mapBottom = std::int64_t(level.height) * ch - scene.scrollY;
    // The clip's part of the map; everything right of or below it is white.
    const int cellsRight = int(std::clamp<std::int64_t>(mapRight, left, right));
    const int cellsBottom = int(std::clamp<std::int64_t>(mapBottom, top, bottom));

    const int fgW = ElementExtent(cw);
    const int fgH = ElementExtent(ch);
    const Geometry size{cw, fgW, cw - fgW};
    const int fgTop = ch - fgH;
    const WholeCellsPainter paintWholeCells = WholeCellsPainterFor(size);

    // Only the cells that reach into the clip; x0 and y0 are at most 0, so
    // the divisions round down.
    const int colBegin = (left - x0) / cw;
    const int colEnd = std::min(nCols, (cellsRight - 1 - x0) / cw + 1);
    const int rowBegin = (top - y0) / ch;
    const int rowEnd = std::min(nRows, (cellsBottom - 1 - y0) / ch + 1);
    const int visibleCols = std::max(colEnd - colBegin, 0);
    // Cells cut by the clip's left and right edges are painted in part.
    // Cells narrower than an element (no zoom makes them) all go the
    // careful way.
    const int firstX = x0 + colBegin * cw;
    const int wholeBegin = size.elementLeft < 0 ? visibleCols : firstX < left ? 1 : 0;
    const int wholeEnd =
        std::max(wholeBegin, x0 + colEnd * cw > cellsRight ? visibleCols - 1 : visibleCols);

    std::vector<CellTiles> cells(static_cast<std::size_t>(visibleCols));
    for (int r = rowBegin; r < rowEnd && left < cellsRight; ++r) {
        const int cellTop = y0 + r * ch;
        for (int i = 0; i < visibleCols; ++i) {
            const int column = firstCol + colBegin + i;
            const int tile = level.background[column][firstRow + r];
            const int element = level.foreground[column][firstRow + r];
            cells[std::size_t(i)] = {
                scene.background.IsEmpty() ? nullptr : scene.background.Tile(tile),
                element == 0 || scene.elements.IsEmpty() ? nullptr : scene.elements.Tile(element)};
        }
        const int yEnd = std::min(cellTop + ch, cellsBottom);
        for (int y = std::max(cellTop, top); y < yEnd; ++y) {
            quint32* destination = line(y);
            const int v = y - cellTop;
            if (scene.showGrid && v == ch - 1) {
                std::fill(destination + left, destination + cellsRight, kBlackPixel);
                continue;
            }
            const int elementLine = v - fgTop;
            const auto paintPart = [&](int i) {
                const int x = firstX + i * cw;
                PaintCellPart(destination, x, std::max(x, left), std::min(x + cw, cellsRight),
                              cells[std::size_t(i)], v, elementLine, scene.showGrid, size);
            };
            for (int i = 0; i < wholeBegin; ++i)
                paintPart(i);
            paintWholeCells(destination, firstX + wholeBegin * cw, wholeEnd - wholeBegin,
                            cells.data() + wholeBegin, v, elementLine, scene.showGrid, size);
            for (int i = wholeEnd; i < visibleCols; ++i)
                paintPart(i);
        }
    }

    for (int y = top; y < cellsBottom; ++y)
        std::fill(line(y) + cellsRight, line(y) + right, kWhitePixel);
    for (int y = cellsBottom; y < bottom; ++y)
        std::fill(line(y) + left, line(y) + right, kWhitePixel);
}

} // namespace MapRaster

#pragma once

#include "level/CellBlock.h"

#include <QRect>

#include <cstdint>
#include <utility>
#include <vector>

// Cells drawn in place of the level's, without changing the level: a shape
// being dragged, a block floating over the map. The map's painting asks
// only about the visible cells inside Bounds.
class CellOverlay {
public:
    virtual ~CellOverlay() = default;
    // The map cells the overlay may show differently; cells outside the
    // level are never asked about.
    virtual QRect Bounds() const = 0;
    // Changes what map cell (x, y) of Bounds shows, or leaves it.
    virtual void Cell(int x, int y, std::uint8_t& tile, std::uint8_t& element) const = 0;
};

// A block's cells, both layers, with its top-left cell at topLeft.
class BlockOverlay : public CellOverlay {
public:
    BlockOverlay(const CellBlock& cells, QPoint topLeft) : block(cells), origin(topLeft) {}
    QRect Bounds() const override {
        return {origin.x(), origin.y(), block.Width(), block.Height()};
    }
    void Cell(int x, int y, std::uint8_t& tile, std::uint8_t& element) const override {
        tile = block.Tile(x - origin.x(), y - origin.y());
        element = block.Element(x - origin.x(), y - origin.y());
    }

private:
    const CellBlock& block;
    QPoint origin;
};

// One value in one layer over a shape: a whole rectangle, its outline, or
// a run of columns on each row (a line: each of its rows is one run).
class ShapeOverlay : public CellOverlay {
public:
    enum class Layer { Background, Foreground };

    static ShapeOverlay Filled(QRect rect, Layer layer, std::uint8_t value);
    static ShapeOverlay Outline(QRect rect, Layer layer, std::uint8_t value);
    // runs[i]: the first and last column of row top + i.
    static ShapeOverlay Runs(int top, std::vector<std::pair<int, int>> runs, Layer layer,
                             std::uint8_t value);

    QRect Bounds() const override { return bounds; }
    void Cell(int x, int y, std::uint8_t& tile, std::uint8_t& element) const override;

private:
    enum class Form { Filled, Outline, Runs };
    ShapeOverlay(Form shapeForm, QRect rect, Layer shapeLayer, std::uint8_t shapeValue)
        : form(shapeForm), bounds(rect), layer(shapeLayer), value(shapeValue) {}

    Form form;
    QRect bounds;
    Layer layer;
    std::uint8_t value;
    std::vector<std::pair<int, int>> rowRuns;
};

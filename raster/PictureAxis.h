#pragma once

#include <algorithm>
#include <cstdint>

// Where cells and pixels meet along one axis of cells map cells drawn into
// pixels picture pixels: cell c spans [c * pixels, (c + 1) * pixels) and
// pixel p spans [p * cells, (p + 1) * cells) in units of 1 / cells pixel.
struct PictureAxis {
    // The pixels a side of a cell at zoom 1.
    static constexpr std::int64_t kZoomOneCell = 16;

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
        return int(std::clamp<std::int64_t>((2 * p + 1) * cells * kZoomOneCell / (2 * pixels), 0,
                                            cells * kZoomOneCell - 1));
    }
    // The first pixel touching cell c, and the one after the last touching
    // cell c - 1.
    int FirstPixel(std::int64_t c) const { return int(c * pixels / cells); }
    int EndPixel(std::int64_t c) const { return int((c * pixels + cells - 1) / cells); }
};

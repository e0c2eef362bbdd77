#pragma once

#include "Command.h"

#include <cstdint>
#include <string>

// tesselc render LEVEL -o OUT [--zoom N | --size N | --scale F] [--grid]
//                [--tilemap BMP] [--mark-errors] [--from FORM]
// Draws the whole map to a PNG picture with the map view's own raster
// code, the tile map found as the editor finds it. The drawing is done by
// the picture module, which needs Qt Gui only (no display, no widgets) and
// is loaded only here; a picture smaller than its map is averaged without
// it (AveragedPicture) while the level is read.
class RenderCommand : public Command {
public:
    CLI::App* Define(CLI::App& tesselc) override;
    int Execute(Console& console) override;

private:
    struct Extent {
        std::int64_t width = 0;
        std::int64_t height = 0;
    };
    // The picture of a map of width x height cells as --size or --scale
    // (factor, parsed) draw it; 0 x 0 when the zoom gives the size.
    Extent ScaledExtent(std::int64_t width, std::int64_t height, double factor) const;

    std::string level;
    std::string output;
    int zoom = 1;
    int size = 0;
    std::string scale;
    bool grid = false;
    std::string tileMap;
    bool markErrors = false;
    std::string from;
};

#pragma once

#include "Command.h"
#include "raster/TileRow.h"

#include <optional>
#include <string>

class LevelInputs;

// tesselc render LEVEL -o OUT [--zoom N] [--grid] [--tilemap BMP]
//                [--mark-errors] [--from FORM]
// Draws the whole map to a PNG picture with the map view's own raster
// code, the tile map found as the editor finds it. Needs Qt Gui only: no
// display, no widgets.
class RenderCommand : public Command {
public:
    CLI::App* Define(CLI::App& tesselc) override;
    int Execute(Console& console) override;

private:
    // The background tiles: --tilemap, else the editor's search. Nothing
    // when there are none, which has been said.
    std::optional<TileRow> BackgroundTiles(Console& console, const LevelInputs& inputs) const;

    std::string level;
    std::string output;
    int zoom = 1;
    bool grid = false;
    std::string tileMap;
    bool markErrors = false;
    std::string from;
};

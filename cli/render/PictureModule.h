#pragma once

#include "level/LevelData.h"

#include <cstdint>
#include <string>

// What render hands the picture module. The module draws with Qt Gui and is
// loaded only when a picture is drawn, so that no other command pays for
// loading Qt's libraries at every start.
struct PictureJob {
    const LevelData* level = nullptr;
    // The level as named on the command line, for messages.
    std::string name;
    // Where the level lies, for the tile map's search; "" for standard input.
    std::string levelPath;
    // --tilemap, or "" for the editor's search.
    std::string tileMap;
    // The picture's path, "-" for standard output; never the tile map.
    std::string output;
    // The running program, for the installation's data folder.
    std::string programPath;
    int zoom = 1;
    // The picture's size for --size and --scale (the whole map scaled to
    // it), 0 x 0 for the zoom's size; either side may exceed what is drawn.
    std::int64_t pictureWidth = 0;
    std::int64_t pictureHeight = 0;
    bool showGrid = false;
    bool markErrors = false;
};

struct PictureResult {
    // The PNG file's bytes when the picture was drawn.
    std::string png;
    // Otherwise why not, as tesselc says it.
    std::string message;
};

using DrawPictureFunction = void (*)(const PictureJob&, PictureResult&);

// The longest side of a picture render draws, in pixels (the map picture's
// own bound), and the pixels a cell takes at zoom 1.
inline constexpr std::int64_t kLongestPictureSide = 16384;
inline constexpr std::int64_t kCellPixels = 16;

// Why the picture of a map of that size is not drawn at zoom, as the module
// says it; "" when it is drawn.
std::string PictureSizeProblem(std::int64_t width, std::int64_t height, int zoom);
// The same for a picture of pixelsWide x pixelsHigh pixels.
std::string PicturePixelsProblem(std::int64_t pixelsWide, std::int64_t pixelsHigh);

inline constexpr const char* kDrawPictureSymbol = "TesselcDrawPicture";
inline constexpr const char* kPictureModuleName = "tesselc-picture.so";

// The module's drawing function, loaded once: from the program's own folder
// (a build folder), else from where an installation keeps it. Null when it
// cannot be loaded; whyNot then says why.
DrawPictureFunction LoadPictureModule(const std::string& programPath, std::string& whyNot);

#pragma once

#include "PictureModule.h"
#include "StripColours.h"
#include "picture/PngFile.h"

#include "level/CellReadObserver.h"
#include "raster/CellAveraging.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

// The pictures smaller than their map (below one cell a pixel on an axis)
// drawn without the picture module: their pixels need only each tile's and
// element's average colour, which is read here without Qt, so that such a
// render does not wait for Qt's libraries to load. The pixels are the ones
// the module draws. Told of the level's cells as they are read, it paints
// them meanwhile, on threads of its own.
class AveragedPicture : public CellReadObserver, private CellAveraging::ColumnsReady {
public:
    AveragedPicture() = default;
    ~AveragedPicture() override;
    AveragedPicture(const AveragedPicture&) = delete;
    AveragedPicture& operator=(const AveragedPicture&) = delete;

    // Whether a picture of that size of a map of that size is an averaged
    // one (never a zoom's size).
    static bool Averages(std::int64_t mapWidth, std::int64_t mapHeight, std::int64_t pictureWidth,
                         std::int64_t pictureHeight);

    // Reads the colours of the job's tile map, found as the module finds
    // it, and of the built-in elements, for a picture of pictureWidth x
    // pictureHeight of a map of mapWidth x mapHeight. False when the module
    // is to draw the picture instead: no tile map is found, it is the
    // output too, or it is not a bitmap read here; the module then reads it
    // with Qt and says what is wrong with it.
    bool Prepare(const PictureJob& job, int mapWidth, int mapHeight, int pictureWidth,
                 int pictureHeight);

    // Draws the job's level at its picture size with the colours prepared,
    // as the module would: the PNG, or the message why not.
    void Draw(const PictureJob& job, PictureResult& result);

    void Started(const std::uint8_t* background, const std::uint8_t* foreground, int width,
                 int height) override;
    void Filled(std::uint64_t count) override;
    void Abandoned() override;

private:
    int WaitFor(int count) override;
    // Paints the whole picture, following the read when along is true;
    // false without memory.
    bool Paint(const CellAveraging::Cells& cells, bool along);
    void StopPainting();

    static constexpr int kGivenUp = -1;

    CellAveraging::Colours colours{};
    int mapWidth = 0;
    int mapHeight = 0;
    int width = 0;
    int height = 0;
    bool markErrors = false;
    std::unique_ptr<std::uint32_t[]> pixels;
    // The PNG deflated band by band as the bands are painted, when no
    // mark is to be drawn over them.
    std::unique_ptr<PngFile::Bands> deflated;
    // The painting along the read, and whether it painted the picture.
    std::thread painter;
    bool paintedAlong = false;
    // Whole columns read, or kGivenUp.
    std::atomic<int> columnsIn{0};
    int cellsAColumn = 1;
    // The painters are woken when the columns in reach nextWake, kWakes
    // times a read.
    static constexpr int kWakes = 32;
    int nextWake = 0;
};

/*
 * Paints a shrunken map from the average colour of each tile and element and packs it as a PNG,
 * where possible while the level is still being read. Prepare must succeed first, as it sets the
 * colours and sizes the rest relies on. Started launches the painter thread, Filled publishes how
 * many whole columns are in, and the painting waits on that count through WaitFor. Draw joins the
 * thread, then keeps its picture or paints anew. Until the join, the pixels and the deflated bands
 * belong to the painter.
 */
#include "AveragedPicture.h"

#include "ElementBitmap.h"

#include "check/InvalidCells.h"
#include "level/TileMapSearch.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The tile map the module reads: --tilemap, else the first of the editor's
// search that exists; "" for none.
std::string TileMapOf(const PictureJob& job) {
    if (!job.tileMap.empty())
        return job.tileMap;
    return TileMapSearch::FirstExisting(TileMapSearch::Candidates(
        job.levelPath, TileMapSearch::DataFolderOf(job.programPath, TESSEL_DATA_FROM_PROGRAMS)));
}

// The colour of index in the strip, the marker's beyond it.
std::uint32_t ColourOf(const StripColours::Averages& strip, std::size_t index) {
    return index < strip.size() ? strip[index] : StripColours::kMissingTile;
}

} // namespace

AveragedPicture::~AveragedPicture() {
    StopPainting();
}

bool AveragedPicture::Averages(std::int64_t mapWidth, std::int64_t mapHeight,
                               std::int64_t pictureWidth, std::int64_t pictureHeight) {
    // One axis below a pixel a cell is enough: a 200 x 50 map drawn at 100 x 100 is averaged, at
    // 200 x 50 it is not.
    return mapWidth > 0 && mapHeight > 0 && pictureWidth > 0 && pictureHeight > 0 &&
           (pictureWidth < mapWidth || pictureHeight < mapHeight);
}

bool AveragedPicture::Prepare(const PictureJob& job, int levelWidth, int levelHeight,
                              int pictureWidth, int pictureHeight) {
    const std::string path = TileMapOf(job);
    if (path.empty())
        return false;
    std::error_code ec;
    // An output that does not exist yet makes equivalent return false with ec set instead of
    // throwing, so the render goes on.
    if (job.output != "-" && fs::equivalent(job.output, path, ec))
        return false;
    const std::optional<StripColours::Averages> tiles = StripColours::OfFile(path);
    const std::optional<StripColours::Averages> elements =
        StripColours::OfBytes(ElementBitmapBytes());
    if (!tiles || !elements)
        return false;
    // Tiles take entries 0 to 255 and elements 256 to 511, so element 3 is at 259. A shorter strip
    // is filled up with the marker's colour.
    for (std::size_t i = 0; i < 256; ++i) {
        colours[i] = ColourOf(*tiles, i);
        colours[256 + i] = ColourOf(*elements, i);
    }
    markErrors = job.markErrors;
    mapWidth = levelWidth;
    mapHeight = levelHeight;
    width = pictureWidth;
    height = pictureHeight;
    return true;
}

void AveragedPicture::Started(const std::uint8_t* background, const std::uint8_t* foreground,
                              int levelWidth, int levelHeight) {
    // A file that changed since its size was read is painted once read.
    if (levelWidth != mapWidth || levelHeight != mapHeight || pixels != nullptr)
        return;
    cellsAColumn = levelHeight;
    // The thread copies only the pointers, so the reader's arrays must last until the painter is
    // joined.
    const CellAveraging::Cells cells{background, foreground, levelWidth, levelHeight};
    try {
        painter = std::thread([this, cells] { paintedAlong = Paint(cells, true); });
    } catch (const std::system_error&) {
        // Painted once the level is read.
    }
}

void AveragedPicture::Filled(std::uint64_t count) {
    if (!painter.joinable())
        return;
    // The division rounds down to whole columns: with 300 cells a column, a count of 1000 gives 3,
    // and the partly read fourth is held back.
    const int in = int(count / std::uint64_t(cellsAColumn));
    // The release pairs with the acquire in WaitFor: a painter that sees this count also sees the
    // cells written before it.
    columnsIn.store(in, std::memory_order_release);
    // The painters are woken a few dozen times a read, each time with a
    // share of the columns to do: a wake for every block read would cost
    // the reader more than the painters gain.
    if (in >= nextWake || in == mapWidth) {
        // A map 640 columns wide wakes the painters every 20 columns; below 32 columns the step is
        // held at 1. The last column always wakes them, or a painter waiting for the full width
        // would sleep on.
        nextWake = in + std::max(1, mapWidth / kWakes);
        columnsIn.notify_all();
    }
}

void AveragedPicture::Abandoned() {
    StopPainting();
}

void AveragedPicture::StopPainting() {
    if (!painter.joinable())
        return;
    columnsIn.store(kGivenUp, std::memory_order_release);
    columnsIn.notify_all();
    painter.join();
    // Cleared only after the join, because Paint returns true even when the read was given up, and
    // the painter stores that as it ends.
    paintedAlong = false;
}

int AveragedPicture::WaitFor(int count) {
    int in = columnsIn.load(std::memory_order_acquire);
    // wait sleeps only while the value is still the one just loaded, so a store between the two is
    // not missed. The result may exceed count.
    while (in != kGivenUp && in < count) {
        columnsIn.wait(in, std::memory_order_acquire);
        in = columnsIn.load(std::memory_order_acquire);
    }
    return in;
}

bool AveragedPicture::Paint(const CellAveraging::Cells& cells, bool along) {
    try {
        // Every pixel is painted: the picture starts unset.
        pixels.reset(new std::uint32_t[std::size_t(width) * std::size_t(height)]);
        const CellAveraging::Picture picture{pixels.get(), width, width, height};
        const CellAveraging::Region whole{0, 0, width, height};
        CellAveraging::BandPainted painted;
        // A repaint must not keep the bands deflated from an earlier picture.
        deflated.reset();
        if (along && !markErrors) {
            deflated = std::make_unique<PngFile::Bands>(
                pixels.get(), width, height, width,
                CellAveraging::RowBands(cells, width, height, whole));
            // If Open fails, the painting goes on without deflating, and Draw encodes the finished
            // pixels.
            if (deflated->Open())
                painted = [this](std::size_t band, int, int) { deflated->Deflate(band); };
            else
                deflated.reset();
        }
        CellAveraging::Paint(cells, colours, true, picture, whole, painted, along ? this : nullptr);
        return true;
    } catch (const std::bad_alloc&) {
        pixels.reset();
        deflated.reset();
        return false;
    }
}

void AveragedPicture::Draw(const PictureJob& job, PictureResult& result) {
    const LevelData& map = *job.level;
    if (painter.joinable())
        painter.join();
    // Checked before the sizes are narrowed to int and used for the allocation.
    if (std::string problem = PicturePixelsProblem(job.pictureWidth, job.pictureHeight);
        !problem.empty()) {
        result.message = job.name + ": " + problem;
        return;
    }
    // The picture painted along the read counts only at the size now asked for. Otherwise the
    // loaded level is painted here with along false, so nothing waits on columnsIn.
    bool painted = paintedAlong && job.pictureWidth == width && job.pictureHeight == height;
    if (!painted) {
        width = int(job.pictureWidth);
        height = int(job.pictureHeight);
        painted = Paint(CellAveraging::Cells::Of(map), false);
    }
    // Stays empty when painting failed or memory ran out here, and both end in the same message.
    std::optional<std::string> png;
    try {
        if (painted && job.markErrors) {
            const CellBitmap marks = InvalidCells(map);
            if (!marks.empty())
                CellAveraging::Mark(map, marks, {pixels.get(), width, width, height},
                                    {0, 0, width, height});
        }
        if (painted && deflated != nullptr)
            png = deflated->Finish();
        else if (painted)
            png = PngFile::Encode(pixels.get(), width, height, width, PngFile::Effort::Fast);
    } catch (const std::bad_alloc&) {
    }
    if (!png) {
        result.message = job.name + ": out of memory for the picture";
        return;
    }
    result.png = std::move(*png);
}

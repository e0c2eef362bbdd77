// The picture module of tesselc render: everything that needs Qt Gui, in a
// library of its own that tesselc loads only to draw.

#include "../PictureModule.h"
#include "PngFile.h"

#include "check/InvalidCells.h"
#include "level/TileMapSearch.h"
#include "raster/MapOverview.h"
#include "raster/MapPicture.h"
#include "raster/TileBitmap.h"

#include <QByteArray>
#include <QFile>

#include <cstring>
#include <filesystem>
#include <optional>
#include <type_traits>

namespace fs = std::filesystem;

namespace {

// The tile strip's own messages, as the editor shows them.
constexpr const char* kNotABitmap = "The tile map specified is not a valid bitmap file.";
constexpr const char* kNoTiles =
    "The bitmap file specified contains no tiles! Each tile must be 16x16 pixels in size.";

// Why a tile map was refused: the strip's message, with the cause after it
// where there is more to say.
std::string TileMapProblem(const TileBitmap::Result& read) {
    using TileBitmap::Failure;
    switch (read.failure) {
    case Failure::NoTiles:
        return kNoTiles;
    case Failure::NotABitmap:
        return kNotABitmap;
    case Failure::CannotOpen:
        return std::string(kNotABitmap) + " (" + std::strerror(read.error) + ")";
    case Failure::Folder:
        return std::string(kNotABitmap) + " (is a directory)";
    case Failure::NotRegularFile:
        return std::string(kNotABitmap) + " (is not a regular file)";
    case Failure::Truncated:
        return std::string(kNotABitmap) + " (the file ends inside the bitmap)";
    default:
        return std::string(kNotABitmap) + " (out of memory)";
    }
}

// The first tile map of the editor's search that exists; with none, ""
// and tried lists where it looked.
std::string FindTileMap(const PictureJob& job, std::string& tried) {
    return TileMapSearch::FirstExisting(
        TileMapSearch::Candidates(
            job.levelPath, TileMapSearch::DataFolderOf(job.programPath, TESSEL_DATA_FROM_PROGRAMS)),
        &tried);
}

// tesselc refuses a level file's size before its cells are read, by the
// same bound.
static_assert(kLongestPictureSide == MapPicture::kMaxSide);
static_assert(kCellPixels == TileRow::kTileSize);

// Why a picture of that size is not drawn; "" when it is.
std::string SizeProblem(const MapPicture::Extent& size) {
    if (size.width == 0 || size.height == 0)
        return "the map has no cells to draw";
    if (size.width <= MapPicture::kMaxSide && size.height <= MapPicture::kMaxSide)
        return {};
    return "the picture would be " + std::to_string(size.width) + " x " +
           std::to_string(size.height) + " pixels; at most " +
           std::to_string(MapPicture::kMaxSide) + " on a side are drawn";
}

// The background tiles: --tilemap, else the editor's search. Nothing, and
// message set, when there are none.
std::optional<TileRow> BackgroundTiles(const PictureJob& job, std::string& message) {
    std::string path = job.tileMap;
    if (path.empty()) {
        std::string tried;
        path = FindTileMap(job, tried);
        if (path.empty()) {
            message = std::string(TileMapSearch::kTileMapName) + ": " + kNotABitmap +
                      " (not found; looked for " + tried + ")";
            return std::nullopt;
        }
    }
    std::error_code ec;
    if (job.output != "-" && fs::equivalent(job.output, path, ec)) {
        message =
            job.output + ": is the same file as the tile map " + path + "; nothing was written";
        return std::nullopt;
    }
    TileBitmap::Result read =
        TileBitmap::ReadFile(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!read) {
        message = path + ": " + TileMapProblem(read);
        return std::nullopt;
    }
    return std::move(read.row);
}

// The map scaled to the picture's size, drawn by the overview.
QImage Overview(const PictureJob& job, const TileRow& background, const TileRow& elements,
                const CellBitmap* marks) {
    QImage image(int(job.pictureWidth), int(job.pictureHeight), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    MapOverview::Options options;
    options.showGrid = job.showGrid;
    options.marks = marks;
    MapOverview(background, elements).Draw(*job.level, image, options);
    return image;
}

void Draw(const PictureJob& job, PictureResult& result) {
    const LevelData& map = *job.level;
    const bool scaled = job.pictureWidth > 0;
    const MapPicture::Extent size = scaled ? MapPicture::Extent{job.pictureWidth, job.pictureHeight}
                                           : MapPicture::SizeOf(map, job.zoom);
    if (std::string problem = SizeProblem(size); !problem.empty()) {
        result.message = job.name + ": " + problem;
        return;
    }
    const std::optional<TileRow> background = BackgroundTiles(job, result.message);
    if (!background)
        return;
    const TileBitmap::Result elements = TileBitmap::ReadElements();
    if (!elements) {
        result.message = "the built-in element bitmap cannot be read";
        return;
    }
    std::optional<CellBitmap> marks;
    if (job.markErrors)
        marks = InvalidCells(map);
    QImage picture;
    if (scaled) {
        picture = Overview(job, *background, elements.row, marks ? &*marks : nullptr);
    } else {
        MapPicture::Request request;
        request.level = &map;
        request.zoom = job.zoom;
        request.showGrid = job.showGrid;
        request.background = *background;
        request.elements = elements.row;
        request.marks = marks ? &*marks : nullptr;
        picture = MapPicture::Paint(request);
    }
    std::optional<std::string> png;
    if (!picture.isNull())
        png = PngFile::Encode(reinterpret_cast<const std::uint32_t*>(picture.constBits()),
                              picture.width(), picture.height(),
                              picture.bytesPerLine() / qsizetype(sizeof(std::uint32_t)),
                              scaled ? PngFile::Effort::Fast : PngFile::Effort::Small);
    if (!png) {
        result.message = job.name + ": out of memory for the picture";
        return;
    }
    result.png = std::move(*png);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void TesselcDrawPicture(const PictureJob& job,
                                                                          PictureResult& result) {
    try {
        Draw(job, result);
    } catch (const std::bad_alloc&) {
        result.png.clear();
        result.message = job.name + ": out of memory for the picture";
    }
}

static_assert(std::is_same_v<decltype(&TesselcDrawPicture), DrawPictureFunction>);

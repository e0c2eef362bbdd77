#include "RenderCommand.h"

#include "CommandOptions.h"
#include "Console.h"
#include "LevelInputs.h"
#include "check/InvalidCells.h"
#include "level/AtomicFile.h"
#include "level/TileMapSearch.h"
#include "raster/MapPicture.h"
#include "raster/TileBitmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageWriter>

#include <CLI/CLI.hpp>

#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>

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

// The program's own path, for the installation's data folder; "" when the
// system does not say.
std::string ProgramPath() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).string();
}

// The first tile map of the editor's search that exists; with none, ""
// and tried lists where it looked.
std::string FindTileMap(const std::string& levelPath, std::string& tried) {
    const std::vector<std::string> candidates = TileMapSearch::Candidates(
        levelPath, TileMapSearch::DataFolderOf(ProgramPath(), TESSEL_DATA_FROM_PROGRAMS));
    for (const std::string& candidate : candidates) {
        std::error_code ec;
        if (fs::exists(candidate, ec))
            return candidate;
        tried += (tried.empty() ? "" : ", ") + candidate;
    }
    return {};
}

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

std::optional<QByteArray> EncodePng(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture))
        return std::nullopt;
    buffer.close();
    return bytes;
}

// "" when the picture is in place at path, else why not.
std::string WriteFile(const std::string& path, const QByteArray& bytes) {
    AtomicFile file(path);
    if (file.Open()) {
        file.Write(bytes.constData(), std::size_t(bytes.size()));
        if (file.Commit())
            return {};
    }
    return file.error() != 0 ? std::strerror(file.error()) : "the file could not be written";
}

} // namespace

CLI::App* RenderCommand::Define(CLI::App& tesselc) {
    CLI::App* command = tesselc.add_subcommand("render", "draw a level's map as a PNG picture");
    command->footer(R"(
The picture is the whole map as the editor's map view draws it at the zoom,
16 x N pixels a cell, without the grid unless --grid says so (the editor
shows it by default). The background tiles come from --tilemap, else from
the first tilemap.bmp found as the editor looks for it: in the current
folder, beside the level, then in the installation's data folder. The
foreground elements are the editor's own. --mark-errors outlines in red the
cells the check reports as invalid map data; the status stays 0 when the
picture is written. A picture is at most 16384 pixels on a side. The file
replaces an older one only once it is complete; -o - writes the picture to
standard output, never to a terminal.)");
    command->add_option("LEVEL", level, "the level; - reads standard input")
        ->type_name("")
        ->required();
    command->add_option("-o,--output", output, "the picture (PNG); - writes standard output")
        ->type_name("OUT")
        ->required();
    command->add_option("--zoom", zoom, "16 x N pixels a cell, 1 to 4 (default 1)")
        ->type_name("N")
        ->check(CLI::Range(1, 4).description(""));
    command->add_flag("--grid", grid, "draw the grid on every cell's last pixel row and column");
    command->add_option("--tilemap", tileMap, "the background tiles, a Windows bitmap")
        ->type_name("BMP");
    command->add_flag("--mark-errors", markErrors,
                      "outline the cells the check reports as invalid");
    CommandOptions::AddFrom(*command, from);
    return command;
}

int RenderCommand::Execute(Console& console) {
    const LevelInputs inputs({level}, LevelIo::FormatNamed(from));
    if (std::string problem = inputs.Problem(); !problem.empty()) {
        console.Usage(problem, "render");
        return kFailure;
    }
    if (output == LevelInputs::kStandardInput && console.outIsTerminal) {
        console.Message("standard output is a terminal; a picture is not written to it");
        return kFailure;
    }
    if (std::string refused = inputs.OverwriteProblem(output); !refused.empty()) {
        console.Message(refused);
        return kFailure;
    }

    const std::string name = inputs.Name(0);
    LevelIo::LoadResult loaded = inputs.Load(0, console.in);
    if (!loaded.level) {
        console.Message(name + ": " + loaded.error);
        return kFailure;
    }
    LevelData& map = *loaded.level;
    map.isOpen = true;
    if (std::string problem = SizeProblem(MapPicture::SizeOf(map, zoom)); !problem.empty()) {
        console.Message(name + ": " + problem);
        return kFailure;
    }
    const std::optional<TileRow> background = BackgroundTiles(console, inputs);
    if (!background)
        return kFailure;
    const TileBitmap::Result elements = TileBitmap::ReadElements();
    if (!elements) {
        console.Message("the built-in element bitmap cannot be read");
        return kFailure;
    }

    std::optional<CellBitmap> marks;
    if (markErrors)
        marks = InvalidCells(map);
    MapPicture::Request request;
    request.level = &map;
    request.zoom = zoom;
    request.showGrid = grid;
    request.background = *background;
    request.elements = elements.row;
    request.marks = marks ? &*marks : nullptr;
    const QImage picture = MapPicture::Paint(request);
    const std::optional<QByteArray> png = picture.isNull() ? std::nullopt : EncodePng(picture);
    if (!png) {
        console.Message(name + ": out of memory for the picture");
        return kFailure;
    }
    if (output == LevelInputs::kStandardInput) {
        console.out.write(png->constData(), std::streamsize(png->size()));
        return kSuccess;
    }
    if (std::string failed = WriteFile(output, *png); !failed.empty()) {
        console.Message(output + ": The picture could not be written (" + failed + ")");
        return kFailure;
    }
    return kSuccess;
}

std::optional<TileRow> RenderCommand::BackgroundTiles(Console& console,
                                                      const LevelInputs& inputs) const {
    std::string path = tileMap;
    if (path.empty()) {
        std::string tried;
        path = FindTileMap(inputs.IsStandardInput(0) ? std::string() : level, tried);
        if (path.empty()) {
            console.Message(std::string(TileMapSearch::kTileMapName) + ": " + kNotABitmap +
                            " (not found; looked for " + tried + ")");
            return std::nullopt;
        }
    }
    std::error_code ec;
    if (output != LevelInputs::kStandardInput && fs::equivalent(output, path, ec)) {
        console.Message(output + ": is the same file as the tile map " + path +
                        "; nothing was written");
        return std::nullopt;
    }
    TileBitmap::Result read =
        TileBitmap::ReadFile(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!read) {
        console.Message(path + ": " + TileMapProblem(read));
        return std::nullopt;
    }
    return std::move(read.row);
}

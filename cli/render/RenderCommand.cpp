#include "RenderCommand.h"

#include "AveragedPicture.h"
#include "CommandDefinition.h"
#include "Console.h"
#include "LevelInputs.h"
#include "PictureModule.h"
#include "level/AtomicFile.h"
#include "level/LevelFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <optional>
#include <ostream>
#include <sys/mman.h>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The program's own path, for the picture module and the installation's
// data folder; "" when the system does not say.
std::string ProgramPath() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).string();
}

// The picture module, loaded on a thread of its own from Start on; on the
// caller's thread when it was not started or no thread can be started.
class ModuleLoad {
public:
    explicit ModuleLoad(const std::string& program) : programPath(program) {}
    ~ModuleLoad() {
        if (loader.joinable())
            loader.join();
    }
    ModuleLoad(const ModuleLoad&) = delete;
    ModuleLoad& operator=(const ModuleLoad&) = delete;

    void Start() {
        if (started)
            return;
        started = true;
        try {
            loader = std::thread([this] { draw = LoadPictureModule(programPath, whyNot); });
        } catch (const std::system_error&) {
            // Get loads it.
        }
    }

    // The module's drawing function, or null and why not.
    DrawPictureFunction Get(std::string& reason) {
        if (loader.joinable())
            loader.join();
        else if (draw == nullptr && whyNot.empty())
            draw = LoadPictureModule(programPath, whyNot);
        reason = whyNot;
        return draw;
    }

private:
    std::string programPath;
    bool started = false;
    DrawPictureFunction draw = nullptr;
    std::string whyNot;
    std::thread loader;
};

// Starts the module's load once the level's cells are allocated, so that
// the load never takes the room the cells need: where memory is short, the
// level is read whenever it would be without the module.
class ModuleLoadAtCells : public CellReadObserver {
public:
    explicit ModuleLoadAtCells(ModuleLoad& load) : module(load) {}
    void Started(const std::uint8_t*, const std::uint8_t*, int, int) override { module.Start(); }
    void Filled(std::uint64_t) override {}
    void Abandoned() override {}

private:
    ModuleLoad& module;
};

// "" when the picture is in place at path, else why not.
std::string WriteFile(const std::string& path, const std::string& bytes) {
    AtomicFile file(path);
    if (file.Open()) {
        file.Write(bytes);
        if (file.Commit())
            return {};
    }
    return file.error() != 0 ? std::strerror(file.error()) : "the file could not be written";
}

// --scale's value: a number or a fraction ("0.25", "1/16"); 0 when it is
// neither.
double ParseScale(const std::string& text) {
    const std::size_t slash = text.find('/');
    const std::string numerator = text.substr(0, slash);
    char* end = nullptr;
    const double value = std::strtod(numerator.c_str(), &end);
    if (numerator.empty() || *end != '\0' || !std::isfinite(value))
        return 0;
    if (slash == std::string::npos)
        return value;
    const std::string denominator = text.substr(slash + 1);
    const double below = std::strtod(denominator.c_str(), &end);
    if (denominator.empty() || *end != '\0' || !(below > 0) || !std::isfinite(below))
        return 0;
    return value / below;
}

// A side of the picture: at least one pixel.
std::int64_t Side(double pixels) {
    return std::max<std::int64_t>(1, std::llround(pixels));
}

// Whether the address space left holds the picture's pixels, four bytes
// each: the room is taken and given back at once, never touched.
bool RoomForPicture(const PictureJob& job) {
    const LevelData& map = *job.level;
    const std::int64_t cell = kCellPixels * job.zoom;
    const std::int64_t wide = job.pictureWidth > 0 ? job.pictureWidth : map.width * cell;
    const std::int64_t high = job.pictureHeight > 0 ? job.pictureHeight : map.height * cell;
    if (wide <= 0 || high <= 0 || wide > kLongestPictureSide || high > kLongestPictureSide)
        return true; // the module says what is wrong with its size
    const std::size_t bytes = std::size_t(wide) * std::size_t(high) * 4;
    void* room =
        ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED)
        return errno != ENOMEM;
    ::munmap(room, bytes);
    return true;
}

} // namespace

RenderCommand::Extent RenderCommand::ScaledExtent(std::int64_t width, std::int64_t height,
                                                  double factor) const {
    if (size > 0) {
        const std::int64_t longer = std::max(width, height);
        const double pixelsACell = double(size) / double(longer);
        return {width == longer ? size : Side(double(width) * pixelsACell),
                height == longer ? size : Side(double(height) * pixelsACell)};
    }
    if (!scale.empty() && factor <= 1) {
        const double pixelsACell = 16 * factor;
        return {Side(double(width) * pixelsACell), Side(double(height) * pixelsACell)};
    }
    return {};
}

CLI::App* RenderCommand::Define(CLI::App& tesselc) {
    CommandDefinition command(tesselc, "render", "draw a level's map as a PNG picture", R"(
The picture is the whole map as the editor's map view draws it at the zoom,
16 x N pixels a cell, without the grid unless --grid says so (the editor
shows it by default). The background tiles come from --tilemap, else from
the first tilemap.bmp found as the editor looks for it: in the current
folder, beside the level, then in the installation's data folder. The
foreground elements are the editor's own. --mark-errors outlines in red the
cells the check reports as invalid map data; the status stays 0 when the
picture is written. A picture is at most 16384 pixels on a side, whatever
the level's size. The file replaces an older one only once it is complete;
-o - writes the picture to standard output, never to a terminal.

--size N draws the whole map with its longer side N pixels, --scale F at F
times zoom 1 (0.0625: one pixel a cell, 1/256: 16 cells a pixel; above 1,
the zooms 2, 3 and 4); the shorter side is rounded, at least one pixel. At a
zoom's size the picture is that zoom's. At one pixel a cell or more
otherwise, each pixel shows zoom 1's colour at its centre, the tiles
averaged down to the pixel's size; below one pixel a cell, each pixel is
the average colour of the cells it covers (a cell is its tile's average
colour, or its element's). The grid is drawn at the zooms' sizes only;
--mark-errors marks each invalid cell with at least one pixel at any size.
--zoom, --size and --scale exclude each other.)");
    command.Operand("LEVEL", level, "the level; - reads standard input");
    command.Option("-o,--output", output, "the picture (PNG); - writes standard output", "OUT",
                   true);
    CLI::Option* zoomOption =
        command.Number("--zoom", zoom, "16 x N pixels a cell, 1 to 4 (default 1)", "N", 1, 4);
    CLI::Option* sizeOption = command.Number(
        "--size", size, "the whole map with its longer side N pixels, 1 to 16384", "N", 1, 16384);
    CLI::Option* scaleOption = command.Option(
        "--scale", scale, "F times zoom 1, 1/256 to 1, or the zooms 2, 3 and 4", "F");
    CommandDefinition::Exclusive({zoomOption, sizeOption, scaleOption});
    command.Flag("--grid", grid, "draw the grid on every cell's last pixel row and column");
    command.Option("--tilemap", tileMap, "the background tiles, a Windows bitmap", "BMP");
    command.Flag("--mark-errors", markErrors, "outline the cells the check reports as invalid");
    command.From(from);
    return command.App();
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

    double factor = 1;
    if (!scale.empty()) {
        factor = ParseScale(scale);
        const bool zoomed = factor > 1 && factor <= 4 && factor == std::floor(factor);
        if (!zoomed && !(factor >= 1.0 / 256 && factor <= 1)) {
            console.Usage("--scale " + scale + ": a number from 1/256 to 1, or 2, 3 or 4",
                          "render");
            return kFailure;
        }
        if (zoomed)
            zoom = int(factor);
    }

    const std::string programPath = ProgramPath();
    const std::string name = inputs.Name(0);
    PictureJob job;
    job.name = name;
    job.levelPath = inputs.IsStandardInput(0) ? std::string() : level;
    job.tileMap = tileMap;
    job.output = output;
    job.programPath = programPath;
    job.zoom = zoom;
    job.showGrid = grid;
    job.markErrors = markErrors;
    // A picture smaller than the map needs only the tiles' average colours,
    // read here without Qt once the level file's size says so, and is
    // painted while the cells are read; the picture module draws every
    // other.
    std::optional<AveragedPicture> averaged;
    // A level file declares its size before its cells: a picture too large
    // to draw is refused before they are read.
    if (!inputs.IsStandardInput(0) && inputs.FormatOf(0) == LevelIo::Format::LevelFile) {
        const auto declared = LevelFile::ReadDeclaredSize(level);
        std::string problem;
        if (declared && declared->width > 0 && declared->height > 0) {
            const Extent picture = ScaledExtent(declared->width, declared->height, factor);
            problem = picture.width > 0
                          ? PicturePixelsProblem(picture.width, picture.height)
                          : PictureSizeProblem(declared->width, declared->height, zoom);
            if (problem.empty() && AveragedPicture::Averages(declared->width, declared->height,
                                                             picture.width, picture.height)) {
                averaged.emplace();
                if (!averaged->Prepare(job, declared->width, declared->height, int(picture.width),
                                       int(picture.height)))
                    averaged.reset();
            }
        }
        if (!problem.empty()) {
            console.Message(name + ": " + problem);
            return kFailure;
        }
    }
    // Otherwise the picture module (Qt's libraries with it) loads while the
    // level is read, from the moment a level file's cells are allocated;
    // its result is looked at only once the level is in. Its thread
    // allocates from the one heap arena the others use: an arena of its own
    // would reserve 64 MiB of address space, taken or not depending on the
    // threads' timing, and a limit on the address space would then decide
    // by chance whether the level still fits.
    ::mallopt(M_ARENA_MAX, 1);
    ModuleLoad module(programPath);
    ModuleLoadAtCells moduleAtCells(module);
    if (!averaged &&
        (inputs.IsStandardInput(0) || inputs.FormatOf(0) != LevelIo::Format::LevelFile))
        module.Start();
    CellReadObserver* observer =
        averaged ? static_cast<CellReadObserver*>(&*averaged) : &moduleAtCells;
    LevelIo::LoadResult loaded = inputs.Load(0, console.in, observer);
    if (!loaded.level) {
        console.Message(name + ": " + loaded.error);
        return kFailure;
    }
    loaded.level->isOpen = true; // drawn as the view draws an open level

    job.level = &*loaded.level;
    const LevelData& map = *loaded.level;
    if (map.width > 0 && map.height > 0) {
        const Extent picture = ScaledExtent(map.width, map.height, factor);
        job.pictureWidth = picture.width;
        job.pictureHeight = picture.height;
    }
    PictureResult picture;
    if (averaged &&
        AveragedPicture::Averages(map.width, map.height, job.pictureWidth, job.pictureHeight)) {
        averaged->Draw(job, picture);
    } else {
        // A picture the memory left cannot hold is refused as the module
        // refuses it, before the module is looked at: its load may have
        // failed for the same lack of memory.
        if (!RoomForPicture(job)) {
            console.Message(name + ": out of memory for the picture");
            return kFailure;
        }
        std::string whyNot;
        const DrawPictureFunction draw = module.Get(whyNot);
        if (draw == nullptr) {
            console.Message("render cannot draw: " + whyNot);
            return kFailure;
        }
        draw(job, picture);
    }
    if (!picture.message.empty()) {
        console.Message(picture.message);
        return kFailure;
    }
    if (output == LevelInputs::kStandardInput) {
        console.out.write(picture.png.data(), std::streamsize(picture.png.size()));
        return kSuccess;
    }
    if (std::string failed = WriteFile(output, picture.png); !failed.empty()) {
        console.Message(output + ": The picture could not be written (" + failed + ")");
        return kFailure;
    }
    return kSuccess;
}

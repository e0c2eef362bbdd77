#include "RenderCommand.h"

#include "CommandDefinition.h"
#include "Console.h"
#include "LevelInputs.h"
#include "PictureModule.h"
#include "level/AtomicFile.h"
#include "level/LevelFile.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>

namespace fs = std::filesystem;

namespace {

// The program's own path, for the picture module and the installation's
// data folder; "" when the system does not say.
std::string ProgramPath() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).string();
}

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

} // namespace

CLI::App* RenderCommand::Define(CLI::App& tesselc) {
    CommandDefinition command(tesselc, "render", "draw a level's map as a PNG picture", R"(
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
    command.Operand("LEVEL", level, "the level; - reads standard input");
    command.Option("-o,--output", output, "the picture (PNG); - writes standard output", "OUT",
                   true);
    command.Number("--zoom", zoom, "16 x N pixels a cell, 1 to 4 (default 1)", "N", 1, 4);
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

    const std::string name = inputs.Name(0);
    // A level file declares its size before its cells: a picture too large
    // to draw is refused before they are read.
    if (!inputs.IsStandardInput(0) && inputs.FormatOf(0) == LevelIo::Format::LevelFile) {
        const auto size = LevelFile::ReadDeclaredSize(level);
        const std::string problem = size && size->width > 0 && size->height > 0
                                        ? PictureSizeProblem(size->width, size->height, zoom)
                                        : std::string();
        if (!problem.empty()) {
            console.Message(name + ": " + problem);
            return kFailure;
        }
    }
    LevelIo::LoadResult loaded = inputs.Load(0, console.in);
    if (!loaded.level) {
        console.Message(name + ": " + loaded.error);
        return kFailure;
    }
    loaded.level->isOpen = true; // drawn as the view draws an open level

    PictureJob job;
    job.level = &*loaded.level;
    job.name = name;
    job.levelPath = inputs.IsStandardInput(0) ? std::string() : level;
    job.tileMap = tileMap;
    job.output = output;
    job.programPath = ProgramPath();
    job.zoom = zoom;
    job.showGrid = grid;
    job.markErrors = markErrors;
    std::string whyNot;
    const DrawPictureFunction draw = LoadPictureModule(job.programPath, whyNot);
    if (draw == nullptr) {
        console.Message("render cannot draw: " + whyNot);
        return kFailure;
    }
    PictureResult picture;
    draw(job, picture);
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

#include "ExportToFolder.h"

#include "Command.h"
#include "Console.h"
#include "LevelCheck.h"
#include "LevelInputs.h"
#include "LevelIo.h"
#include "OrderedJobs.h"
#include "check/Exporter.h"
#include "check/SourceText.h"
#include "level/FileOps.h"
#include "level/Utf16.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

std::string SourceNameFor(const std::string& levelPath) {
    return Utf16::Utf8Of(Utf16::PathOf(levelPath).filename().replace_extension(".cpp"));
}

namespace {

// Levels of the same name from different folders would overwrite each
// other's source, and names that differ only in case or punctuation ("X.gvl",
// "x.gvl") would declare the same object in the game's build. The first
// level on the command line keeps its name; for each later one, why not.
std::vector<std::string> NameClashes(const LevelInputs& inputs) {
    std::vector<std::string> clashes(inputs.size());
    std::map<std::string, std::string> written;
    std::map<std::string, std::string> declared;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string name = SourceNameFor(inputs.Path(i));
        const std::string identifier = LevelIdentifier(name);
        if (auto earlier = written.find(name); earlier != written.end())
            clashes[i] = name + " is already the export of " + earlier->second;
        else if (auto other = declared.find(identifier); other != declared.end())
            clashes[i] = identifier + " is already declared by the export of " + other->second;
        written.emplace(name, inputs.Path(i));
        declared.emplace(identifier, inputs.Path(i));
    }
    return clashes;
}

// Why folder cannot take the exports, or "": the kernel's reason when it
// cannot be reached (a loop of links, a folder that may not be searched).
std::string FolderProblem(const std::string& folder) {
#ifdef _WIN32
    // The folder's UTF-16 name; the narrow ::stat would read the code page.
    std::error_code ec;
    const fs::file_status status = fs::status(Utf16::PathOf(folder), ec);
    if (status.type() == fs::file_type::not_found)
        return "No such folder.";
    if (ec)
        return "The folder cannot be used. (" + ec.message() + ")";
    if (status.type() != fs::file_type::directory)
        return "The folder cannot be used. (Not a directory)";
    return {};
#else
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0)
        return errno == ENOENT
                   ? "No such folder."
                   : std::string("The folder cannot be used. (") + std::strerror(errno) + ")";
    if (!S_ISDIR(info.st_mode))
        return "The folder cannot be used. (Not a directory)";
    return {};
#endif
}

// The system's file operations, but that a folder is synced once, after
// every file is in place, and not after each file: one sync a file cost a
// fifth of an export of many small levels.
class FolderSyncedOnce : public FileOps {
public:
    void SyncFolder(const std::string& folder) override {
        std::lock_guard<std::mutex> guard(lock);
        folders.insert(folder);
    }

    // Syncs every folder a file went into.
    void SyncFolders() {
        std::lock_guard<std::mutex> guard(lock);
        for (const std::string& folder : folders)
            FileOps::SyncFolder(folder);
        folders.clear();
    }

private:
    std::mutex lock;
    std::set<std::string> folders;
};

} // namespace

int ExportToFolder(const LevelInputs& inputs, const std::string& folder, unsigned jobs,
                   Console& console) {
    std::string problem = inputs.Problem();
    for (std::size_t i = 0; problem.empty() && i < inputs.size(); ++i)
        if (inputs.IsStandardInput(i))
            problem = "-d names each export after its level; standard input (-) has no name";
    if (!problem.empty()) {
        console.Usage(problem, "export");
        return kFailure;
    }
    if (std::string refused = FolderProblem(folder); !refused.empty()) {
        console.Message(folder + ": " + refused);
        return kFailure;
    }
    std::vector<std::string> targets;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        targets.push_back(Utf16::Utf8Of(Utf16::PathOf(folder) / Utf16::PathOf(SourceNameFor(inputs.Path(i)))));
        names.push_back(inputs.Name(i));
    }
    if (std::string refused = inputs.OverwriteProblem(targets, jobs); !refused.empty()) {
        console.Message(refused);
        return kFailure;
    }
    const std::vector<std::string> clashes = NameClashes(inputs);

    FolderSyncedOnce files;
    OrderedJobs runner(console.out, console.err, nullptr, console.errIsTerminal);
    const int status = runner.Run(names, jobs, [&](std::size_t i, JobOutput& output) {
        LevelIo::LoadResult loaded = inputs.Load(i, console.in);
        if (!loaded.level) {
            output.Message(names[i] + ": " + loaded.error);
            return int(kFailure);
        }
        if (!CheckLevel(*loaded.level, names[i], ReportRoute{}, output)) {
            output.Message(LevelErrorsMessage(names[i], ""));
            return int(kLevelErrors);
        }
        if (!clashes[i].empty()) {
            output.Message(names[i] + ": " + clashes[i]);
            return int(kFailure);
        }
        const std::string bareName = SourceNameFor(inputs.Path(i));
        const std::optional<std::string> source = ExportSource(*loaded.level, bareName);
        const std::string reason =
            source ? LevelIo::WriteFile(targets[i], *source, files) : std::string();
        if (source && reason.empty())
            return int(kSuccess);
        output.Message(targets[i] + ": There was an error exporting the level." +
                       (reason.empty() ? std::string() : " (" + reason + ")"));
        return int(kFailure);
    });
    // The names of the files written, durable before the command ends.
    files.SyncFolders();
    return status;
}

#include "LevelInputs.h"

#include "Console.h"
#include "LevelJson.h"
#include "WorkerThreads.h"
#include "level/FileOps.h"
#include "level/LevelFile.h"

#include <algorithm>
#include <atomic>
#include <istream>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

namespace {

constexpr std::size_t kInputBlock = 64 * 1024;

// Appends up to count bytes of in to bytes; false once in has ended.
bool ReadBlock(std::istream& in, std::string& bytes, std::size_t count) {
    const std::size_t had = bytes.size();
    bytes.resize(had + count);
    const std::streamsize got =
        count == 0 ? 0 : in.rdbuf()->sgetn(bytes.data() + had, std::streamsize(count));
    bytes.resize(had + std::size_t(std::max<std::streamsize>(got, 0)));
    return got > 0;
}

// Standard input is read only as far as a level can reach, so that an
// endless stream (/dev/zero, yes) ends the read and not the memory. The
// level file's reader ignores what follows the last text, so the bytes are
// parsed each time they have doubled, until they hold the level or fail
// for a reason more bytes cannot mend, and at most up to the longest file
// whose texts fit the reader's limits.
LevelIo::LoadResult LoadLevelFile(std::istream& in) {
    std::string bytes;
    std::size_t nextTry = kInputBlock;
    for (;;) {
        const std::size_t room = std::size_t(LevelFile::kLongestFile) - bytes.size();
        const bool ended = !ReadBlock(in, bytes, std::min(kInputBlock, room));
        const bool full = bytes.size() == LevelFile::kLongestFile;
        if (!ended && !full && bytes.size() < nextTry)
            continue;
        LevelFile::ReadResult read = LevelFile::Parse(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        if (read.cutShort && full && !ended)
            return LevelIo::LoadFailure("no level in the first " + std::to_string(bytes.size()) +
                                        " bytes, the longest a level file can be");
        if (read || !read.cutShort || ended || full)
            return LevelIo::FromLevelFile(std::move(read));
        nextTry = 2 * bytes.size();
    }
}

// A document is read as the parser goes, so that it stops where the
// document is refused (a first byte that starts no value, a text longer than
// its field keeps) and past the bound every level's document keeps.
LevelIo::LoadResult LoadDocument(std::istream& in) {
    LevelJson::ReadResult parsed = LevelJson::ReadPieces(
        [&](char* into, std::size_t size) -> std::size_t {
            const std::streamsize got = in.rdbuf()->sgetn(into, std::streamsize(size));
            return got > 0 ? std::size_t(got) : 0;
        },
        0);
    LevelIo::LoadResult result;
    result.level = std::move(parsed.level);
    result.error = std::move(parsed.error);
    return result;
}

const char* FormName(LevelIo::Format format) {
    return format == LevelIo::Format::Json ? "json" : "gvl";
}

// "" unless the extension names one form and --to the other.
std::string Disagreement(const std::string& path, LevelIo::Format byName, LevelIo::Format to) {
    if (byName == LevelIo::Format::Unknown || to == LevelIo::Format::Unknown || byName == to)
        return {};
    return path + ": --to " + FormName(to) + " does not match the file's extension";
}

// A file as the system knows it, whatever path or link leads there.
struct FileId {
    std::uint64_t device;
    std::uint64_t inode;
    bool operator==(const FileId&) const = default;
};

struct FileIdHash {
    std::size_t operator()(const FileId& id) const {
        return std::hash<std::uint64_t>{}(std::uint64_t(id.inode) * 0x9E3779B97F4A7C15u ^
                                          std::uint64_t(id.device));
    }
};

// The file path leads to, links followed; none for "-" and for a path that
// cannot be looked up (it does not exist, or a folder on the way is closed).
std::optional<FileId> IdOf(const std::string& path) {
    FileStat info;
    if (path == LevelInputs::kStandardInput || !FileOps::Default().StatTarget(path, info))
        return std::nullopt;
    return FileId{std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)};
}

// The files of paths, looked up on up to `jobs` threads, this one among them.
std::vector<std::optional<FileId>> IdsOf(const std::vector<std::string>& paths, unsigned jobs) {
    std::vector<std::optional<FileId>> ids(paths.size());
    constexpr std::size_t kShare = 64;
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t at; (at = next.fetch_add(kShare)) < paths.size();)
            for (std::size_t i = at; i < std::min(paths.size(), at + kShare); ++i)
                ids[i] = IdOf(paths[i]);
    };
    RunOnThreads(std::min<std::size_t>(jobs, (paths.size() + kShare - 1) / kShare), work);
    return ids;
}

} // namespace

LevelInputs::LevelInputs(std::vector<std::string> levelPaths, LevelIo::Format fromOption)
    : paths(std::move(levelPaths)), from(fromOption) {}

std::string LevelInputs::Problem() const {
    if (std::count(paths.begin(), paths.end(), kStandardInput) > 1)
        return "standard input (-) can be read only once";
    return {};
}

std::string LevelInputs::Name(std::size_t i) const {
    return IsStandardInput(i) ? "<stdin>" : paths[i];
}

std::string LevelInputs::OverwriteProblem(const std::string& output) const {
    return OverwriteProblem(std::vector<std::string>{output}, 1);
}

std::string LevelInputs::OverwriteProblem(const std::vector<std::string>& outputs,
                                          unsigned jobs) const {
    const std::vector<std::optional<FileId>> inputIds = IdsOf(paths, jobs);
    std::unordered_map<FileId, std::size_t, FileIdHash> inputOf;
    inputOf.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (inputIds[i])
            inputOf.emplace(*inputIds[i], i); // the first input of each file
    if (inputOf.empty())
        return {};
    const std::vector<std::optional<FileId>> outputIds = IdsOf(outputs, jobs);
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        if (!outputIds[o])
            continue;
        if (auto input = inputOf.find(*outputIds[o]); input != inputOf.end())
            return outputs[o] + ": is the same file as the level " + paths[input->second] +
                   "; nothing was written";
    }
    return {};
}

LevelIo::Format LevelInputs::FormatOf(std::size_t i) const {
    const LevelIo::Format byName =
        IsStandardInput(i) ? LevelIo::Format::Unknown : LevelIo::FormatOf(paths[i]);
    if (byName != LevelIo::Format::Unknown)
        return byName;
    return from == LevelIo::Format::Json ? from : LevelIo::Format::LevelFile;
}

LevelIo::LoadResult LevelInputs::Load(std::size_t i, std::istream& in,
                                      CellReadObserver* observer) const {
    if (!IsStandardInput(i))
        return LevelIo::Load(paths[i], FormatOf(i), observer);
    try {
        return FormatOf(i) == LevelIo::Format::Json ? LoadDocument(in) : LoadLevelFile(in);
    } catch (const std::bad_alloc&) {
        return LevelIo::LoadFailure("out of memory");
    }
}

std::optional<std::vector<LevelIo::LoadResult>> LevelInputs::LoadAll(Console& console) const {
    std::vector<LevelIo::LoadResult> levels(paths.size());
    bool loaded = true;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        levels[i] = Load(i, console.in);
        if (!levels[i].level) {
            console.Message(Name(i) + ": " + levels[i].error);
            loaded = false;
        }
    }
    if (!loaded)
        return std::nullopt;
    return levels;
}

LevelIo::Format OutputFormat(const std::string& path, LevelIo::Format to, std::string& problem) {
    const bool toStandardOutput = path == LevelInputs::kStandardInput;
    const LevelIo::Format byName =
        toStandardOutput ? LevelIo::Format::Unknown : LevelIo::FormatOf(path);
    problem = Disagreement(path, byName, to);
    if (!problem.empty())
        return LevelIo::Format::Unknown;
    if (byName != LevelIo::Format::Unknown)
        return byName;
    if (to != LevelIo::Format::Unknown)
        return to;
    if (toStandardOutput)
        return LevelIo::Format::Json;
    problem = path + ": not a .gvl or .json file";
    return LevelIo::Format::Unknown;
}

#include "LevelInputs.h"

#include "LevelJson.h"
#include "level/LevelFile.h"

#include <algorithm>
#include <filesystem>
#include <istream>
#include <span>
#include <string_view>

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
    if (output == kStandardInput)
        return {};
    for (const std::string& path : paths) {
        std::error_code ec;
        if (path != kStandardInput && std::filesystem::equivalent(output, path, ec))
            return output + ": is the same file as the level " + path + "; nothing was written";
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

LevelIo::LoadResult LevelInputs::Load(std::size_t i, std::istream& in) const {
    if (!IsStandardInput(i))
        return LevelIo::Load(paths[i], FormatOf(i));
    try {
        return FormatOf(i) == LevelIo::Format::Json ? LoadDocument(in) : LoadLevelFile(in);
    } catch (const std::bad_alloc&) {
        return LevelIo::LoadFailure("out of memory");
    }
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

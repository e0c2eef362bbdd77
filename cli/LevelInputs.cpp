#include "LevelInputs.h"

#include <algorithm>
#include <filesystem>
#include <istream>

namespace {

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
    std::string bytes;
    try {
        char block[64 * 1024];
        while (const std::streamsize got = in.rdbuf()->sgetn(block, sizeof block))
            bytes.append(block, std::size_t(got));
    } catch (const std::bad_alloc&) {
        return LevelIo::LoadFailure("out of memory");
    }
    return LevelIo::Parse(bytes, FormatOf(i));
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

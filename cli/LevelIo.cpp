#include "LevelIo.h"

#include "LevelJson.h"
#include "level/AtomicFile.h"
#include "level/LevelFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace LevelIo {
namespace {

constexpr const char* kLoadError = "There was an error loading the level!";

bool ReadWhole(const std::string& path, std::string& bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

Format FormatOf(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    if (extension == ".gvl")
        return Format::LevelFile;
    if (extension == ".json")
        return Format::Json;
    return Format::Unknown;
}

LoadResult Load(const std::string& path) {
    LoadResult result;
    if (FormatOf(path) != Format::Json) {
        result.level = LevelFile::Read(path);
        if (!result.level)
            result.error = kLoadError;
        return result;
    }
    std::string text;
    if (!ReadWhole(path, text)) {
        result.error = kLoadError;
        return result;
    }
    LevelJson::ReadResult parsed = LevelJson::Read(text);
    result.level = std::move(parsed.level);
    result.error = std::move(parsed.error);
    return result;
}

bool Save(const LevelData& level, const std::string& path) {
    if (FormatOf(path) == Format::Json)
        return AtomicFile::WriteWhole(path, LevelJson::Write(level));
    return LevelFile::Write(level, path);
}

} // namespace LevelIo

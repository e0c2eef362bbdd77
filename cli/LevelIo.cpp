#include "LevelIo.h"

#include "LevelJson.h"
#include "level/AtomicFile.h"
#include "level/LevelFile.h"
#include "level/Utf16.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>

namespace LevelIo {
namespace {

// Reads a whole regular file into bytes; "" on success, else the reason.
// A file longer than any document is not read: refusal then says why.
std::string ReadDocument(const std::string& path, std::string& bytes, std::string& refusal) {
    FileOps& files = FileOps::Default();
    const int fd = files.OpenToRead(path);
    if (fd < 0)
        return std::strerror(errno);
    std::string reason;
    FileStat info;
    if (!files.Stat(fd, info))
        reason = std::strerror(errno);
    else if (S_ISDIR(info.st_mode))
        reason = "is a directory";
    else if (!S_ISREG(info.st_mode))
        reason = "is not a regular file";
    else
        refusal = LevelJson::SizeProblem(std::uint64_t(info.st_size));
    for (char block[64 * 1024]; reason.empty() && refusal.empty();) {
        const long got = files.Read(fd, block, sizeof block);
        if (got < 0)
            reason = std::strerror(errno);
        if (got <= 0)
            break;
        bytes.append(block, std::size_t(got));
    }
    (void)files.Close(fd);
    return reason;
}

LoadResult FromDocument(std::string_view text) {
    LevelJson::ReadResult parsed = LevelJson::Read(text);
    LoadResult result;
    result.level = std::move(parsed.level);
    result.error = std::move(parsed.error);
    return result;
}

} // namespace

LoadResult LoadFailure(const std::string& reason) {
    LoadResult result;
    result.error = "There was an error loading the level! (" + reason + ")";
    return result;
}

LoadResult FromLevelFile(LevelFile::ReadResult read) {
    if (!read)
        return LoadFailure(read.failure);
    LoadResult result;
    result.level = std::move(read.level);
    return result;
}

Format FormatOf(const std::string& path) {
    std::string extension = Utf16::Utf8Of(Utf16::PathOf(path).extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return FormatNamed(extension.empty() ? extension : extension.substr(1));
}

Format FormatNamed(std::string_view name) {
    if (name == "gvl")
        return Format::LevelFile;
    if (name == "json")
        return Format::Json;
    return Format::Unknown;
}

LoadResult Load(const std::string& path, Format format) {
    try {
        if (format != Format::Json)
            return FromLevelFile(LevelFile::Read(path));
        std::string text;
        std::string refusal;
        if (std::string reason = ReadDocument(path, text, refusal); !reason.empty())
            return LoadFailure(reason);
        if (!refusal.empty()) {
            LoadResult result;
            result.error = std::move(refusal);
            return result;
        }
        return FromDocument(text);
    } catch (const std::bad_alloc&) {
        return LoadFailure("out of memory");
    }
}

LoadResult Parse(std::string_view bytes, Format format) {
    try {
        if (format != Format::Json)
            return FromLevelFile(LevelFile::Parse(
                std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
        return FromDocument(bytes);
    } catch (const std::bad_alloc&) {
        return LoadFailure("out of memory");
    }
}

std::string Serialize(const LevelData& level, Format format) {
    return format == Format::Json ? LevelJson::Write(level) : LevelFile::Serialize(level);
}

bool Save(const LevelData& level, const std::string& path, Format format) {
    if (format == Format::Json)
        return AtomicFile::WriteWhole(path, LevelJson::Write(level));
    return LevelFile::Write(level, path);
}

} // namespace LevelIo

/*
 * Turns level files and JSON documents into LevelData and back, for paths, bytes in memory and
 * output streams. Only Format::Json picks the JSON branch; Unknown is handled as a level file, so
 * a caller that cares must settle the form first. Either way a load ends in a LoadResult holding a
 * level or a message. Saving goes through an AtomicFile that is opened, written and then
 * committed, and a return before the commit leaves an older file in place.
 */
#include "LevelIo.h"

#include "LevelJson.h"
#include "level/AtomicFile.h"
#include "level/FileOps.h"
#include "level/LevelFile.h"
#include "level/Utf16.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <span>

namespace LevelIo {
namespace {

// Reads the document of a regular file piece by piece. A file longer than
// any document is not read.
LoadResult LoadDocument(const std::string& path) {
    FileOps& files = FileOps::Default();
    const int fd = files.OpenToRead(path);
    if (fd < 0)
        return LoadFailure(std::strerror(errno));
    // Closes the descriptor on every return below, the early refusals included. It is set up after
    // the check of fd, so the result of a failed open never reaches Close.
    struct Closer {
        FileOps& files;
        int fd;
        ~Closer() { (void)files.Close(fd); }
    } closer{files, fd};
    FileStat info;
    if (!files.Stat(fd, info))
        return LoadFailure(std::strerror(errno));
    if (S_ISDIR(info.st_mode))
        return LoadFailure("is a directory");
    if (!S_ISREG(info.st_mode))
        return LoadFailure("is not a regular file");
    LoadResult result;
    // The size alone decides here, before a byte is read: 3221225472 bytes pass, 3221225473 are
    // refused.
    result.error = LevelJson::SizeProblem(std::uint64_t(info.st_size));
    if (!result.error.empty())
        return result;
    // A failed read is handed to the parser as 0 bytes, the same as the end of the document. The
    // errno is therefore kept here and looked at before the parser's result; otherwise a disk
    // error would be reported as a syntax error in a document cut short.
    int readError = 0;
    LevelJson::ReadResult parsed = LevelJson::ReadPieces(
        [&](char* into, std::size_t size) -> std::size_t {
            for (;;) {
                const long got = files.Read(fd, into, size);
                // A signal can interrupt a read before any byte arrives; the read is then repeated
                // rather than counted as a failure.
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                    readError = errno;
                return got > 0 ? std::size_t(got) : 0;
            }
        },
        std::size_t(info.st_size));
    if (readError != 0)
        return LoadFailure(std::strerror(readError));
    result.level = std::move(parsed.level);
    result.error = std::move(parsed.error);
    return result;
}

std::string WriteFailure(const AtomicFile& file) {
    return file.error() != 0 ? std::strerror(file.error()) : "the file could not be written";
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

// "map.JSON" gives ".JSON", then ".json", then "json". A path without an extension is passed on as
// the empty string, because substr(1) on it would throw, and comes out as Unknown.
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

LoadResult Load(const std::string& path, Format format, CellReadObserver* observer) {
    try {
        if (format != Format::Json)
            return FromLevelFile(LevelFile::Read(path, observer));
        return LoadDocument(path);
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

void Print(const LevelData& level, Format format, std::ostream& out) {
    if (format != Format::Json) {
        // The level file is built whole in memory before it is written, while the JSON branch
        // below passes on one piece at a time.
        const std::string bytes = LevelFile::Serialize(level);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return;
    }
    LevelJson::Write(level, [&](std::string_view piece) {
        out.write(piece.data(), std::streamsize(piece.size()));
    });
}

std::string Save(const LevelData& level, const std::string& path, Format format) {
    AtomicFile file(path);
    if (!file.Open())
        return WriteFailure(file);
    if (format == Format::Json)
        LevelJson::Write(level, [&](std::string_view piece) { file.Write(piece); });
    else if (!LevelFile::WriteInto(level, file))
        return "the level's layers do not match its size";
    return file.Commit() ? std::string() : WriteFailure(file);
}

std::string WriteFile(const std::string& path, std::string_view text, FileOps& ops) {
    AtomicFile file(path, ops, AtomicFile::Fallback::None, AtomicFile::Lines::Text);
    if (!file.Open())
        return WriteFailure(file);
    file.Write(text);
    return file.Commit() ? std::string() : WriteFailure(file);
}

} // namespace LevelIo

#include "level/LevelFile.h"

#include "level/AtomicFile.h"
#include "level/CellInterleave.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kTitleLimit = 99;
constexpr std::size_t kTextLimit = 2047;
// Each string and script slot ends with at least its terminator.
constexpr std::uint64_t kMinimumTextBytes = LevelData::kStringCount + LevelData::kScriptCount;
constexpr std::size_t kCellBlock = 256 * 1024;
constexpr std::uint8_t kHeader[4] = {0x00, 0x00, 0x01, 0x00};

// Bytes from memory or from an open file, read in large blocks. Knows how
// many bytes are left, so that sizes can be checked before allocating.
class ByteSource {
public:
    explicit ByteSource(std::span<const std::uint8_t> bytes)
        : cursor(bytes.data()), end(bytes.data() + bytes.size()) {}

    ByteSource(int fileDescriptor, std::uint64_t fileSize)
        : fd(fileDescriptor), unread(fileSize), buffer(64 * 1024) {
        cursor = end = buffer.data();
    }

    std::uint64_t Remaining() const { return std::uint64_t(end - cursor) + unread; }

    bool ReadBytes(std::uint8_t* destination, std::size_t count) {
        std::size_t fromBuffer = std::min<std::size_t>(count, std::size_t(end - cursor));
        std::memcpy(destination, cursor, fromBuffer);
        cursor += fromBuffer;
        destination += fromBuffer;
        count -= fromBuffer;
        if (count == 0)
            return true;
        if (count >= buffer.size())
            return ReadFromFile(destination, count);
        if (!Refill() || std::size_t(end - cursor) < count)
            return false;
        std::memcpy(destination, cursor, count);
        cursor += count;
        return true;
    }

    // Reads a NUL-terminated text, keeping at most limit characters and
    // dropping the rest. False when the bytes end before the terminator.
    bool ReadText(std::string& text, std::size_t limit) {
        text.clear();
        for (;;) {
            const auto* nul =
                static_cast<const std::uint8_t*>(std::memchr(cursor, 0, std::size_t(end - cursor)));
            const std::uint8_t* stop = nul ? nul : end;
            std::size_t room = limit - text.size();
            std::size_t take = std::min<std::size_t>(room, std::size_t(stop - cursor));
            text.append(reinterpret_cast<const char*>(cursor), take);
            if (nul) {
                cursor = nul + 1;
                return true;
            }
            cursor = end;
            if (!Refill())
                return false;
        }
    }

private:
    bool Refill() {
        if (fd < 0 || unread == 0)
            return false;
        std::size_t want = std::size_t(std::min<std::uint64_t>(unread, buffer.size()));
        if (!ReadFromFile(buffer.data(), want))
            return false;
        cursor = buffer.data();
        end = cursor + want;
        return true;
    }

    bool ReadFromFile(std::uint8_t* destination, std::size_t count) {
        if (fd < 0 || count > unread)
            return false;
        while (count > 0) {
            ssize_t got = ::read(fd, destination, count);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            destination += got;
            count -= std::size_t(got);
            unread -= std::uint64_t(got);
        }
        return true;
    }

    const std::uint8_t* cursor = nullptr;
    const std::uint8_t* end = nullptr;
    int fd = -1;
    std::uint64_t unread = 0;
    std::vector<std::uint8_t> buffer;
};

std::int32_t LittleEndian32(const std::uint8_t* bytes) {
    return std::int32_t(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                        std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
}

std::optional<LevelData> ParseFrom(ByteSource& source) {
    LevelData level;
    std::uint8_t fixed[12];
    if (!source.ReadBytes(fixed, 4)) // the header is not examined
        return std::nullopt;
    if (!source.ReadText(level.title, kTitleLimit) ||
        !source.ReadText(level.description, kTextLimit) || !source.ReadBytes(fixed, 12))
        return std::nullopt;
    std::copy_n(fixed, 4, level.playersAllowed.begin());
    const std::int32_t width = LittleEndian32(fixed + 4);
    const std::int32_t height = LittleEndian32(fixed + 8);
    if (width < 0 || height < 0 || width > LevelFile::kMaxDimension ||
        height > LevelFile::kMaxDimension)
        return std::nullopt;
    const std::uint64_t cellCount = std::uint64_t(width) * std::uint64_t(height);
    if (source.Remaining() < 2 * cellCount + kMinimumTextBytes)
        return std::nullopt;

    level.width = width;
    level.height = height;
    level.background = CellLayer::ForOverwrite(width, height);
    level.foreground = CellLayer::ForOverwrite(width, height);
    std::vector<std::uint8_t> pairs(2 * std::min<std::uint64_t>(cellCount, kCellBlock));
    for (std::uint64_t done = 0; done < cellCount;) {
        std::size_t count = std::size_t(std::min<std::uint64_t>(cellCount - done, kCellBlock));
        if (!source.ReadBytes(pairs.data(), 2 * count))
            return std::nullopt;
        SplitCellPairs(pairs.data(), count, level.background.data() + done,
                       level.foreground.data() + done);
        done += count;
    }

    for (auto& text : level.strings)
        if (!source.ReadText(text, kTextLimit))
            return std::nullopt;
    for (auto& text : level.scripts)
        if (!source.ReadText(text, kTextLimit))
            return std::nullopt;
    return level;
}

bool LayersMatch(const LevelData& level) {
    auto fits = [&](const CellLayer& layer) {
        return layer.isAllocated() && layer.width() == level.width &&
               layer.height() == level.height;
    };
    return fits(level.background) && fits(level.foreground);
}

template <typename Sink> void EmitLevel(const LevelData& level, Sink& sink) {
    // A text ends at its first 00 byte, which is also its terminator.
    auto text = [&](const std::string& value) {
        sink.Write(value.c_str(), std::min(value.find('\0'), value.size()) + 1);
    };
    auto integer = [&](std::int32_t value) {
        const std::uint32_t bits = std::uint32_t(value);
        const std::uint8_t bytes[4] = {std::uint8_t(bits), std::uint8_t(bits >> 8),
                                       std::uint8_t(bits >> 16), std::uint8_t(bits >> 24)};
        sink.Write(bytes, 4);
    };
    sink.Write(kHeader, 4);
    text(level.title);
    text(level.description);
    sink.Write(level.playersAllowed.data(), 4);
    integer(level.width);
    integer(level.height);

    const std::size_t cellCount = level.background.cellCount();
    std::vector<std::uint8_t> pairs(2 * std::min(cellCount, kCellBlock));
    for (std::size_t done = 0; done < cellCount;) {
        std::size_t count = std::min(cellCount - done, kCellBlock);
        JoinCellPairs(level.background.data() + done, level.foreground.data() + done, count,
                      pairs.data());
        sink.Write(pairs.data(), 2 * count);
        done += count;
    }
    for (const auto& value : level.strings)
        text(value);
    for (const auto& value : level.scripts)
        text(value);
}

struct StringSink {
    std::string bytes;
    void Write(const void* data, std::size_t size) {
        bytes.append(static_cast<const char*>(data), size);
    }
};

} // namespace

namespace LevelFile {

std::optional<LevelData> Parse(std::span<const std::uint8_t> bytes) {
    ByteSource source(bytes);
    return ParseFrom(source);
}

std::optional<LevelData> Read(const std::string& path) {
    // Non-blocking, so that a FIFO or device named as a level is refused
    // below instead of waiting for a writer; regular files ignore the flag.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<LevelData> level;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        ByteSource source(fd, std::uint64_t(info.st_size));
        level = ParseFrom(source);
    }
    ::close(fd);
    return level;
}

std::string Serialize(const LevelData& level) {
    StringSink sink;
    if (LayersMatch(level))
        EmitLevel(level, sink);
    return std::move(sink.bytes);
}

bool Write(const LevelData& level, const std::string& path, FileOps& ops) {
    if (!LayersMatch(level))
        return false;
    AtomicFile file(path, ops);
    if (!file.Open())
        return false;
    EmitLevel(level, file);
    return file.Commit();
}

} // namespace LevelFile

#include "level/LevelFile.h"

#include "level/AtomicFile.h"
#include "level/CellInterleave.h"
#include "level/PageBlock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using LevelFile::kTextLimit;
using LevelFile::kTitleLimit;
// Each string and script slot ends with at least its terminator.
constexpr std::uint64_t kMinimumTextBytes = LevelData::kStringCount + LevelData::kScriptCount;
constexpr std::size_t kCellBlock = 256 * 1024;
// Cell bytes read from the file at a time, into a page-aligned block.
constexpr std::size_t kReadBlock = 512 * 1024;
constexpr std::size_t kPage = 4096;
constexpr std::uint8_t kHeader[4] = {0x00, 0x00, 0x01, 0x00};

// Bytes from memory or from an open file, read in large blocks. Knows how
// many bytes there are and how many are left, so that sizes can be checked
// before allocating and a short file can say how short it is.
class ByteSource {
public:
    explicit ByteSource(std::span<const std::uint8_t> bytes)
        : cursor(bytes.data()), end(bytes.data() + bytes.size()), total(bytes.size()) {}

    ByteSource(int fileDescriptor, std::uint64_t fileSize)
        : fd(fileDescriptor), unread(fileSize), total(fileSize), buffer(64 * 1024) {
        cursor = end = buffer.data();
    }

    std::uint64_t Remaining() const { return std::uint64_t(end - cursor) + unread; }
    std::uint64_t Size() const { return total; }
    std::uint64_t Consumed() const { return total - Remaining(); }
    // The error of a failed read call, 0 when the bytes simply ran out.
    int ReadError() const { return readError; }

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

    // Hands over up to count bytes already read ahead (for bytes in memory:
    // all of them), without copying, and consumes them.
    std::span<const std::uint8_t> TakeBuffered(std::uint64_t count) {
        const std::size_t take =
            std::size_t(std::min<std::uint64_t>(count, std::uint64_t(end - cursor)));
        const std::span<const std::uint8_t> bytes(cursor, take);
        cursor += take;
        return bytes;
    }

    // Reads count bytes from the file straight into destination, once
    // nothing is read ahead any more.
    bool ReadDirect(std::uint8_t* destination, std::size_t count) {
        return cursor == end && ReadFromFile(destination, count);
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
            const long got = FileOps::Default().Read(fd, destination, count);
            if (got < 0)
                readError = errno;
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
    std::uint64_t total = 0;
    int readError = 0;
    std::vector<std::uint8_t> buffer;
};

std::int32_t LittleEndian32(const std::uint8_t* bytes) {
    return std::int32_t(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                        std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
}

LevelFile::ReadResult Failure(std::string reason) {
    LevelFile::ReadResult result;
    result.failure = std::move(reason);
    return result;
}

// The bytes ran out (or a read failed) where `stillNeeded` more were the
// least the file could still hold. While the cells are read, that least size
// is the one of every level of this size and these title and description.
LevelFile::ReadResult ShortFile(const ByteSource& source, std::uint64_t stillNeeded,
                                bool sizeKnown = false) {
    if (source.ReadError() != 0)
        return Failure(std::strerror(source.ReadError()));
    LevelFile::ReadResult result =
        Failure("the file ends after " + std::to_string(source.Size()) + " bytes; " +
                (sizeKnown ? "a level of this size" : "it") + " needs at least " +
                std::to_string(source.Consumed() + stillNeeded));
    result.cutShort = true;
    return result;
}

std::string OutOfRange(const char* name, std::int32_t value) {
    return std::string(name) + " " + std::to_string(value) + " is out of range 0.." +
           std::to_string(LevelFile::kMaxDimension);
}

// Splits the cell pairs straight out of the bytes read ahead, then reads
// the rest in blocks into a page-aligned buffer: the file is read ahead in
// whole blocks from its start, so these reads start on a page of the file
// and the kernel's copy runs aligned at both ends. A pair cut by a block's
// end is joined with the next block's first byte in front of it.
bool ReadCells(ByteSource& source, std::uint64_t cellCount, LevelData& level,
               CellReadObserver* observer) {
    std::uint8_t* background = level.background.data();
    std::uint8_t* foreground = level.foreground.data();
    const std::span<const std::uint8_t> ahead = source.TakeBuffered(2 * cellCount);
    std::uint64_t done = ahead.size() / 2;
    SplitCellPairs(ahead.data(), std::size_t(done), background, foreground);
    if (observer != nullptr)
        observer->Filled(done);
    bool cut = ahead.size() % 2 != 0;
    if (done == cellCount)
        return true;

    PageBlock block(kPage + kReadBlock);
    std::uint8_t* const read = block.data() + kPage;
    if (cut)
        read[-1] = ahead.back();
    while (done < cellCount) {
        const std::uint64_t left = 2 * (cellCount - done) - (cut ? 1 : 0);
        const std::size_t count = std::size_t(std::min<std::uint64_t>(left, kReadBlock));
        if (!source.ReadDirect(read, count))
            return false;
        const std::uint8_t* pairs = cut ? read - 1 : read;
        const std::size_t bytes = count + (cut ? 1 : 0);
        SplitCellPairs(pairs, bytes / 2, background + done, foreground + done);
        done += bytes / 2;
        if (observer != nullptr)
            observer->Filled(done);
        cut = bytes % 2 != 0;
        if (cut)
            read[-1] = pairs[bytes - 1];
    }
    return true;
}

// Tells the observer, if any, that the read failed, unless Succeeded was
// called: on the way out of the parse, before the layers are freed.
class ObserverGuard {
public:
    explicit ObserverGuard(CellReadObserver* observer) : watching(observer) {}
    ~ObserverGuard() {
        if (watching != nullptr)
            watching->Abandoned();
    }
    ObserverGuard(const ObserverGuard&) = delete;
    ObserverGuard& operator=(const ObserverGuard&) = delete;
    void Succeeded() { watching = nullptr; }

private:
    CellReadObserver* watching;
};

LevelFile::ReadResult ParseFrom(ByteSource& source, CellReadObserver* observer) {
    // The least that must follow each field: one terminator per text, the
    // twelve bytes of flags and size, and the cells once the size is known.
    constexpr std::uint64_t kAfterTexts = kMinimumTextBytes;
    constexpr std::uint64_t kAfterDescription = 12 + kAfterTexts;
    constexpr std::uint64_t kAfterTitle = 1 + kAfterDescription;
    constexpr std::uint64_t kAfterHeader = 1 + kAfterTitle;

    LevelData level;
    std::uint8_t fixed[12];
    if (source.Remaining() < 4 + kAfterHeader || !source.ReadBytes(fixed, 4))
        return ShortFile(source, 4 + kAfterHeader); // the header is not examined
    if (!source.ReadText(level.title, kTitleLimit))
        return ShortFile(source, 1 + kAfterTitle);
    if (!source.ReadText(level.description, kTextLimit))
        return ShortFile(source, 1 + kAfterDescription);
    if (source.Remaining() < kAfterDescription || !source.ReadBytes(fixed, 12))
        return ShortFile(source, kAfterDescription);
    std::copy_n(fixed, 4, level.playersAllowed.begin());
    const std::int32_t width = LittleEndian32(fixed + 4);
    const std::int32_t height = LittleEndian32(fixed + 8);
    if (width < 0 || width > LevelFile::kMaxDimension)
        return Failure(OutOfRange("width", width));
    if (height < 0 || height > LevelFile::kMaxDimension)
        return Failure(OutOfRange("height", height));
    const std::uint64_t cellCount = std::uint64_t(width) * std::uint64_t(height);
    if (source.Remaining() < 2 * cellCount + kAfterTexts)
        return ShortFile(source, 2 * cellCount + kAfterTexts, true);

    level.width = width;
    level.height = height;
    level.background = CellLayer(width, height);
    level.foreground = CellLayer(width, height);
    CellLayer::FaultInTogether(level.background, level.foreground);
    if (observer != nullptr)
        observer->Started(level.background.data(), level.foreground.data(), width, height);
    ObserverGuard guard(observer);
    const std::uint64_t leastTotal = source.Consumed() + 2 * cellCount + kAfterTexts;
    if (!ReadCells(source, cellCount, level, observer))
        return ShortFile(source, leastTotal - source.Consumed(), true);

    std::uint64_t textsLeft = kMinimumTextBytes; // terminators still to come
    auto readSlots = [&](auto& slots) {
        for (auto& text : slots) {
            if (!source.ReadText(text, kTextLimit))
                return false;
            --textsLeft;
        }
        return true;
    };
    if (!readSlots(level.strings) || !readSlots(level.scripts))
        return ShortFile(source, textsLeft);
    LevelFile::ReadResult result;
    result.level = std::move(level);
    guard.Succeeded();
    return result;
}

// Parses, turning a failed allocation into a failed read: a level too large
// for the memory left must not take the program down.
LevelFile::ReadResult ParseGuarded(ByteSource& source, CellReadObserver* observer = nullptr) {
    try {
        return ParseFrom(source, observer);
    } catch (const std::bad_alloc&) {
        return Failure("out of memory");
    }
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

ReadResult Parse(std::span<const std::uint8_t> bytes) {
    ByteSource source(bytes);
    return ParseGuarded(source);
}

ReadResult Read(const std::string& path, CellReadObserver* observer) {
    // A FIFO or device named as a level is refused below instead of
    // waiting for a writer.
    FileOps& files = FileOps::Default();
    const int fd = files.OpenToRead(path);
    if (fd < 0)
        return Failure(std::strerror(errno));
    ReadResult result;
    FileStat info;
    if (!files.Stat(fd, info)) {
        result.failure = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        result.failure = "is a directory";
    } else if (!S_ISREG(info.st_mode)) {
        result.failure = "is not a regular file";
    } else {
        ByteSource source(fd, std::uint64_t(info.st_size));
        result = ParseGuarded(source, observer);
    }
    (void)files.Close(fd);
    return result;
}

std::optional<DeclaredSize> ReadDeclaredSize(const std::string& path) {
    FileOps& files = FileOps::Default();
    const int fd = files.OpenToRead(path);
    if (fd < 0)
        return std::nullopt;
    std::optional<DeclaredSize> size;
    FileStat info;
    if (files.Stat(fd, info) && S_ISREG(info.st_mode)) {
        ByteSource source(fd, std::uint64_t(info.st_size));
        std::uint8_t fixed[12];
        std::string text;
        if (source.ReadBytes(fixed, 4) && source.ReadText(text, kTitleLimit) &&
            source.ReadText(text, kTextLimit) && source.ReadBytes(fixed, 12))
            size = DeclaredSize{LittleEndian32(fixed + 4), LittleEndian32(fixed + 8)};
    }
    (void)files.Close(fd);
    return size;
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

bool WriteInto(const LevelData& level, AtomicFile& file) {
    if (!LayersMatch(level))
        return false;
    EmitLevel(level, file);
    return true;
}

} // namespace LevelFile

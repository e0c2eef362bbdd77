#pragma once

#include "level/LevelData.h"
#include "level/LevelFile.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The level as a JSON document, for version control and other tools:
//
//   {"format": "tessel-level", "version": 1, "title", "description",
//    "playersAllowed": [4], "width", "height", "background": [height rows of
//    width cells], "foreground": same, "strings": [32], "scripts": [16]}
//
// Texts are the level's bytes decoded as windows-1252, so every level that the
// level file reader accepts converts to JSON and back without a byte changing.
namespace LevelJson {

constexpr std::string_view kFormat = "tessel-level";
constexpr int kVersion = 1;
// What the level file reader keeps of a text; longer texts would not survive
// a trip through the level file, so documents holding them are refused.
constexpr std::size_t kTitleLimit = LevelFile::kTitleLimit;
constexpr std::size_t kTextLimit = LevelFile::kTextLimit;

// The longest document Write gives for a level of that size that the level
// file can hold: every cell three digits long, every text at the reader's
// limit with every character a six-byte escape, and the fixed parts with
// room to spare. For the largest size, 2,685,154,556 bytes.
constexpr std::size_t LongestDocument(std::size_t width, std::size_t height) {
    const std::size_t layer = height * (5 * width + 6) + 32; // rows "\n    [255, ..., 255],"
    const auto text = [](std::size_t limit) { return 6 * limit + 8; };
    return 2 * layer + text(kTitleLimit) + 49 * text(kTextLimit) + 512;
}
constexpr std::size_t kLargestDocument =
    LongestDocument(LevelFile::kMaxDimension, LevelFile::kMaxDimension);
// Read refuses a longer document before parsing it: 3 GiB, over 500 MiB
// more than the largest level's document, for layouts with more white space.
constexpr std::size_t kMaxDocumentSize = std::size_t(3) << 30;
static_assert(kMaxDocumentSize >= kLargestDocument + (std::size_t(500) << 20));

// The document for a level, one map row per line, ending with a line feed.
// The layers must be allocated to width x height.
std::string Write(const LevelData& level);

// The same document handed on in pieces of about 64 KiB, in order, so that
// it is never held whole.
using Pieces = std::function<void(std::string_view piece)>;
void Write(const LevelData& level, const Pieces& pieces);

struct ReadResult {
    std::optional<LevelData> level; // set on success only
    std::string error;              // on failure: where and why, e.g. "width: expected ..."
};

// Reads a document. On success the level holds every level field; isOpen,
// isModified, filePath and tileMapPath keep their defaults, as after
// LevelFile::Parse. Anything not of the form above is refused, as is a
// document longer than kMaxDocumentSize or one that runs the process out of
// memory ("out of memory"). Time and memory grow linearly with the
// document, and memory never beyond what the largest level needs.
ReadResult Read(std::string_view text);

// The same on a document read piece by piece, which is never held whole:
// read fills up to size bytes and gives their count, 0 at the end. A text
// is refused as soon as it passes what its field keeps, and the document
// past kMaxDocumentSize. knownSize: the document's size when known, else 0.
using ReadFunction = std::function<std::size_t(char* into, std::size_t size)>;
ReadResult ReadPieces(const ReadFunction& read, std::size_t knownSize);

// Why Read refuses a document of that many bytes unparsed, or "" when it is
// not too long. moreFollowed: reading stopped there and the input went on.
std::string SizeProblem(std::uint64_t bytes, bool moreFollowed = false);

} // namespace LevelJson

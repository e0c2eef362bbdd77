/*
 * Turns a CellBlock into a binary form or JSON text and back. Both decoders check the size before
 * they make the block, and answer bad input, or memory that cannot be had for the block, with a
 * reason instead. Text is read in two steps: the JSON parser feeds its events to a TextReader,
 * which notes what it finds, and Check judges the notes and builds the block once the whole text
 * has been parsed.
 */
#include "level/CellBlockCodec.h"

#include "level/LayerRows.h"
#include "level/LevelFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace CellBlockCodec {
namespace {

using nlohmann::json;

constexpr std::array<char, 4> kMagic{'T', 'S', 'L', 'C'};
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kHeaderSize = 16;
// Text longer than this is no block's: the largest text block is about
// 10 MiB as written, and this leaves room for a person's layout.
constexpr std::size_t kMaxTextBytes = std::size_t(64) << 20;

// Shifting out one byte at a time gives the same result on every host byte order: 300 in 2 bytes
// becomes 2c 01.
void PutLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xff);
}

// The cast to unsigned char keeps a byte of 80 or more from being sign-extended over the higher
// bytes.
std::uint64_t GetLittleEndian(std::string_view data, std::size_t at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint64_t(static_cast<unsigned char>(data[at + i])) << (8 * i);
    return value;
}

Decoded Refused(std::string reason) {
    return {std::nullopt, std::move(reason)};
}

// The keys of a text block, in the order they are checked.
enum Field : int { kWidth, kHeight, kBackground, kForeground };
// Stands in the order of Field, since a key's index here becomes its field number.
constexpr std::array<std::string_view, 4> kKeys{"width", "height", "background", "foreground"};
constexpr int kOther = -1;

// Reads a text block in one pass of the parser's events, keeping only the
// size and the rows (LayerRowsReader); everything else is counted as
// wrong, not kept.
class TextReader {
public:
    // A scalar that is not an integer arrives as nullopt, so 2.0 is refused as a width too.
    bool null() { return Scalar(std::nullopt); }
    bool boolean(bool) { return Scalar(std::nullopt); }
    bool number_integer(std::int64_t value) { return Scalar(value); }
    bool number_unsigned(std::uint64_t value) {
        // A value above the int64 range would turn negative in the cast; held at the largest int64
        // it stays too large for a side.
        constexpr auto largest = std::uint64_t(std::numeric_limits<std::int64_t>::max());
        return Scalar(std::int64_t(std::min(value, largest)));
    }
    bool number_float(double, const std::string&) { return Scalar(std::nullopt); }
    bool string(std::string&) { return Scalar(std::nullopt); }
    bool binary(json::binary_t&) { return Scalar(std::nullopt); }
    bool start_object(std::size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(true); }
    bool end_array() { return Close(); }
    bool key(std::string& name);
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        const std::string what = error.what();
        const std::size_t tagEnd = what.find("] ");
        parseFailure = tagEnd == std::string::npos ? what : what.substr(tagEnd + 2);
        return false;
    }

    const std::string& ParseFailure() const { return parseFailure; }
    Decoded Check();

private:
    bool Scalar(std::optional<std::int64_t> value);
    bool Open(bool isArray);
    bool Close();
    LayerRowsReader* CurrentLayer() {
        return field == kBackground ? &layers[0] : field == kForeground ? &layers[1] : nullptr;
    }

    // Containers open at the moment, skipped ones included: 1 inside the top object, 2 inside a
    // layer's array, 3 inside one of its rows.
    std::size_t depth = 0;
    // The depth at which the skipped container was opened; skipping ends when Close is back at it.
    std::size_t skipFrom = 0;
    bool skipping = false;
    bool notAnObject = false;
    int field = kOther;
    std::array<bool, 4> seen{};
    std::string firstProblemKey; // a key given twice or unknown
    std::optional<std::int64_t> width, height;
    std::array<LayerRowsReader, 2> layers{LayerRowsReader(std::size_t(LevelFile::kMaxDimension)),
                                          LayerRowsReader(std::size_t(LevelFile::kMaxDimension))};
    std::string parseFailure;
};

// Only keys of the top object count. A repeated or unknown key sets field to kOther, so its value
// is passed over, and the first such key is kept for Check to report.
bool TextReader::key(std::string& name) {
    if (skipping || depth != 1)
        return true;
    const auto known = std::find(kKeys.begin(), kKeys.end(), name);
    field = kOther;
    if (known == kKeys.end()) {
        if (firstProblemKey.empty())
            firstProblemKey = json(name).dump() + ": unknown key";
    } else if (seen[std::size_t(known - kKeys.begin())]) {
        if (firstProblemKey.empty())
            firstProblemKey = json(name).dump() + ": given twice";
    } else {
        seen[std::size_t(known - kKeys.begin())] = true;
        field = int(known - kKeys.begin());
    }
    return true;
}

// Depth tells what the value is: a member of the top object, something standing where a row should
// be, or a cell.
bool TextReader::Scalar(std::optional<std::int64_t> value) {
    if (skipping)
        return true;
    if (depth == 0) {
        notAnObject = true;
    } else if (depth == 1) {
        if (field == kWidth)
            width = value;
        else if (field == kHeight)
            height = value;
    } else if (LayerRowsReader* layer = CurrentLayer()) {
        if (depth == 2)
            layer->Row(false);
        else if (depth == 3)
            layer->Cell(value);
    }
    return true;
}

// Decides whether to go into a container or skip it with all it holds. For "width": [5], depth is
// 1 and the array is not entered, so skipFrom becomes 1; the 5 is ignored, and the closing bracket
// takes depth from 2 back to 1, which ends the skip.
bool TextReader::Open(bool isArray) {
    bool descend = false;
    if (!skipping) {
        LayerRowsReader* layer = CurrentLayer();
        if (depth == 0) {
            notAnObject = isArray;
            descend = !isArray;
        } else if (depth == 1) {
            if (field == kWidth)
                width.reset();
            else if (field == kHeight)
                height.reset();
            descend = isArray && layer != nullptr;
            if (descend)
                layer->Begin(0);
        } else if (depth == 2 && layer != nullptr) {
            layer->Row(isArray);
            descend = isArray;
        } else if (depth == 3 && layer != nullptr) {
            layer->Cell(std::nullopt);
        }
        if (!descend) {
            skipping = true;
            skipFrom = depth;
        }
    }
    ++depth;
    return true;
}

bool TextReader::Close() {
    --depth;
    if (skipping && depth == skipFrom)
        skipping = false;
    return true;
}

// Must run after a complete parse. The order matters: the sides are known to be in range before
// they are multiplied, and the cell count and rows are checked before the block is allocated.
Decoded TextReader::Check() {
    if (notAnObject)
        return Refused("not a JSON object");
    if (!firstProblemKey.empty())
        return Refused(firstProblemKey);
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (!seen[i])
            return Refused(json(std::string(kKeys[i])).dump() + ": missing");
    }
    const std::string range = "expected an integer 1.." + std::to_string(MaxSide());
    if (!width || *width < 1 || *width > MaxSide())
        return Refused("\"width\": " + range);
    if (!height || *height < 1 || *height > MaxSide())
        return Refused("\"height\": " + range);
    const auto columns = std::size_t(*width);
    const auto rows = std::size_t(*height);
    if (columns * rows > kMaxTextCells)
        return Refused(std::to_string(columns) + " x " + std::to_string(rows) +
                       " cells, but a block as text holds at most " +
                       std::to_string(kMaxTextCells));
    for (std::size_t i = 0; i < layers.size(); ++i) {
        std::string problem = layers[i].Check(std::string(kKeys[kBackground + i]), columns, rows);
        if (!problem.empty())
            return Refused(std::move(problem));
    }
    CellBlock block{int(columns), int(rows)};
    layers[0].Finish("background", columns, rows, block.Tiles().data());
    layers[1].Finish("foreground", columns, rows, block.Elements().data());
    return {std::move(block), {}};
}

} // namespace

int MaxSide() {
    return LevelFile::kMaxDimension;
}

// Bytes 0-3 hold the mark, 4-5 the version, 6-7 zero, 8-11 the width and 12-15 the height; the
// tiles and then the elements follow. A 3 x 2 block takes 16 + 2 * 6 = 28 bytes.
std::string EncodeBinary(const CellBlock& block) {
    std::string out;
    out.reserve(kHeaderSize + 2 * block.CellCount());
    out.append(kMagic.data(), kMagic.size());
    PutLittleEndian(out, kVersion, 2);
    PutLittleEndian(out, 0, 2);
    PutLittleEndian(out, std::uint32_t(block.Width()), 4);
    PutLittleEndian(out, std::uint32_t(block.Height()), 4);
    out.append(reinterpret_cast<const char*>(block.Tiles().data()), block.CellCount());
    out.append(reinterpret_cast<const char*>(block.Elements().data()), block.CellCount());
    return out;
}

Decoded DecodeBinary(std::string_view data) {
    // The length comes first: the header fields read below need these 16 bytes, and the
    // subtraction further down would wrap without them.
    if (data.size() < kHeaderSize || !std::equal(kMagic.begin(), kMagic.end(), data.begin()))
        return Refused("not Tessel cell data");
    const std::uint64_t version = GetLittleEndian(data, 4, 2);
    if (version != kVersion || GetLittleEndian(data, 6, 2) != 0)
        return Refused("cell data of version " + std::to_string(version) +
                       ", but this Tessel reads version 1");
    // Kept unsigned and 64 bits wide, so a width of ffffffff is seen as too large and not as -1.
    const std::uint64_t width = GetLittleEndian(data, 8, 4);
    const std::uint64_t height = GetLittleEndian(data, 12, 4);
    const auto most = std::uint64_t(MaxSide());
    if (width < 1 || height < 1 || width > most || height > most)
        return Refused("a block of " + std::to_string(width) + " x " + std::to_string(height) +
                       " cells, but a side is 1.." + std::to_string(most));
    const std::uint64_t cells = width * height;
    // The length must match exactly, with nothing after the elements. Checked before the
    // allocation, it also keeps a short input from claiming a large block.
    if (data.size() - kHeaderSize != 2 * cells)
        return Refused(std::to_string(data.size()) + " bytes, but a block of " +
                       std::to_string(width) + " x " + std::to_string(height) + " cells takes " +
                       std::to_string(kHeaderSize + 2 * cells));
    try {
        CellBlock block{int(width), int(height)};
        const char* at = data.data() + kHeaderSize;
        std::memcpy(block.Tiles().data(), at, cells);
        std::memcpy(block.Elements().data(), at + cells, cells);
        return {std::move(block), {}};
    } catch (const std::bad_alloc&) {
        return Refused("out of memory");
    }
}

std::optional<std::string> EncodeText(const CellBlock& block) {
    // Check refuses these sizes too, a side of 0 or more than kMaxTextCells cells, so no text is
    // written that it would turn down for them.
    if (block.IsEmpty() || block.CellCount() > kMaxTextCells)
        return std::nullopt;
    const auto stride = std::size_t(block.Height());
    std::string out = "{\n  \"width\": " + std::to_string(block.Width()) +
                      ",\n  \"height\": " + std::to_string(block.Height()) +
                      ",\n  \"background\": ";
    // An estimate for both layers together; the string grows if it falls short.
    out.reserve(out.size() + 10 * block.CellCount() + 64);
    LayerRows::Append(out, block.Tiles().data(), stride, block.Width(), block.Height());
    out += ",\n  \"foreground\": ";
    LayerRows::Append(out, block.Elements().data(), stride, block.Width(), block.Height());
    out += "\n}\n";
    return out;
}

Decoded DecodeText(std::string_view text) {
    if (text.size() > kMaxTextBytes)
        return Refused("text of " + std::to_string(text.size()) +
                       " bytes, longer than any cell block's");
    // The parser takes a 00 byte for the end of its input.
    if (text.find('\0') != std::string_view::npos)
        return Refused("text holding a 00 byte");
    try {
        TextReader reader;
        // Every event of the reader but parse_error returns true, so false here means the parser
        // itself reported an error; wrong keys, sizes or rows wait for Check.
        if (!json::sax_parse(text.begin(), text.end(), &reader))
            return Refused("not JSON (" + reader.ParseFailure() + ")");
        return reader.Check();
    } catch (const std::bad_alloc&) {
        // Covers the memory taken during the parse as well as the block made in Check.
        return Refused("out of memory");
    }
}

} // namespace CellBlockCodec

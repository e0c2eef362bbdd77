/*
 * Writes a level as JSON text by hand, so that each map row keeps its own line, and leaves reading
 * to LevelJsonReader. Write gathers text in one buffer; the layers may hand it on and empty it
 * midway, and whatever is left goes out at the end. The version that returns a string runs the
 * same code and joins the pieces, so both give the same bytes.
 */
#include "LevelJson.h"

#include "LevelJsonReader.h"
#include "level/LayerRows.h"
#include "level/Windows1252.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cstdio>

namespace LevelJson {
namespace {

using nlohmann::json;

// A text as a JSON string. The library escapes the controls below U+0020;
// DEL and the C1 controls (bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D) are escaped
// too, so that no character of a level is invisible in the document.
std::string Quoted(std::string_view bytes) {
    const std::string dumped = json(Windows1252::ToUtf8(bytes)).dump();
    std::string out;
    out.reserve(dumped.size());
    for (std::size_t i = 0; i < dumped.size(); ++i) {
        const auto c = static_cast<unsigned char>(dumped[i]);
        // In UTF-8, U+0080 to U+009F are 0xC2 followed by 0x80 to 0x9F. No lower bound is needed,
        // since a continuation byte is at least 0x80; U+00A0 (C2 A0) stays as it is.
        const bool c1 =
            c == 0xC2 && i + 1 < dumped.size() && static_cast<unsigned char>(dumped[i + 1]) <= 0x9F;
        if (c != 0x7F && !c1) {
            out += dumped[i];
            continue;
        }
        const unsigned codePoint = c1 ? static_cast<unsigned char>(dumped[++i]) : c;
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", codePoint);
        out += escape;
    }
    return out;
}

void AppendNumber(std::string& out, int value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// What Write has not yet handed on: about this much at a time.
constexpr std::size_t kPiece = 64 * 1024;

// The view given to pieces is good only during the call, because the buffer is then emptied and
// filled again.
void HandOn(std::string& out, const Pieces& pieces) {
    pieces(out);
    out.clear();
}

void AppendLayer(std::string& out, std::string_view key, const LevelData& level,
                 const CellLayer& layer, bool last, const Pieces& pieces) {
    out += "  \"";
    out += key;
    out += "\": ";
    LayerRows::Append(out, layer.data(), std::size_t(level.height), level.width, level.height,
                      [&](std::string& piece) { HandOn(piece, pieces); }, kPiece);
    out += last ? "\n" : ",\n";
}

template <std::size_t N>
void AppendTexts(std::string& out, std::string_view key, const std::array<std::string, N>& texts,
                 bool last) {
    out += "  \"";
    out += key;
    out += "\": [";
    for (std::size_t i = 0; i < N; ++i) {
        out += i == 0 ? "\n    " : ",\n    ";
        out += Quoted(texts[i]);
    }
    out += "\n  ]";
    out += last ? "\n" : ",\n";
}

} // namespace

std::string Write(const LevelData& level) {
    std::string document;
    // A starting size, not a bound: 10 x 10 reserves 1312 bytes, and long texts or many
    // three-digit cells make the string grow. The casts come first so that the product is not
    // computed in int.
    document.reserve(512 + 8 * std::size_t(level.width) * std::size_t(level.height));
    Write(level, [&](std::string_view piece) { document += piece; });
    return document;
}

void Write(const LevelData& level, const Pieces& pieces) {
    std::string out;
    out.reserve(2 * kPiece);
    out += "{\n  \"format\": ";
    out += json(kFormat).dump();
    out += ",\n  \"version\": ";
    AppendNumber(out, kVersion);
    out += ",\n  \"title\": " + Quoted(level.title);
    out += ",\n  \"description\": " + Quoted(level.description);
    out += ",\n  \"playersAllowed\": [";
    for (std::size_t i = 0; i < level.playersAllowed.size(); ++i) {
        if (i > 0)
            out += ", ";
        AppendNumber(out, level.playersAllowed[i]);
    }
    // Width and height must stay ahead of the layers: the reader makes room for all cells at once
    // only when it already knows both.
    out += "],\n  \"width\": ";
    AppendNumber(out, level.width);
    out += ",\n  \"height\": ";
    AppendNumber(out, level.height);
    out += ",\n";
    AppendLayer(out, "background", level, level.background, false, pieces);
    AppendLayer(out, "foreground", level, level.foreground, false, pieces);
    AppendTexts(out, "strings", level.strings, false);
    AppendTexts(out, "scripts", level.scripts, true);
    out += "}\n";
    // Hands on what the layers left in the buffer, with all the strings and scripts; without it
    // the document would lose its end.
    HandOn(out, pieces);
}

ReadResult Read(std::string_view text) {
    return LevelJsonReader::Read(text);
}

ReadResult ReadPieces(const ReadFunction& read, std::size_t knownSize) {
    return LevelJsonReader::Read(read, kMaxDocumentSize, knownSize);
}

std::string SizeProblem(std::uint64_t bytes, bool moreFollowed) {
    // The limit itself is allowed. With moreFollowed even a smaller count is refused, and the
    // message says "more than" because the full length is not known.
    if (bytes <= kMaxDocumentSize && !moreFollowed)
        return {};
    return "document: " + std::string(moreFollowed ? "more than " : "") + std::to_string(bytes) +
           " bytes, but the document of a level is at most " + std::to_string(kMaxDocumentSize);
}

} // namespace LevelJson

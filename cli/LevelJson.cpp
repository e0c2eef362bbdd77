#include "LevelJson.h"

#include "level/LevelFile.h"
#include "level/Windows1252.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <set>

namespace LevelJson {
namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 11> kKeys{
    "format", "version",    "title",      "description", "playersAllowed", "width",
    "height", "background", "foreground", "strings",     "scripts"};

// A text as a JSON string. The library escapes the controls below U+0020;
// DEL and the C1 controls (bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D) are escaped
// too, so that no character of a level is invisible in the document.
std::string Quoted(std::string_view bytes) {
    const std::string dumped = json(Windows1252::ToUtf8(bytes)).dump();
    std::string out;
    out.reserve(dumped.size());
    for (std::size_t i = 0; i < dumped.size(); ++i) {
        const auto c = static_cast<unsigned char>(dumped[i]);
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

void AppendLayer(std::string& out, std::string_view key, const LevelData& level,
                 const CellLayer& layer, bool last) {
    out += "  \"";
    out += key;
    out += "\": [";
    for (int y = 0; y < level.height; ++y) {
        out += y == 0 ? "\n    [" : ",\n    [";
        for (int x = 0; x < level.width; ++x) {
            if (x > 0)
                out += ", ";
            AppendNumber(out, layer[x][y]);
        }
        out += ']';
    }
    out += level.height > 0 ? "\n  ]" : "]";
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

// Checks one document, collecting the level; the first refusal wins and its
// message says where the document goes wrong.
class DocumentReader {
public:
    bool Read(const json& document, LevelData& level) {
        if (!document.is_object())
            return Refuse("document", "expected an object");
        for (const auto& [key, value] : document.items()) {
            if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end())
                return Refuse(json(key).dump(), "unknown key");
        }
        for (std::string_view key : kKeys) {
            if (!document.contains(key))
                return Refuse(json(key).dump(), "missing");
        }
        const json& format = document["format"];
        if (!format.is_string() || format.get_ref<const std::string&>() != kFormat)
            return Refuse("format", "expected \"tessel-level\"");
        if (!IsInteger(document["version"], kVersion, kVersion))
            return Refuse("version", "expected 1 (the only version this tesselc reads)");

        if (!Text(document["title"], "title", kTitleLimit, level.title) ||
            !Text(document["description"], "description", kTextLimit, level.description))
            return false;

        const json& players = document["playersAllowed"];
        if (!ArrayOf(players, "playersAllowed", level.playersAllowed.size(), "integers 0..255"))
            return false;
        for (std::size_t i = 0; i < level.playersAllowed.size(); ++i) {
            if (!Byte(players[i], "playersAllowed[" + std::to_string(i) + "]",
                      level.playersAllowed[i]))
                return false;
        }

        const int maximum = LevelFile::kMaxDimension;
        if (!IsInteger(document["width"], 0, maximum))
            return Refuse("width", "expected an integer 0.." + std::to_string(maximum));
        if (!IsInteger(document["height"], 0, maximum))
            return Refuse("height", "expected an integer 0.." + std::to_string(maximum));
        level.width = document["width"].get<int>();
        level.height = document["height"].get<int>();
        if (!Layer(document["background"], "background", level, level.background) ||
            !Layer(document["foreground"], "foreground", level, level.foreground))
            return false;

        return Texts(document["strings"], "strings", level.strings) &&
               Texts(document["scripts"], "scripts", level.scripts);
    }

    const std::string& error() const { return message; }

private:
    bool Refuse(const std::string& where, const std::string& why) {
        message = where + ": " + why;
        return false;
    }

    static bool IsInteger(const json& value, std::int64_t low, std::int64_t high) {
        if (value.is_number_unsigned())
            return value.get<std::uint64_t>() <= std::uint64_t(high) &&
                   (low <= 0 || value.get<std::uint64_t>() >= std::uint64_t(low));
        if (value.is_number_integer())
            return value.get<std::int64_t>() >= low && value.get<std::int64_t>() <= high;
        return false;
    }

    bool Byte(const json& value, const std::string& where, std::uint8_t& out) {
        if (!IsInteger(value, 0, 255))
            return Refuse(where, "expected an integer 0..255");
        out = value.get<std::uint8_t>();
        return true;
    }

    // An array of count elements, each what is named.
    bool ArrayOf(const json& value, const std::string& where, std::size_t count,
                 const std::string& what) {
        if (!value.is_array())
            return Refuse(where, "expected an array of " + std::to_string(count) + " " + what);
        if (value.size() != count)
            return Refuse(where, "expected " + std::to_string(count) + " " + what + ", found " +
                                     std::to_string(value.size()));
        return true;
    }

    // The layer is allocated only once the document shows all its rows and
    // cells, so that a short document cannot make the reader reserve memory
    // for a level it does not hold.
    bool Layer(const json& rows, const std::string& where, const LevelData& level,
               CellLayer& layer) {
        const auto height = std::size_t(level.height);
        const auto width = std::size_t(level.width);
        if (!ArrayOf(rows, where, height, "rows"))
            return false;
        for (std::size_t y = 0; y < height; ++y) {
            if (!ArrayOf(rows[y], where + "[" + std::to_string(y) + "]", width, "cells"))
                return false;
        }
        layer = CellLayer(level.width, level.height);
        for (std::size_t y = 0; y < height; ++y) {
            const std::string rowWhere = where + "[" + std::to_string(y) + "]";
            for (std::size_t x = 0; x < width; ++x) {
                if (!Byte(rows[y][x], rowWhere + "[" + std::to_string(x) + "]",
                          layer[int(x)][int(y)]))
                    return false;
            }
        }
        return true;
    }

    template <std::size_t N>
    bool Texts(const json& texts, const std::string& where, std::array<std::string, N>& out) {
        if (!ArrayOf(texts, where, N, "texts"))
            return false;
        for (std::size_t i = 0; i < N; ++i) {
            if (!Text(texts[i], where + "[" + std::to_string(i) + "]", kTextLimit, out[i]))
                return false;
        }
        return true;
    }

    bool Text(const json& value, const std::string& where, std::size_t limit, std::string& out) {
        if (!value.is_string())
            return Refuse(where, "expected a text");
        const auto& utf8 = value.get_ref<const std::string&>();
        Windows1252::EncodeResult encoded = Windows1252::FromUtf8(utf8);
        if (encoded.error == Windows1252::EncodeResult::Error::InvalidUtf8)
            return Refuse(where, "not valid UTF-8");
        if (encoded.error == Windows1252::EncodeResult::Error::Unmappable) {
            char codePoint[16];
            std::snprintf(codePoint, sizeof codePoint, "U+%04X", unsigned(encoded.codePoint));
            return Refuse(where, "character " +
                                     std::to_string(CharacterNumber(utf8, encoded.offset)) + " (" +
                                     codePoint + ") is not in windows-1252");
        }
        const std::size_t nul = encoded.bytes.find('\0');
        if (nul != std::string::npos)
            return Refuse(where, "character " + std::to_string(nul + 1) +
                                     " is U+0000, which a level text cannot hold");
        if (encoded.bytes.size() > limit)
            return Refuse(where, std::to_string(encoded.bytes.size()) +
                                     " characters, but a level keeps at most " +
                                     std::to_string(limit));
        out = std::move(encoded.bytes);
        return true;
    }

    // The 1-based number of the character that starts at a byte offset.
    static std::size_t CharacterNumber(std::string_view utf8, std::size_t offset) {
        std::size_t count = 1;
        for (std::size_t i = 0; i < offset; ++i)
            count += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
        return count;
    }

    std::string message;
};

} // namespace

std::string Write(const LevelData& level) {
    std::string out;
    out.reserve(512 + 8 * std::size_t(level.width) * std::size_t(level.height));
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
    out += "],\n  \"width\": ";
    AppendNumber(out, level.width);
    out += ",\n  \"height\": ";
    AppendNumber(out, level.height);
    out += ",\n";
    AppendLayer(out, "background", level, level.background, false);
    AppendLayer(out, "foreground", level, level.foreground, false);
    AppendTexts(out, "strings", level.strings, false);
    AppendTexts(out, "scripts", level.scripts, true);
    out += "}\n";
    return out;
}

ReadResult Read(std::string_view text) {
    ReadResult result;
    // nlohmann keeps the last of two equal keys; a document that says two
    // things about one field is refused instead.
    std::set<std::string> seen;
    std::string duplicate;
    const json::parser_callback_t noteKeys = [&](int depth, json::parse_event_t event,
                                                 json& parsed) {
        if (event == json::parse_event_t::key && depth == 1 && duplicate.empty() &&
            !seen.insert(parsed.get<std::string>()).second)
            duplicate = parsed.get<std::string>();
        return true;
    };
    json document;
    try {
        document = json::parse(text.begin(), text.end(), noteKeys);
    } catch (const json::exception& e) {
        // Drop the library's "[json.exception.parse_error.101] " tag.
        std::string what = e.what();
        const std::size_t tagEnd = what.find("] ");
        result.error = tagEnd == std::string::npos ? what : what.substr(tagEnd + 2);
        return result;
    }
    if (!duplicate.empty()) {
        result.error = json(duplicate).dump() + ": given twice";
        return result;
    }
    LevelData level;
    DocumentReader reader;
    if (!reader.Read(document, level)) {
        result.error = reader.error();
        return result;
    }
    result.level = std::move(level);
    return result;
}

} // namespace LevelJson

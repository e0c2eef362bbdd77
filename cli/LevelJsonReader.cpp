#include "LevelJsonReader.h"

#include "level/LevelFile.h"
#include "level/Windows1252.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>

namespace {

using nlohmann::json;

// The keys of a level document, in the order they are checked.
enum Field : int {
    kFormat,
    kVersion,
    kTitle,
    kDescription,
    kPlayers,
    kWidth,
    kHeight,
    kBackground,
    kForeground,
    kStrings,
    kScripts,
};
constexpr std::array<std::string_view, 11> kKeys{
    "format", "version",    "title",      "description", "playersAllowed", "width",
    "height", "background", "foreground", "strings",     "scripts"};
constexpr int kUnknown = -1;
constexpr int kRepeated = -2;

// Rows and cells beyond what a map can have are counted, not kept.
constexpr std::size_t kMaxKept = std::size_t(LevelFile::kMaxDimension);
// Unknown keys are remembered, to find one given twice, up to this many bytes.
constexpr std::size_t kUnknownKeyBytes = 64 * 1024;

// The depths of a level document: the document, a key's value, an element
// of a list, a cell of a row.
constexpr std::size_t kDocument = 0;
constexpr std::size_t kFieldValue = 1;
constexpr std::size_t kElement = 2;
constexpr std::size_t kCellValue = 3;

std::string Quoted(std::string_view key) {
    return json(std::string(key)).dump();
}

bool InRange(std::int64_t value, std::int64_t low, std::int64_t high) {
    return value >= low && value <= high;
}

// The 1-based number of the character that starts at a byte offset.
std::size_t CharacterNumber(std::string_view utf8, std::size_t offset) {
    std::size_t count = 1;
    for (std::size_t i = 0; i < offset; ++i)
        count += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
    return count;
}

} // namespace

LevelJson::ReadResult LevelJsonReader::Read(std::string_view text) {
    LevelJson::ReadResult result;
    result.error = LevelJson::SizeProblem(text.size());
    if (!result.error.empty())
        return result;
    std::size_t done = 0;
    return Read(
        [&](char* into, std::size_t size) {
            const std::size_t count = std::min(size, text.size() - done);
            std::copy_n(text.data() + done, count, into);
            done += count;
            return count;
        },
        text.size(), text.size());
}

LevelJson::ReadResult LevelJsonReader::Read(const GuardedJsonInput::ReadFunction& read,
                                            std::size_t maxBytes, std::size_t knownSize) {
    LevelJson::ReadResult result;
    try {
        // Room for the cells is made at once only when the document is known
        // to be long enough to hold them.
        LevelJsonReader reader(knownSize);
        GuardedJsonInput input(
            read, [&reader] { return reader.StringPlace(); }, maxBytes);
        const bool parsed = json::sax_parse(input.begin(), input.end(), &reader);
        if (!input.Refusal().empty()) {
            result.error = input.Refusal();
            return result;
        }
        // The parser takes a 00 byte outside a text for the end of the input.
        if (!parsed) {
            result.error = reader.parseFailure;
            const std::string endOfInput = "unexpected end of input";
            const std::size_t at = result.error.find(endOfInput);
            if (input.SawNul() && at != std::string::npos)
                result.error.replace(at, endOfInput.size(), "unexpected 00 byte");
            return result;
        }
        if (input.SawNul()) {
            result.error = input.NulPlace() +
                           ": syntax error while parsing value - unexpected 00 byte; expected end "
                           "of input";
            return result;
        }
        LevelData level;
        if (!reader.Check(level)) {
            result.error = std::move(reader.message);
            return result;
        }
        result.level = std::move(level);
    } catch (const std::bad_alloc&) {
        result.level.reset();
        result.error = "out of memory";
    }
    return result;
}

bool LevelJsonReader::number_unsigned(std::uint64_t value) {
    constexpr auto largest = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    // Beyond every range a field allows either way.
    return Scalar(Value::Integer(std::int64_t(std::min(value, largest))));
}

bool LevelJsonReader::parse_error(std::size_t position, const std::string&,
                                  const nlohmann::detail::exception& error) {
    // Drop the library's "[json.exception.parse_error.101] " tag.
    const std::string what = error.what();
    const std::size_t tagEnd = what.find("] ");
    parseFailure = tagEnd == std::string::npos ? what : what.substr(tagEnd + 2);
    parseFailureByte = position;
    return false;
}

GuardedJsonInput::Place LevelJsonReader::StringPlace() const {
    // Every text longer than the level's longest is refused wherever it is;
    // only the texts' own fields are named.
    GuardedJsonInput::Place place{LevelJson::kTextLimit, {}};
    if (skipping)
        return place;
    if (depth == kFieldValue && !expectKey && field == kTitle)
        return {LevelJson::kTitleLimit, "title"};
    if (depth == kFieldValue && !expectKey && field == kDescription)
        return {LevelJson::kTextLimit, "description"};
    if (depth == kElement && field == kStrings)
        return {LevelJson::kTextLimit, "strings[" + std::to_string(strings.count) + "]"};
    if (depth == kElement && field == kScripts)
        return {LevelJson::kTextLimit, "scripts[" + std::to_string(scripts.count) + "]"};
    return place;
}

bool LevelJsonReader::key(std::string& name) {
    if (depth == kFieldValue)
        expectKey = false;
    if (skipping || depth != kFieldValue)
        return true;
    const auto known = std::find(kKeys.begin(), kKeys.end(), name);
    if (known != kKeys.end()) {
        const auto index = std::size_t(known - kKeys.begin());
        if (seen[index]) {
            if (duplicate.empty())
                duplicate = name;
            field = kRepeated;
        } else {
            seen[index] = true;
            field = int(index);
        }
        return true;
    }
    field = kUnknown;
    if (!firstUnknown || name < *firstUnknown)
        firstUnknown = name;
    if (!duplicate.empty())
        return true;
    if (unknownKeys.count(name) != 0)
        duplicate = name;
    else if (unknownKeyBytes + name.size() <= kUnknownKeyBytes) {
        unknownKeys.insert(name);
        unknownKeyBytes += name.size();
    }
    return true;
}

bool LevelJsonReader::Scalar(const Value& value) {
    if (depth == kFieldValue)
        expectKey = true;
    if (skipping)
        return true;
    switch (depth) {
    case kDocument:
        notAnObject = true;
        break;
    case kFieldValue:
        FieldValue(value);
        break;
    case kElement:
        Element(&value);
        break;
    case kCellValue:
        Cell(&value);
        break;
    default:
        break;
    }
    return true;
}

bool LevelJsonReader::Open(bool isArray) {
    bool descend = false;
    if (!skipping) {
        switch (depth) {
        case kDocument:
            notAnObject = isArray;
            descend = !isArray;
            break;
        case kFieldValue:
            descend = isArray && FieldArray();
            if (!descend)
                FieldValue({});
            break;
        case kElement:
            if (LayerRowsReader* layer = isArray ? CurrentLayer() : nullptr) {
                layer->Row(true);
                descend = true;
            } else {
                Element(nullptr);
            }
            break;
        case kCellValue:
            Cell(nullptr);
            break;
        default:
            break;
        }
        if (!descend) {
            skipping = true;
            skipFrom = depth;
        }
    }
    ++depth;
    if (depth == kFieldValue)
        expectKey = true; // the document's object opened
    return true;
}

bool LevelJsonReader::Close() {
    --depth;
    if (depth == kFieldValue)
        expectKey = true;
    if (skipping && depth == skipFrom)
        skipping = false;
    return true;
}

LayerRowsReader* LevelJsonReader::CurrentLayer() {
    return field == kBackground ? &background : field == kForeground ? &foreground : nullptr;
}

LevelJsonReader::Number LevelJsonReader::NumberOf(const Value& value) {
    return {value.kind == Value::Kind::Integer, value.integer};
}

// A text as the level keeps it, or why it cannot be kept.
LevelJsonReader::Text LevelJsonReader::TextOf(const Value& value, std::size_t limit) {
    Text text;
    if (value.kind != Value::Kind::Text)
        return text;
    text.kind = Text::Kind::Refused;
    const std::string& utf8 = *value.text;
    Windows1252::EncodeResult encoded = Windows1252::FromUtf8(utf8);
    if (encoded.error == Windows1252::EncodeResult::Error::InvalidUtf8) {
        text.value = "not valid UTF-8";
    } else if (encoded.error == Windows1252::EncodeResult::Error::Unmappable) {
        char codePoint[16];
        std::snprintf(codePoint, sizeof codePoint, "U+%04X", unsigned(encoded.codePoint));
        text.value = "character " + std::to_string(CharacterNumber(utf8, encoded.offset)) + " (" +
                     codePoint + ") is not in windows-1252";
    } else if (const std::size_t nul = encoded.bytes.find('\0'); nul != std::string::npos) {
        text.value =
            "character " + std::to_string(nul + 1) + " is U+0000, which a level text cannot hold";
    } else if (encoded.bytes.size() > limit) {
        text.value = std::to_string(encoded.bytes.size()) +
                     " characters, but a level keeps at most " + std::to_string(limit);
    } else {
        text.kind = Text::Kind::Kept;
        text.value = std::move(encoded.bytes);
    }
    return text;
}

// A key's value that is not a list of the level's (or a list where none
// belongs).
void LevelJsonReader::FieldValue(const Value& value) {
    switch (field) {
    case kFormat:
        formatMatches = value.kind == Value::Kind::Text && *value.text == LevelJson::kFormat;
        break;
    case kVersion:
        version = NumberOf(value);
        break;
    case kWidth:
        width = NumberOf(value);
        break;
    case kHeight:
        height = NumberOf(value);
        break;
    case kTitle:
        title = TextOf(value, LevelJson::kTitleLimit);
        break;
    case kDescription:
        description = TextOf(value, LevelJson::kTextLimit);
        break;
    default:
        break; // a list field stays "not an array"; unknown keys are not kept
    }
}

// A key's value that is an array: true when the key holds a list.
bool LevelJsonReader::FieldArray() {
    switch (field) {
    case kPlayers:
        players.isArray = true;
        return true;
    case kStrings:
        strings.isArray = true;
        return true;
    case kScripts:
        scripts.isArray = true;
        return true;
    case kBackground:
    case kForeground: {
        // The writer puts the size first; room for the cells is made at once
        // when the rest of the document can hold them.
        const auto most = std::int64_t(kMaxKept);
        const bool sized = width.isInteger && height.isInteger && InRange(width.value, 0, most) &&
                           InRange(height.value, 0, most) &&
                           std::size_t(width.value * height.value) <= size / 4;
        CurrentLayer()->Begin(sized ? std::size_t(width.value * height.value) : 0);
        return true;
    }
    default:
        return false;
    }
}

// An element of a list, or a row of a layer that is not an array; value is
// null for a container.
void LevelJsonReader::Element(const Value* value) {
    const Value other;
    const Value& element = value ? *value : other;
    if (field == kPlayers) {
        const std::size_t index = players.count++;
        if (index < players.items.size())
            players.items[index] = NumberOf(element);
    } else if (field == kStrings) {
        const std::size_t index = strings.count++;
        if (index < strings.items.size())
            strings.items[index] = TextOf(element, LevelJson::kTextLimit);
    } else if (field == kScripts) {
        const std::size_t index = scripts.count++;
        if (index < scripts.items.size())
            scripts.items[index] = TextOf(element, LevelJson::kTextLimit);
    } else if (LayerRowsReader* layer = CurrentLayer()) {
        layer->Row(false);
    }
}

// A cell of a row; value is null for a container.
void LevelJsonReader::Cell(const Value* value) {
    if (LayerRowsReader* layer = CurrentLayer())
        layer->Cell(value && value->kind == Value::Kind::Integer
                        ? std::optional<std::int64_t>(value->integer)
                        : std::nullopt);
}

bool LevelJsonReader::Refuse(const std::string& where, const std::string& why) {
    message = where + ": " + why;
    return false;
}

bool LevelJsonReader::CheckByte(const Number& number, const std::string& where, std::uint8_t& out) {
    if (!number.isInteger || !InRange(number.value, 0, 255))
        return Refuse(where, "expected an integer 0..255");
    out = std::uint8_t(number.value);
    return true;
}

bool LevelJsonReader::CheckText(const Text& text, const std::string& where, std::string& out) {
    if (text.kind == Text::Kind::NotText)
        return Refuse(where, "expected a text");
    if (text.kind == Text::Kind::Refused)
        return Refuse(where, text.value);
    out = text.value;
    return true;
}

// A list of the expected count.
bool LevelJsonReader::CheckCount(bool isArray, std::size_t count, const std::string& where,
                                 std::size_t expected, const std::string& what) {
    if (!isArray)
        return Refuse(where, "expected an array of " + std::to_string(expected) + " " + what);
    if (count != expected)
        return Refuse(where, "expected " + std::to_string(expected) + " " + what + ", found " +
                                 std::to_string(count));
    return true;
}

// The layer is allocated only once the document has shown all its rows and
// cells, and the rows kept go as soon as their cells are in it.
bool LevelJsonReader::CheckLayer(LayerRowsReader& layer, const std::string& where,
                                 const LevelData& level, CellLayer& out) {
    const auto rows = std::size_t(level.height);
    const auto columns = std::size_t(level.width);
    if (std::string problem = layer.Check(where, columns, rows); !problem.empty()) {
        message = std::move(problem);
        return false;
    }
    out = CellLayer(level.width, level.height);
    layer.Finish(where, columns, rows, out.data());
    return true;
}

template <std::size_t N>
bool LevelJsonReader::CheckTexts(const List<N, Text>& list, const std::string& where,
                                 std::array<std::string, N>& out) {
    if (!CheckCount(list.isArray, list.count, where, N, "texts"))
        return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (!CheckText(list.items[i], where + "[" + std::to_string(i) + "]", out[i]))
            return false;
    }
    return true;
}

bool LevelJsonReader::Check(LevelData& level) {
    // nlohmann keeps the last of two equal keys; a document that says two
    // things about one field is refused instead.
    if (!duplicate.empty())
        return Refuse(Quoted(duplicate), "given twice");
    if (notAnObject)
        return Refuse("document", "expected an object");
    if (firstUnknown)
        return Refuse(Quoted(*firstUnknown), "unknown key");
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (!seen[i])
            return Refuse(Quoted(kKeys[i]), "missing");
    }
    if (!formatMatches)
        return Refuse("format", "expected \"tessel-level\"");
    if (!version.isInteger || version.value != LevelJson::kVersion)
        return Refuse("version", "expected 1 (the only version this tesselc reads)");
    if (!CheckText(title, "title", level.title) ||
        !CheckText(description, "description", level.description))
        return false;

    if (!CheckCount(players.isArray, players.count, "playersAllowed", players.items.size(),
                    "integers 0..255"))
        return false;
    for (std::size_t i = 0; i < players.items.size(); ++i) {
        if (!CheckByte(players.items[i], "playersAllowed[" + std::to_string(i) + "]",
                       level.playersAllowed[i]))
            return false;
    }

    const int maximum = LevelFile::kMaxDimension;
    if (!width.isInteger || !InRange(width.value, 0, maximum))
        return Refuse("width", "expected an integer 0.." + std::to_string(maximum));
    if (!height.isInteger || !InRange(height.value, 0, maximum))
        return Refuse("height", "expected an integer 0.." + std::to_string(maximum));
    level.width = std::int32_t(width.value);
    level.height = std::int32_t(height.value);
    if (!CheckLayer(background, "background", level, level.background) ||
        !CheckLayer(foreground, "foreground", level, level.foreground))
        return false;

    return CheckTexts(strings, "strings", level.strings) &&
           CheckTexts(scripts, "scripts", level.scripts);
}

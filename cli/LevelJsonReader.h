#pragma once

#include "GuardedJsonInput.h"
#include "LevelJson.h"
#include "level/LayerRows.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Reads a level document in one pass, as the JSON parser's events come,
// keeping of each field only what the level needs: the cells of at most
// the largest map, the texts of the level's slots, counts of everything
// else. Nothing in a document costs more than constant time or memory per
// byte, however it nests or repeats. Once the document has been read to its
// end, the fields are checked in a fixed order, so that a document with
// several faults is refused for the same one whatever the order of its keys.
class LevelJsonReader {
public:
    explicit LevelJsonReader(std::size_t documentSize) : size(documentSize) {}

    // The whole reading: the level, or where and why the document is refused.
    static LevelJson::ReadResult Read(std::string_view text);
    // The same on a document read piece by piece (a file, standard input),
    // refused past maxBytes; nothing of it is held whole. A string is
    // refused as soon as it passes what its field keeps. knownSize: the
    // document's size when known (a file's), else 0.
    static LevelJson::ReadResult Read(const GuardedJsonInput::ReadFunction& read,
                                      std::size_t maxBytes, std::size_t knownSize);

    // Where a string that the parser starts to read now belongs.
    GuardedJsonInput::Place StringPlace() const;

    // The parser's events (nlohmann's SAX interface).
    bool null() { return Scalar({}); }
    bool boolean(bool) { return Scalar({}); }
    bool number_integer(std::int64_t value) { return Scalar(Value::Integer(value)); }
    bool number_unsigned(std::uint64_t value);
    bool number_float(double, const std::string&) { return Scalar({}); }
    bool string(std::string& text) { return Scalar(Value::Text(text)); }
    bool binary(nlohmann::json::binary_t&) { return Scalar({}); }
    bool start_object(std::size_t) { return Open(false); }
    bool key(std::string& name);
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(true); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& error);

private:
    // A value as far as the checks care.
    struct Value {
        enum class Kind { Other, Integer, Text };
        Kind kind = Kind::Other;
        std::int64_t integer = 0;
        const std::string* text = nullptr;
        static Value Integer(std::int64_t n) { return {Kind::Integer, n, nullptr}; }
        static Value Text(const std::string& s) { return {Kind::Text, 0, &s}; }
    };
    struct Number {
        bool isInteger = false;
        std::int64_t value = 0;
    };
    // A text field: its bytes, or why it is refused.
    struct Text {
        enum class Kind { NotText, Refused, Kept };
        Kind kind = Kind::NotText;
        std::string value;
    };
    template <std::size_t N, typename Item> struct List {
        bool isArray = false;
        std::size_t count = 0;
        std::array<Item, N> items;
    };

    bool Scalar(const Value& value);
    bool Open(bool isArray);
    bool Close();
    void FieldValue(const Value& value);
    bool FieldArray();
    void Element(const Value* value);
    void Cell(const Value* value);
    LayerRowsReader* CurrentLayer();
    static Number NumberOf(const Value& value);
    static Text TextOf(const Value& value, std::size_t limit);

    // The checks, in order; false with the message on the first refusal.
    bool Check(LevelData& level);
    bool Refuse(const std::string& where, const std::string& why);
    bool CheckByte(const Number& number, const std::string& where, std::uint8_t& out);
    bool CheckText(const Text& text, const std::string& where, std::string& out);
    bool CheckCount(bool isArray, std::size_t count, const std::string& where, std::size_t expected,
                    const std::string& what);
    bool CheckLayer(LayerRowsReader& layer, const std::string& where, const LevelData& level,
                    CellLayer& out);
    template <std::size_t N>
    bool CheckTexts(const List<N, Text>& list, const std::string& where,
                    std::array<std::string, N>& out);

    std::size_t size;
    std::size_t depth = 0;
    std::size_t skipFrom = 0; // the depth a skipped value opened at
    bool skipping = false;
    int field = -1;         // the key whose value is being read
    bool expectKey = false; // the document's next string is a key
    bool notAnObject = false;
    std::array<bool, 11> seen{};
    std::string duplicate;
    std::optional<std::string> firstUnknown;
    std::unordered_set<std::string> unknownKeys;
    std::size_t unknownKeyBytes = 0;

    bool formatMatches = false;
    Number version, width, height;
    Text title, description;
    List<4, Number> players;
    // Rows and cells beyond what a map can have are counted, not kept.
    LayerRowsReader background{std::size_t(LevelFile::kMaxDimension)};
    LayerRowsReader foreground{std::size_t(LevelFile::kMaxDimension)};
    List<LevelData::kStringCount, Text> strings;
    List<LevelData::kScriptCount, Text> scripts;

    std::string parseFailure;
    std::size_t parseFailureByte = 0;
    std::string message;
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// The bytes of a JSON document as the parser takes them, one at a time, read
// in blocks from memory or a stream. It follows the strings and numbers the
// parser is reading, so that one longer than its place may hold ends the
// input at the byte that passes the limit: the parser then stops at once, and
// Refusal says why. Nothing the document holds is kept beyond a block.
class GuardedJsonInput {
public:
    // Where a string that starts now belongs: its most characters, and the
    // field it fills, for the refusal ("" when no field keeps it).
    struct Place {
        std::size_t limit = 0;
        std::string field;
    };
    using PlaceOfString = std::function<Place()>;
    // Fills up to size bytes; the count, 0 at the end of the input.
    using ReadFunction = std::function<std::size_t(char* into, std::size_t size)>;

    // maxBytes: the input ends with a refusal after that many bytes.
    GuardedJsonInput(ReadFunction read, PlaceOfString place, std::size_t maxBytes);

    // The parser's view: an input iterator over the guarded bytes.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = char;

        Iterator() = default;
        explicit Iterator(GuardedJsonInput* input) : of(input) {}
        char operator*() const { return of->Current(); }
        Iterator& operator++() {
            of->Advance();
            return *this;
        }
        bool operator==(const Iterator& other) const { return AtEnd() == other.AtEnd(); }
        bool operator!=(const Iterator& other) const { return !(*this == other); }

    private:
        bool AtEnd() const { return of == nullptr || of->Ended(); }
        GuardedJsonInput* of = nullptr;
    };
    Iterator begin() { return Iterator(this); }
    Iterator end() { return Iterator(); }

    // Why the input was ended early ("title: more than 99 characters, ..."),
    // or "" when it ran to its end.
    const std::string& Refusal() const { return refusal; }
    // Whether a 00 byte was read, and where, as the parser counts places.
    bool SawNul() const { return nulSeen; }
    std::string NulPlace() const { return PlaceText(nulLine, nulColumn); }

    // No number of a level is longer than this; none this long is one.
    static constexpr std::size_t kLongestNumber = 4096;

private:
    enum class State { Between, InString, Escape, Hex };

    char Current() const { return block[at]; }
    bool Ended();
    void Advance();
    void Observe(char c);
    void Refuse(std::string why);
    static std::string PlaceText(std::size_t line, std::size_t column);

    ReadFunction read;
    PlaceOfString placeOf;
    std::size_t maxBytes;
    std::vector<char> block;
    std::size_t at = 0;
    std::size_t filled = 0;
    bool exhausted = false;
    std::size_t consumed = 0;
    std::string refusal;

    State state = State::Between;
    std::size_t hexLeft = 0;
    std::size_t characters = 0;
    Place place;
    std::size_t numberRun = 0;
    std::size_t line = 1;
    std::size_t column = 0; // of the byte last read
    bool nulSeen = false;
    std::size_t nulLine = 0;
    std::size_t nulColumn = 0;
};

/*
 * Feeds a JSON parser one byte at a time through an iterator while watching each byte for limits.
 * The iterator's comparison with the end calls Ended, which refills the block, so it must come
 * before each read of a byte. Advance then passes the current byte to Observe, which tracks
 * strings, numbers and places, and the first broken limit is stored as the refusal. From then on
 * Ended reports the end, whatever is left in the block.
 */
#include "GuardedJsonInput.h"

#include <utility>

namespace {

constexpr std::size_t kBlock = 64 * 1024;

bool InNumber(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

} // namespace

GuardedJsonInput::GuardedJsonInput(ReadFunction reader, PlaceOfString placeOfString,
                                   std::size_t most)
    : read(std::move(reader)), placeOf(std::move(placeOfString)), maxBytes(most), block(kBlock) {}

bool GuardedJsonInput::Ended() {
    if (!refusal.empty())
        return true;
    if (at < filled)
        return false;
    // A read of 0 bytes is remembered, so the reader is not called again after its end.
    if (exhausted)
        return true;
    at = 0;
    filled = read(block.data(), block.size());
    exhausted = filled == 0;
    return exhausted;
}

void GuardedJsonInput::Advance() {
    Observe(block[at]);
    ++at;
    // A refusal made by Observe for this same byte is kept. With maxBytes 10, ten bytes pass and
    // the eleventh refuses.
    if (++consumed > maxBytes && refusal.empty())
        Refuse("document: more than " + std::to_string(maxBytes) +
               " bytes, but the document of a level is at most " + std::to_string(maxBytes));
}

void GuardedJsonInput::Observe(char c) {
    if (c == '\n') {
        ++line;
        column = 0;
    } else {
        ++column;
    }
    if (c == '\0' && !nulSeen) {
        nulSeen = true;
        nulLine = line;
        nulColumn = column;
    }
    switch (state) {
    case State::Between:
        // Signs, dots and exponents count towards the run, and any other byte resets it.
        numberRun = InNumber(c) ? numberRun + 1 : 0;
        if (numberRun > kLongestNumber)
            Refuse(PlaceText(line, column) + ": a number longer than any a level holds");
        if (c == '"') {
            state = State::InString;
            characters = 0;
            // Asked once, at the opening quote, and the answer holds until the next string opens.
            place = placeOf();
        }
        return;
    case State::Escape:
        state = c == 'u' ? State::Hex : State::InString;
        hexLeft = 4;
        if (state == State::InString)
            ++characters;
        break;
    case State::Hex:
        if (--hexLeft == 0) {
            state = State::InString;
            ++characters;
        }
        break;
    case State::InString:
        if (c == '"')
            state = State::Between;
        else if (c == '\\')
            state = State::Escape;
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++characters; // ASCII, or the first byte of a UTF-8 sequence
        break;
    }
    if (characters > place.limit && refusal.empty()) {
        const std::string most = std::to_string(place.limit);
        Refuse(place.field.empty() ? PlaceText(line, column) + ": a text of more than " + most +
                                         " characters, longer than any a level keeps"
                                   : place.field + ": more than " + most +
                                         " characters, but a level keeps at most " + most);
    }
}

void GuardedJsonInput::Refuse(std::string why) {
    refusal = std::move(why);
}

std::string GuardedJsonInput::PlaceText(std::size_t atLine, std::size_t atColumn) {
    return "parse error at line " + std::to_string(atLine) + ", column " + std::to_string(atColumn);
}

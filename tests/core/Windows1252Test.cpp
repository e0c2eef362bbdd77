/*
 * Checks the conversion between Windows-1252 bytes and UTF-8 in both directions. The first two
 * tests cover bytes that must convert, by round trip and against fixed pairs; the last two cover
 * text that FromUtf8 must refuse. A refusal is judged by its error kind and by the offset where
 * the offending sequence starts.
 */
#include "level/Windows1252.h"

#include <gtest/gtest.h>

#include <string>

using Windows1252::EncodeResult;

TEST(Windows1252, EveryByteDecodesAndEncodesBack) {
    std::string all;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Windows1252::ToUtf8(all);
    const EncodeResult back = Windows1252::FromUtf8(utf8);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.bytes, all);

    // Each byte has its own code point, and that code point names the byte.
    for (int b = 0; b < 256; ++b) {
        std::uint8_t byte = 0;
        ASSERT_TRUE(Windows1252::ByteFor(Windows1252::CodePoint(std::uint8_t(b)), byte)) << b;
        EXPECT_EQ(byte, b);
    }
}

TEST(Windows1252, HighControlsFollowTheWhatwgTable) {
    const struct {
        std::uint8_t byte;
        char32_t codePoint;
    } cases[] = {
        {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F},
        {0x90, 0x0090}, {0x93, 0x201C}, {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178},
        {0x7F, 0x007F}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}, {0x00, 0x0000},
    };
    // The cast makes a failure print the byte as a number, not as a character.
    for (const auto& c : cases)
        EXPECT_EQ(Windows1252::CodePoint(c.byte), c.codePoint) << int(c.byte);
    EXPECT_EQ(Windows1252::ToUtf8("\x80\xE9\x9D"), "\u20AC\u00E9\u009D");
}

TEST(Windows1252, RefusesCodePointsWithoutAByte) {
    // U+0080 and U+009F have no byte: 0x80 and 0x9F stand for other characters.
    const struct {
        std::string text;
        // Counts UTF-8 bytes, not characters: in the last case the euro sign takes three bytes, so
        // the refused character starts at 3.
        std::size_t offset;
        char32_t codePoint;
    } cases[] = {
        {"\u0080", 0, 0x80},
        {"ab\u009F", 2, 0x9F},
        {"x\u0100y", 1, 0x100},
        {"\u20AC\U0001F600", 3, 0x1F600},
    };
    for (const auto& c : cases) {
        const EncodeResult r = Windows1252::FromUtf8(c.text);
        EXPECT_EQ(r.error, EncodeResult::Error::Unmappable) << c.text;
        EXPECT_EQ(r.offset, c.offset) << c.text;
        EXPECT_EQ(r.codePoint, c.codePoint) << c.text;
        // Nothing is handed back even when a prefix could be encoded, such as the "ab" before
        // U+009F.
        EXPECT_TRUE(r.bytes.empty());
    }
}

TEST(Windows1252, RefusesMalformedUtf8) {
    const struct {
        std::string text;
        // Where the bad sequence begins, not where it breaks: for "\xC3(" that is 0, although the
        // "(" at 1 reveals the fault.
        std::size_t offset;
    } cases[] = {
        {"\x80", 0},             // stray continuation byte
        {"a\xC3", 1},            // cut short
        {"\xC3(", 0},            // continuation missing
        {"\xC0\xAF", 0},         // overlong "/"
        {"\xE0\x80\xAF", 0},     // overlong in three bytes
        {"ok\xED\xA0\x80", 2},   // surrogate U+D800
        {"\xF4\x90\x80\x80", 0}, // beyond U+10FFFF
        {"\xFF", 0},             // never valid
    };
    for (const auto& c : cases) {
        const EncodeResult r = Windows1252::FromUtf8(c.text);
        EXPECT_EQ(r.error, EncodeResult::Error::InvalidUtf8) << testing::PrintToString(c.text);
        EXPECT_EQ(r.offset, c.offset) << testing::PrintToString(c.text);
    }
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Level texts are 8-bit windows-1252 bytes. These helpers convert them to and
// from UTF-8 by the WHATWG windows-1252 table, in which every one of the 256
// bytes stands for exactly one code point (0x81, 0x8D, 0x8F, 0x90 and 0x9D
// for the C1 controls of the same value), so decoding never fails and any
// decoded text encodes back to the same bytes.
namespace Windows1252 {

// The code point that a byte stands for.
char32_t CodePoint(std::uint8_t byte);

// The byte for a code point; false when windows-1252 has none for it.
bool ByteFor(char32_t codePoint, std::uint8_t& byte);

// The bytes as UTF-8 text.
std::string ToUtf8(std::string_view bytes);

struct EncodeResult {
    enum class Error {
        None,
        InvalidUtf8, // malformed, overlong, surrogate or beyond U+10FFFF
        Unmappable,  // a well-formed code point that has no byte
    };
    Error error = Error::None;
    std::string bytes;      // the encoded text; empty unless error is None
    std::size_t offset = 0; // on failure: byte offset of the offending sequence
    char32_t codePoint = 0; // on Unmappable: the code point
    bool ok() const { return error == Error::None; }
};

// Encodes UTF-8 text as windows-1252 bytes. Fails on the first sequence that
// is not valid UTF-8 or whose code point has no byte; the result says which
// and where.
EncodeResult FromUtf8(std::string_view utf8);

// Decodes one UTF-8 sequence at text[pos]. Returns its length, or 0 when the
// sequence is malformed, overlong, a surrogate or beyond U+10FFFF (or cut off
// by the text's end).
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& codePoint);

// Appends a code point as UTF-8; the code point must be a Unicode scalar value.
void AppendUtf8(std::string& out, char32_t codePoint);

} // namespace Windows1252

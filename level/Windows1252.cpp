/*
 * Converts in both directions by way of code points, with one table for the bytes 0x80..0x9F and
 * equal values elsewhere. Decoding turns each byte into a code point and appends that as UTF-8.
 * Encoding reads one UTF-8 sequence at a time, looks up its byte, and stops at the first sequence
 * that fails either step.
 */
#include "level/Windows1252.h"

#include <array>

namespace Windows1252 {
namespace {

// 0x80..0x9F; every other byte stands for the code point of its own value.
constexpr std::array<char32_t, 32> kHighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};


} // namespace

// pos must be below text.size(), since the lead byte is read unchecked. On a return of 0,
// codePoint may hold a partial value.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1Fu;
        // The smallest code point that needs this length; C0 80 would decode to 0, below 0x80, and
        // is refused as overlong.
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0Fu;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07u;
        minimum = 0x10000;
    } else {
        // A continuation byte (0x80..0xBF) or 0xF8 and above cannot start a sequence.
        return 0;
    }
    if (text.size() - pos < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each continuation byte brings six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

char32_t CodePoint(std::uint8_t byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80u];
    return byte;
}

// byte is left as it was when the answer is false.
bool ByteFor(char32_t codePoint, std::uint8_t& byte) {
    // 0x80..0x9F must go through the table: U+0081 is found there as byte 0x81, while U+0080 is
    // not, because byte 0x80 stands for U+20AC.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        byte = static_cast<std::uint8_t>(codePoint);
        return true;
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == codePoint) {
            byte = static_cast<std::uint8_t>(0x80 + i);
            return true;
        }
    }
    return false;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        // U+20AC is split into 0x2, 0x02 and 0x2C, giving E2 82 AC.
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::string ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes)
        AppendUtf8(out, CodePoint(static_cast<std::uint8_t>(c)));
    return out;
}

EncodeResult FromUtf8(std::string_view utf8) {
    EncodeResult result;
    std::string bytes;
    // Enough for the whole text, as each sequence takes at least one byte and yields exactly one.
    bytes.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(utf8, pos, codePoint);
        if (length == 0) {
            result.error = EncodeResult::Error::InvalidUtf8;
            result.offset = pos;
            return result;
        }
        std::uint8_t byte = 0;
        if (!ByteFor(codePoint, byte)) {
            result.error = EncodeResult::Error::Unmappable;
            result.offset = pos;
            result.codePoint = codePoint;
            return result;
        }
        bytes += static_cast<char>(byte);
        pos += length;
    }
    // Handed over only here, so a failed result carries no partial text.
    result.bytes = std::move(bytes);
    return result;
}

} // namespace Windows1252

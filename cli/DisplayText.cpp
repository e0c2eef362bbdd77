#include "DisplayText.h"

#include "level/Windows1252.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifndef _WIN32
#include <langinfo.h>
#include <locale.h>
#endif

namespace DisplayText {
namespace {

std::atomic<bool> terminalUtf8{true};

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

void AppendEscape(std::string& out, char32_t c) {
    char escape[16];
    if (c > 0xFFFF)
        std::snprintf(escape, sizeof escape, "\\U%08X", unsigned(c));
    else
        std::snprintf(escape, sizeof escape, "\\u%04X", unsigned(c));
    out += escape;
}

void AppendByteEscape(std::string& out, unsigned char byte) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(byte));
    out += escape;
}

bool KeptInLayout(char32_t c, bool keepLayout) {
    return keepLayout && (c == '\n' || c == '\t');
}

// Escapes the control characters of text alone; every other byte stays.
std::string ControlsEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = 0;
        const std::size_t length = Windows1252::DecodeUtf8(text, i, c);
        if (length > 0 && IsControl(c)) {
            AppendEscape(out, c);
            i += length - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

bool EnvironmentIsUtf8() {
#ifdef _WIN32
    // tesselc sets the console's output code page to UTF-8 at start.
    return true;
#else
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        name = std::getenv(variable);
        if (name != nullptr && *name != '\0')
            break;
    }
    if (name == nullptr || *name == '\0')
        return false; // the C locale: ASCII
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return false;
    const bool utf8 = std::strcmp(::nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
    ::freelocale(locale);
    return utf8;
#endif
}

void SetTerminalUtf8(bool utf8) {
    terminalUtf8 = utf8;
}

bool TerminalIsUtf8() {
    return terminalUtf8;
}

std::string ForTerminal(std::string_view utf8, bool keepLayout) {
    const bool showsUnicode = TerminalIsUtf8();
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        char32_t c = 0;
        const std::size_t length = Windows1252::DecodeUtf8(utf8, i, c);
        if (length == 0) {
            AppendByteEscape(out, static_cast<unsigned char>(utf8[i]));
            continue;
        }
        if ((IsControl(c) && !KeptInLayout(c, keepLayout)) || (c >= 0x80 && !showsUnicode))
            AppendEscape(out, c);
        else
            out.append(utf8, i, length);
        i += length - 1;
    }
    return out;
}

std::string BytesForTerminal(std::string_view windows1252, bool keepLayout) {
    return ForTerminal(Windows1252::ToUtf8(windows1252), keepLayout);
}

std::string MessageLine(std::string_view line, bool toTerminal) {
    const bool ended = !line.empty() && line.back() == '\n';
    if (ended)
        line.remove_suffix(1);
    std::string out = toTerminal ? ForTerminal(line) : ControlsEscaped(line);
    if (ended)
        out += '\n';
    return out;
}

bool IsPlainLine(std::string_view line) {
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
#ifdef __SSE2__
    // Sixteen bytes at a time: taken as signed, a byte below 0x20 and one
    // from 0x80 up are both less than 0x20; 0x7F is looked for apart. The
    // last sixteen bytes are looked at whole, overlapping those before.
    if (line.size() >= 16) {
        const __m128i space = _mm_set1_epi8(0x20);
        const __m128i del = _mm_set1_epi8(0x7F);
        const auto marked = [&](const char* at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            return _mm_movemask_epi8(
                       _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, del))) != 0;
        };
        const char* at = line.data();
        const char* const last = line.data() + line.size() - 16;
        for (; at < last; at += 16)
            if (marked(at))
                return false;
        return !marked(last);
    }
#endif
    // Eight bytes at a time: a byte from 0x80 up has its high bit set; one
    // below 0x20, or 0x7F, sets it in the subtractions below. A borrow can
    // mark a byte above one that is already marked, never a line that is
    // plain.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    const char* bytes = line.data();
    std::size_t left = line.size();
    for (; left >= 8; bytes += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        const std::uint64_t belowSpace = (word - kOnes * 0x20) & ~word;
        const std::uint64_t delete_ = word ^ (kOnes * 0x7F);
        const std::uint64_t isDelete = (delete_ - kOnes) & ~delete_;
        if ((word | belowSpace | isDelete) & kHighs)
            return false;
    }
    for (; left > 0; ++bytes, --left)
        if (static_cast<unsigned char>(*bytes) < 0x20 || static_cast<unsigned char>(*bytes) >= 0x7f)
            return false;
    return true;
}

std::string Quoted(std::string_view windows1252) {
    std::string out = "\"";
    for (const char byte : windows1252) {
        const char32_t c = Windows1252::CodePoint(static_cast<std::uint8_t>(byte));
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (IsControl(c))
                AppendEscape(out, c);
            else
                Windows1252::AppendUtf8(out, c);
        }
    }
    return out + "\"";
}

} // namespace DisplayText

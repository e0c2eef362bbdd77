#include "DisplayText.h"

#include "level/Windows1252.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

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

// The length of the well-formed UTF-8 sequence at text[at] and its code
// point; 0 when the bytes there are not one.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& c) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    return c < least || c > 0x10FFFF || surrogate ? 0 : length;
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
        const std::size_t length = DecodeUtf8(text, i, c);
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
        const std::size_t length = DecodeUtf8(utf8, i, c);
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

#include "DisplayText.h"

#include "level/Windows1252.h"

#include <cstdio>

namespace DisplayText {
namespace {

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

void AppendEscape(std::string& out, char32_t c) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04X", unsigned(c));
    out += escape;
}

} // namespace

std::string ForTerminal(std::string_view utf8, bool keepLayout) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // C1 controls are the two-byte sequences C2 80 .. C2 9F.
        const auto following = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
        const bool c1 = byte == 0xC2 && following >= 0x80 && following <= 0x9F;
        if (c1)
            AppendEscape(out, static_cast<unsigned char>(utf8[++i]));
        else if (IsControl(byte) && !(keepLayout && (byte == '\n' || byte == '\t')))
            AppendEscape(out, byte);
        else
            out += utf8[i];
    }
    return out;
}

std::string BytesForTerminal(std::string_view windows1252, bool keepLayout) {
    return ForTerminal(Windows1252::ToUtf8(windows1252), keepLayout);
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

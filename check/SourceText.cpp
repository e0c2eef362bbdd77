#include "check/SourceText.h"

#include <algorithm>
#include <array>

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Words an exported object may not be named: the keywords and alternative
// tokens of C++20, the two names the file itself uses, and main, which no
// variable at namespace scope may take. Sorted for the binary search.
// clang-format off
constexpr std::array<std::string_view, 95> kReservedWords{
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
    "case", "catch", "char", "char16_t", "char32_t", "char8_t", "class", "co_await", "co_return",
    "co_yield", "compl", "concept", "const", "const_cast", "consteval", "constexpr", "constinit",
    "continue", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else", "enum",
    "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline",
    "int", "level_head", "long", "main", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
    "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
    "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw",
    "true", "try", "typedef", "typeid", "typename", "u16", "union", "unsigned", "using", "virtual",
    "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
};
// clang-format on

bool IsReservedWord(std::string_view word) {
    return std::binary_search(kReservedWords.begin(), kReservedWords.end(), word);
}

// Whether text[at] may follow a backslash to form a C escape sequence.
bool ContinuesEscape(std::string_view text, std::size_t at) {
    if (at >= text.size())
        return false;
    const char c = text[at];
    if (std::string_view("ntrabfv?\\'\"").find(c) != std::string_view::npos)
        return true;
    if (c >= '0' && c <= '7')
        return true;
    return c == 'x' && at + 1 < text.size() && IsHexDigit(text[at + 1]);
}

std::string_view UpToNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

void AppendOctal(std::string& out, unsigned char byte) {
    out += '\\';
    out += char('0' + (byte >> 6));
    out += char('0' + ((byte >> 3) & 7));
    out += char('0' + (byte & 7));
}

} // namespace

std::string LevelIdentifier(const std::string& bareFileName) {
    std::string name;
    for (char c : bareFileName) {
        if (c == '.')
            break;
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        name += IsWhiteSpace(c) ? '_' : c;
    }
    if (name.empty())
        return "level";
    if (!IsAsciiLetter(name[0]) && name[0] != '_')
        name.insert(name.begin(), '_');
    for (char& c : name)
        if (!IsAsciiLetter(c) && !IsDigit(c))
            c = '_';
    if (IsReservedWord(name))
        name += '_';
    return name;
}

std::string LiteralText(std::string_view text) {
    text = UpToNul(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            // Dropped: a typed line break (CR LF) becomes one "\n".
        } else if (c == '"' || c == '\'') {
            out += '\\';
            out += c;
        } else if (c == '\\') {
            // A typed escape sequence keeps working; a lone backslash is doubled
            // so it cannot swallow the character after it.
            if (ContinuesEscape(text, i + 1)) {
                out += c;
                out += text[++i];
            } else {
                out += "\\\\";
            }
        } else if ((byte < 0x20 && c != '\t') || byte >= 0x7f) {
            // Whatever character set the compiler assumes for the source, an
            // octal escape gives the literal this very byte.
            AppendOctal(out, byte);
        } else {
            out += c;
        }
    }
    return out;
}

std::string CommentText(std::string_view text) {
    std::string out(UpToNul(text));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return out;
}

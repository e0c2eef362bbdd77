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

bool IsOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// Words an exported object may not be named: the keywords and alternative
// tokens of C++20; typeof, a keyword of the GNU dialects; linux, unix and
// i386, which the GNU dialects predefine as macros (i386 on 32-bit x86); std, the standard
// library's namespace; the two names the file itself uses; and main, which no variable at namespace
// scope may take. Sorted for the binary search.
// clang-format off
constexpr std::array<std::string_view, 100> kReservedWords{
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
    "case", "catch", "char", "char16_t", "char32_t", "char8_t", "class", "co_await", "co_return",
    "co_yield", "compl", "concept", "const", "const_cast", "consteval", "constexpr", "constinit",
    "continue", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else", "enum",
    "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "i386", "if", "inline",
    "int", "level_head", "linux", "long", "main", "mutable", "namespace", "new", "noexcept", "not",
    "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
    "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "std", "struct", "switch", "template", "this", "thread_local",
    "throw", "true", "try", "typedef", "typeid", "typename", "typeof", "u16", "union", "unix",
    "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
};
// clang-format on

bool IsReservedWord(std::string_view word) {
    return std::binary_search(kReservedWords.begin(), kReservedWords.end(), word);
}

// Names that start with two underscores belong to the compiler, which
// predefines many (__linux, __x86_64__); none of its names ends in exactly
// one underscore, so such a name is safe and any other gets one more.
bool NeedsTrailingUnderscore(std::string_view name) {
    if (IsReservedWord(name))
        return true;
    if (name.substr(0, 2) != "__")
        return false;
    const bool endsInOne = name.back() == '_' && name[name.size() - 2] != '_';
    return !endsInOne;
}

// What the compiler would go on reading into an escape just written: more
// hexadecimal digits after "\x". An octal escape kept as typed already holds
// every octal digit that follows it.
enum class Absorbs { Nothing, HexDigits };

// The length of the escape sequence that the backslash at text[at] starts
// when it is kept as typed: a simple escape, one to three octal digits up to
// 0377, or "x" and one or two hexadecimal digits; each stands for one byte
// exactly as written. 0 when the backslash stands for itself, and for three
// octal digits above 0377 (\400 to \777), which are no byte at all.
std::size_t KeptEscapeLength(std::string_view text, std::size_t at, Absorbs& absorbs) {
    absorbs = Absorbs::Nothing;
    if (at + 1 >= text.size())
        return 0;
    const char c = text[at + 1];
    if (std::string_view("ntrabfv?\\'\"").find(c) != std::string_view::npos)
        return 2;
    if (IsOctalDigit(c)) {
        // The compiler reads up to three octal digits, whatever their value.
        unsigned value = 0;
        std::size_t digits = 0;
        while (digits < 3 && at + 1 + digits < text.size() && IsOctalDigit(text[at + 1 + digits]))
            value = value * 8 + unsigned(text[at + 1 + digits++] - '0');
        return value > 0377 ? 0 : 1 + digits;
    }
    if (c != 'x' || at + 2 >= text.size() || !IsHexDigit(text[at + 2]))
        return 0;
    absorbs = Absorbs::HexDigits;
    return at + 3 < text.size() && IsHexDigit(text[at + 3]) ? 4 : 3;
}

bool WouldBeAbsorbed(Absorbs absorbs, char c) {
    return absorbs == Absorbs::HexDigits && IsHexDigit(c);
}

bool EndsTrigraph(char c) {
    return std::string_view("=/'()!<>-").find(c) != std::string_view::npos;
}

// "??" and one of = / ' ( ) ! < > - is a trigraph in C++11 and C++14: the
// second "?" of each is written "\?", so that none is left.
void BreakTrigraphs(std::string& literal) {
    for (std::size_t i = 0; i + 2 < literal.size(); ++i) {
        if (literal[i] == '?' && literal[i + 1] == '?' && EndsTrigraph(literal[i + 2]))
            literal.insert(i + 1, 1, '\\');
    }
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
    if (NeedsTrailingUnderscore(name))
        name += '_';
    return name;
}

std::string LiteralText(std::string_view typed) {
    // A typed line break (CR LF) becomes one "\n": the carriage returns go
    // before any escape is read, so "\\" CR "1" is the escape "\\1".
    std::string text(UpToNul(typed));
    std::erase(text, '\r');
    std::string out;
    out.reserve(text.size());
    Absorbs absorbs = Absorbs::Nothing;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        const Absorbs before = absorbs;
        absorbs = Absorbs::Nothing;
        if (c == '\n') {
            out += "\\n";
        } else if (c == '"' || c == '\'') {
            out += '\\';
            out += c;
        } else if (c == '\\') {
            // A typed escape sequence keeps working; any other backslash is
            // doubled so it cannot swallow the character after it.
            const std::size_t length = KeptEscapeLength(text, i, absorbs);
            if (length > 0) {
                out.append(text, i, length);
                i += length - 1;
            } else {
                out += "\\\\";
            }
        } else if ((byte < 0x20 && c != '\t') || byte >= 0x7f || WouldBeAbsorbed(before, c)) {
            // Whatever character set the compiler assumes for the source, an
            // octal escape of three digits gives the literal this very byte,
            // and nothing after it can join it.
            AppendOctal(out, byte);
        } else {
            out += c;
        }
    }
    BreakTrigraphs(out);
    return out;
}

std::string CommentText(std::string_view text, CommentEnd end) {
    std::string out(UpToNul(text));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    if (end == CommentEnd::Quote)
        return out;
    // A backslash at the end of the line, or "??/" (its trigraph), would
    // continue the comment onto the next line.
    const std::size_t last = out.find_last_not_of(' ');
    if (last != std::string::npos && (out[last] == '\\' || (out[last] == '/' && last >= 2 &&
                                                            out.compare(last - 2, 2, "??") == 0)))
        out[last] = ' ';
    return out;
}

#include "SourceScanner.h"

#include <algorithm>
#include <cstdio>

namespace {

struct Token {
    enum Kind { Identifier, Number, Literal, Punctuation, Include, End };
    Kind kind = End;
    std::string text;
};

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}

std::string Where(std::size_t offset) {
    return " at offset " + std::to_string(offset);
}

// Splits the source into tokens the way a compiler's first phases would:
// line splices first, then comments, literals and the rest.
class Lexer {
public:
    explicit Lexer(std::string_view source) {
        // A backslash at a line's end would splice lines, and so would the
        // trigraph "??/" in C++11 and C++14.
        for (std::size_t i = 0; i + 1 < source.size() && spliced.empty(); ++i)
            if (source[i + 1] == '\n' &&
                (source[i] == '\\' || (source[i] == '/' && i >= 2 && source[i - 1] == '?' &&
                                        source[i - 2] == '?')))
                spliced = "line spliced" + Where(i);
        text.reserve(source.size());
        for (std::size_t i = 0; i < source.size(); ++i) {
            if (source[i] == '\\' && i + 1 < source.size() && source[i + 1] == '\n') {
                ++i;
                continue;
            }
            text += source[i];
        }
    }

    bool Run(std::vector<Token>& tokens, std::string& error) {
        if (!spliced.empty()) {
            error = spliced;
            return false;
        }
        tokens.reserve(text.size() / 3);
        bool lineStart = true;
        while (at < text.size()) {
            const char c = text[at];
            if (c == '\n') {
                lineStart = true;
                ++at;
            } else if (c == ' ' || c == '\t') {
                ++at;
            } else if (c == '/' && Peek(1) == '/') {
                while (at < text.size() && text[at] != '\n')
                    ++at;
            } else if (c == '#') {
                if (!lineStart || text.compare(at, 9, "#include ") != 0)
                    return Fail(error, "stray '#'");
                at += 9;
                Token literal;
                if (Peek(0) != '"' || !Literal(literal, error))
                    return Fail(error, "include without a literal");
                if (literal.text != "\"../level_head.h\"")
                    return Fail(error, "unexpected include " + literal.text);
                tokens.push_back({Token::Include, literal.text});
                lineStart = false;
            } else {
                Token token;
                if (!Next(token, error))
                    return false;
                tokens.push_back(std::move(token));
                lineStart = false;
            }
        }
        tokens.push_back({Token::End, ""});
        return true;
    }

private:
    char Peek(std::size_t ahead) const {
        return at + ahead < text.size() ? text[at + ahead] : '\0';
    }

    bool Fail(std::string& error, const std::string& what) const {
        if (error.empty())
            error = what + Where(at);
        return false;
    }

    bool Next(Token& token, std::string& error) {
        const std::size_t start = at;
        const char c = text[at];
        if (c == '"') {
            return Literal(token, error);
        } else if (IsLetter(c)) {
            while (at < text.size() && (IsLetter(text[at]) || IsDigit(text[at])))
                ++at;
            token.kind = Token::Identifier;
        } else if (IsDigit(c)) {
            if (c == '0' && Peek(1) == 'x') {
                at += 2;
                if (!IsHex(Peek(0)))
                    return Fail(error, "hex number without digits");
                while (at < text.size() && IsHex(text[at]))
                    ++at;
            } else {
                while (at < text.size() && IsDigit(text[at]))
                    ++at;
            }
            if (IsLetter(Peek(0)))
                return Fail(error, "letter straight after a number");
            token.kind = Token::Number;
        } else if (c == ':' && Peek(1) == ':') {
            at += 2;
            token.kind = Token::Punctuation;
        } else if (std::string_view("{}[]=,;|").find(c) != std::string_view::npos) {
            ++at;
            token.kind = Token::Punctuation;
        } else {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02x", unsigned(static_cast<unsigned char>(c)));
            return Fail(error, std::string("stray byte ") + byte);
        }
        token.text.assign(text, start, at - start);
        return true;
    }

    // A string literal from its opening quote to its closing one, which must
    // come before the line ends.
    bool Literal(Token& token, std::string& error) {
        const std::size_t start = at++;
        for (;;) {
            if (at >= text.size() || text[at] == '\n')
                return Fail(error, "unterminated literal opened" + Where(start) + ",");
            const char c = text[at];
            if (c == '"')
                break;
            if (c != '\\') {
                ++at;
                continue;
            }
            const char escaped = Peek(1);
            unsigned value = 0;
            if (std::string_view("ntrabfv?\\'\"").find(escaped) != std::string_view::npos) {
                at += 2;
            } else if (IsOctal(escaped)) {
                at += 1;
                for (int digits = 0; digits < 3 && IsOctal(Peek(0)); ++digits)
                    value = value * 8 + unsigned(text[at++] - '0');
            } else if (escaped == 'x' && IsHex(Peek(2))) {
                at += 2;
                while (IsHex(Peek(0))) {
                    const char digit = text[at++];
                    value = std::min(value * 16 + unsigned(IsDigit(digit) ? digit - '0'
                                                                          : (digit | 0x20) - 'a' + 10),
                                     0x1000u);
                }
            } else {
                return Fail(error, "malformed escape in literal");
            }
            if (value > 0xff)
                return Fail(error, "escape beyond a byte in literal");
        }
        ++at;
        token.kind = Token::Literal;
        token.text.assign(text, start, at - start);
        // C++11 and C++14 would read a trigraph as another character.
        for (std::size_t i = 0; i + 2 < token.text.size(); ++i)
            if (token.text[i] == '?' && token.text[i + 1] == '?' &&
                std::string_view("=/'()!<>-").find(token.text[i + 2]) != std::string_view::npos)
                return Fail(error, "trigraph in the literal opened" + Where(start) + ",");
        return true;
    }

    std::string text;
    std::size_t at = 0;
    std::string spliced; // where a line would go on into the next
};

// A part of a brace initializer: a list, an expression of operands joined by
// "|", or one string literal.
struct Value {
    enum Kind { List, Expression, Literal };
    Kind kind = Expression;
    std::vector<Value> items; // of a list
    std::string text;         // of an expression or literal, tokens joined
};

class Parser {
public:
    Parser(const std::vector<Token>& all, ScannedSource& out) : tokens(all), result(out) {}

    bool Run() {
        if (!Take(Token::Include, "\"../level_head.h\""))
            return Fail("no include line first");
        if (!Word("extern") || !Word("const") || !Word("level_head") || !Name(result.identifier) ||
            !Punct(";"))
            return Fail("no extern declaration");
        while (Is(Token::Identifier, "static")) {
            std::string name;
            Value array;
            if (!Word("static") || !Word("const") || !Word("u16") || !Name(name) || !Punct("[") ||
                !Punct("]") || !Punct("=") || !List(array, 0) || !Punct(";"))
                return Fail("malformed script array");
            for (const Value& item : array.items)
                if (item.kind != Value::Expression)
                    return Fail("script array " + name + " holds a non-expression");
            result.scriptArrays.push_back(name);
        }
        std::string name;
        Value head;
        if (!Word("const") || !Word("level_head") || !Name(name) || !Punct("=") || !List(head, 0) ||
            !Punct(";"))
            return Fail("malformed level_head initializer");
        if (name != result.identifier)
            return Fail("initializer named " + name + ", extern " + result.identifier);
        if (tokens[next].kind != Token::End)
            return Fail("tokens after the initializer");
        return Parts(head);
    }

private:
    // The eight parts: mask, player starts, bot starts, title, description,
    // strings, script table, map.
    bool Parts(const Value& head) {
        const auto& parts = head.items;
        if (parts.size() != 8)
            return Fail("initializer has " + std::to_string(parts.size()) + " parts");
        const Value::Kind kinds[8] = {Value::Expression, Value::List, Value::List, Value::Literal,
                                      Value::Literal,    Value::List, Value::List, Value::List};
        for (int i = 0; i < 8; ++i)
            if (parts[i].kind != kinds[i])
                return Fail("initializer part " + std::to_string(i) + " of the wrong kind");
        for (const Value& text : parts[5].items) {
            if (text.kind != Value::Literal)
                return Fail("a non-literal among the strings");
            ++result.stringCount;
        }
        for (const Value& entry : parts[6].items) {
            if (entry.kind != Value::Expression)
                return Fail("a script table entry that is no expression");
            result.scriptTable.push_back(entry.text);
        }
        for (const Value& code : parts[7].items) {
            if (code.kind != Value::Expression)
                return Fail("a map entry that is no expression");
            ++result.mapEntries;
        }
        return true;
    }

    bool Is(Token::Kind kind, std::string_view text = {}) const {
        return tokens[next].kind == kind && (text.empty() || tokens[next].text == text);
    }
    bool Word(std::string_view word) { return Take(Token::Identifier, word); }
    bool Punct(std::string_view mark) { return Take(Token::Punctuation, mark); }
    bool Take(Token::Kind kind, std::string_view text) {
        if (!Is(kind, text))
            return false;
        ++next;
        return true;
    }
    bool Name(std::string& name) {
        if (!Is(Token::Identifier))
            return false;
        name = tokens[next++].text;
        return true;
    }

    // "{" values separated by "," with an optional trailing "," then "}".
    bool List(Value& list, int depth) {
        if (depth > 4 || !Punct("{"))
            return false;
        list.kind = Value::List;
        while (!Is(Token::Punctuation, "}")) {
            Value item;
            if (!Item(item, depth))
                return false;
            list.items.push_back(std::move(item));
            if (!Punct(","))
                break;
        }
        return Punct("}");
    }

    bool Item(Value& item, int depth) {
        if (Is(Token::Punctuation, "{"))
            return List(item, depth + 1);
        if (Is(Token::Literal)) {
            item.kind = Value::Literal;
            item.text = tokens[next++].text;
            return true;
        }
        item.kind = Value::Expression;
        for (;;) {
            if (!Operand(item.text))
                return false;
            if (!Is(Token::Punctuation, "|"))
                return true;
            item.text += tokens[next++].text;
        }
    }

    // A number, a name, or a name qualified once ("MapElem::FLOOR").
    bool Operand(std::string& text) {
        if (Is(Token::Number)) {
            text += tokens[next++].text;
            return true;
        }
        if (!Is(Token::Identifier))
            return false;
        text += tokens[next++].text;
        if (Is(Token::Punctuation, "::")) {
            text += tokens[next++].text;
            if (!Is(Token::Identifier))
                return false;
            text += tokens[next++].text;
        }
        return true;
    }

    bool Fail(const std::string& what) {
        if (result.error.empty())
            result.error = what + " (token " + std::to_string(next) + ")";
        return false;
    }

    const std::vector<Token>& tokens;
    ScannedSource& result;
    std::size_t next = 0;
};

} // namespace

ScannedSource ScanSource(std::string_view source) {
    ScannedSource result;
    std::vector<Token> tokens;
    Lexer lexer(source);
    if (!lexer.Run(tokens, result.error))
        return result;
    Parser parser(tokens, result);
    parser.Run();
    return result;
}

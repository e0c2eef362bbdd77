#pragma once

#include <span>
#include <string>
#include <string_view>

// Reader and translator of one level script. The text is not owned: it must
// stay alive and unchanged while the parser is in use. A parser is used for
// one text and then dropped.
class ScriptParser {
public:
    // Thrown by TranslateLine only. message points to a constant text.
    struct ParseException {
        const char* message;
        int line;
    };

    // Where a keyword stands: first word of a condition or a statement
    // line, or a word parameter after one.
    enum class KeywordUse { Condition, Statement, Parameter };
    struct Keyword {
        std::string_view word;
        KeywordUse use;
    };

    explicit ScriptParser(const char* scriptText) noexcept;

    // Every word the reader accepts, lower-case, from its own tables: once
    // for each place it is accepted in ("#", "alarm" and "toggle" twice).
    static std::span<const Keyword> Keywords();

    // True when the cursor stands on the terminating NUL.
    bool AtEnd() const noexcept;
    // Skips whitespace; without countLines it stops on a line feed. Returns
    // the character at the cursor afterwards.
    char SkipWhitespace(bool countLines) noexcept;
    // Skips a ';' comment up to (not past) the line feed or the end.
    bool SkipComment() noexcept;
    // Reads the next token of the current line; false leaves token as it was.
    bool NextToken(std::string& token);
    // Reads a token and checks that it is a decimal number in [minimum, limit).
    bool ReadNumber(std::string& token, int limit, int minimum);
    // Puts the next opcode expression into out and returns true, or returns
    // false with out empty once the closing block is complete. Throws
    // ParseException on the first error.
    bool TranslateLine(std::string& out);

    const char* text;
    int pos = 0;
    int line = 1;
    bool inConditions = true;
    bool endAllowed = true;
    int endLines = 0;

private:
    [[noreturn]] void Fail(const char* message) const;
    // Reads the next word lower-cased; false (word untouched) at the line end.
    bool NextWord(std::string& word);
    // Appends the decimal value of a number parameter, or fails with error.
    void AppendNumber(std::string& out, std::string& token, int limit, int minimum,
                      const char* error);
    void TranslateCondition(std::string& word, std::string& out);
    void TranslateStatement(std::string& word, std::string& out);
    void TranslateDoor(std::string& word, std::string& out);
    bool TranslateEnd(std::string& out);
};

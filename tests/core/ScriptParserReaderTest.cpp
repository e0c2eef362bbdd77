/*
 * Checks the reading layer of ScriptParser: skipping blanks and comments, cutting tokens and
 * reading numbers. The methods share one cursor, pos, and a line counter that goes up only when
 * SkipWhitespace is allowed to cross a line feed. NextToken and ReadNumber stay on the current
 * line, so a caller moves to the next line explicitly. A result of false is not enough to know
 * whether the token changed, and the tests pin down both outcomes.
 */
#include "script/ScriptParser.h"

#include <gtest/gtest.h>

#include <string>

// AtEnd looks at the cursor alone and skips nothing: a text of blanks or a comment is not at its
// end until it has been read over.
TEST(ScriptParserReader, AtEndOnlyForAnEmptyText) {
    EXPECT_TRUE(ScriptParser("").AtEnd());
    EXPECT_FALSE(ScriptParser(" ").AtEnd());
    EXPECT_FALSE(ScriptParser("; note").AtEnd());
    EXPECT_FALSE(ScriptParser("\n").AtEnd());
}

TEST(ScriptParserReader, SkipsBlankAndCommentLinesCountingLineFeeds) {
    // The line feeds are at positions 8 and 9 and the x at 10. Crossing both takes the line from 1
    // to 3.
    ScriptParser p("  ; note\n\nx");
    EXPECT_EQ(p.SkipWhitespace(true), ';');
    EXPECT_TRUE(p.SkipComment());
    EXPECT_EQ(p.text[p.pos], '\n'); // a comment stops on its line feed
    EXPECT_EQ(p.SkipWhitespace(true), 'x');
    EXPECT_EQ(p.pos, 10);
    EXPECT_EQ(p.line, 3);
    EXPECT_FALSE(p.SkipComment());
    EXPECT_EQ(p.pos, 10);
}

TEST(ScriptParserReader, StopsOnLineFeedWithoutCounting) {
    ScriptParser p("a \r\n b");
    p.pos = 1;
    EXPECT_EQ(p.SkipWhitespace(false), '\n'); // CR is plain whitespace
    EXPECT_EQ(p.pos, 3);
    // Calling again on the line feed changes nothing, so a parser can look for the end of a line
    // repeatedly without losing its place.
    EXPECT_EQ(p.SkipWhitespace(false), '\n');
    EXPECT_EQ(p.pos, 3);
    EXPECT_EQ(p.line, 1);
    EXPECT_EQ(p.SkipWhitespace(true), 'b');
    EXPECT_EQ(p.line, 2);
}

TEST(ScriptParserReader, NeverMovesPastTheTerminatingNul) {
    const std::string text = "; comment";
    ScriptParser p(text.c_str());
    EXPECT_TRUE(p.SkipComment());
    EXPECT_EQ(p.pos, int(text.size()));
    std::string token = "kept";
    // Repeated calls at the end must be harmless, since one step beyond the terminating NUL would
    // read outside the text.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.SkipWhitespace(true), '\0');
        EXPECT_FALSE(p.SkipComment());
        EXPECT_FALSE(p.NextToken(token));
        EXPECT_FALSE(p.ReadNumber(token, 32, 0));
    }
    EXPECT_EQ(p.pos, int(text.size()));
    EXPECT_TRUE(p.AtEnd());
    EXPECT_EQ(token, "kept");
}

TEST(ScriptParserReader, TokensAreRunsOfGraphicCharactersOnTheCurrentLine) {
    const struct {
        const char* text;
        const char* token; // nullptr: NextToken finds none
        int posAfter;
    } cases[] = {
        {"5;x", "5;x", 3},         // a ';' inside a token is part of it
        {"5 ;x", "5", 1},          // cursor stays before the comment
        {"\t !~ rest", "!~", 4},   // 0x21 and 0x7E are graphic
        {"a\x7Fz", "a", 1},        // DEL ends a token
        {"xy\x80zz", "xy", 2},     // so does a byte above 0x7F
        {"\x80zz", "", 0},         // at a token's start: empty token, no move
        {"\x01", "", 0},           // control character outside every class
        {" \t\v\f\r", nullptr, 5}, // whitespace up to the end
        {"  \nnext", nullptr, 2},  // stops on the line feed
        {"", nullptr, 0},
    };
    for (const auto& c : cases) {
        ScriptParser p(c.text);
        // The old value separates two results: no token at all leaves "old" in place, while an
        // empty token, as for "\x80zz", counts as found and clears it.
        std::string token = "old";
        const bool found = p.NextToken(token);
        EXPECT_EQ(found, c.token != nullptr) << c.text;
        EXPECT_EQ(token, c.token ? c.token : "old") << c.text;
        EXPECT_EQ(p.pos, c.posAfter) << c.text;
        EXPECT_EQ(p.line, 1) << c.text;
    }
}

TEST(ScriptParserReader, WhitespaceControlsSeparateTokens) {
    ScriptParser p("a\tb\vc\fd\re \n");
    std::string token;
    std::string all;
    // The loop ends at the blank before the line feed, where no token is found, and that last call
    // leaves "e" in the variable.
    while (p.NextToken(token))
        all += token;
    EXPECT_EQ(all, "abcde");
    EXPECT_EQ(token, "e");
    EXPECT_EQ(p.text[p.pos], '\n');
}

TEST(ScriptParserReader, ReadNumberChecksDigitsAndRange) {
    // The limit is exclusive and the minimum inclusive: with 12 and 1, the values 1 to 11 pass.
    // The value is checked, not the number of digits, so 31 passes behind any run of leading zeros
    // while 4294967297 must fail rather than wrap.
    const struct {
        const char* text;
        int limit;
        int minimum;
        bool accepted;
    } cases[] = {
        {"007", 32, 0, true},
        {"0", 32, 0, true},
        {"31", 32, 0, true},
        {"32", 32, 0, false},
        {"-1", 32, 0, false},
        {"+5", 32, 0, false},
        {"3a", 32, 0, false},
        {"a3", 32, 0, false},
        {"99999999999", 32, 0, false},
        {"4294967297", 32, 0, false},           // 2^32 + 1 must not wrap to 1
        {"4294967327", 32, 0, false},           // 2^32 + 31
        {"18446744073709551647", 32, 0, false}, // 2^64 + 31
        {"00000000000000000000031", 32, 0, true},
        {"0", 12, 1, false},
        {"1", 12, 1, true},
        {"11", 12, 1, true},
        {"12", 12, 1, false},
        {"255", 256, 0, true},
        {"256", 256, 0, false},
        {"14", 15, 1, true},
        {"15", 15, 1, false},
        // An empty token (a byte outside every class) has the value 0.
        {"\x80", 32, 0, true},
        {"\x80", 12, 1, false},
    };
    for (const auto& c : cases) {
        ScriptParser p(c.text);
        std::string token;
        EXPECT_EQ(p.ReadNumber(token, c.limit, c.minimum), c.accepted)
            << c.text << " in [" << c.minimum << ", " << c.limit << ")";
    }
}

TEST(ScriptParserReader, ReadNumberKeepsTheDigitsAsWritten) {
    ScriptParser p("007 x");
    std::string token;
    ASSERT_TRUE(p.ReadNumber(token, 32, 0));
    EXPECT_EQ(token, "007");
    // A token that is no number is still read and stored before it is refused, so the caller finds
    // "x" in the variable.
    EXPECT_FALSE(p.ReadNumber(token, 32, 0));
    EXPECT_EQ(token, "x");
    EXPECT_FALSE(p.ReadNumber(token, 32, 0)); // line end: token untouched
    EXPECT_EQ(token, "x");
}

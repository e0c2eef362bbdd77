/*
 * Checks how ScriptParser turns a whole script into expressions, one for each successful
 * TranslateLine call. A script alternates between condition blocks and action lists, each closed
 * by "#", and the parser's state carries over from call to call. At the end of the text it closes
 * an open action list and then adds one closing pair of NILL expressions before it reports that it
 * is finished. Errors arrive as exceptions with a message and a line. Translate gathers all of
 * this into an Outcome, which table-driven tests compare with what they expect.
 */
#include "script/ScriptParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The messages are compared in full, so a change of wording in the parser must be repeated here.
constexpr const char* kEndInside = "End of script reached inside nonempty condition block";
constexpr const char* kBadCondition = "Unrecognized entry in condition block";
constexpr const char* kBadStatement = "Unrecognized entry in action block";
constexpr const char* kTooMany = "Too many parameters to command";
constexpr const char* kBadTerminator = "Invalid parameter to # (action list terminator)";

// Everything one parser produces for a script: its expressions in order, and
// the error that stopped it (empty message when it finished).
struct Outcome {
    std::vector<std::string> expressions;
    std::string error;
    // Parser lines count from 1, so 0 can only mean that no error occurred.
    int errorLine = 0;
};

// Runs one parser until it finishes or throws. Expressions produced before an error are kept,
// which lets the tests check how far the parser got: the script "#" yields ScriptCond::NILL and
// then fails, because its action list is missing.
Outcome Translate(const std::string& script) {
    ScriptParser parser(script.c_str());
    Outcome run;
    // Starts with a text the parser does not produce, so the check on the last call shows that the
    // parser really clears the output and does not merely leave it alone.
    std::string out = "stale";
    try {
        // A script yields at most a few expressions per byte; more means a loop.
        for (std::size_t i = 0; i < 4 * script.size() + 8; ++i) {
            if (!parser.TranslateLine(out)) {
                EXPECT_EQ(out, "") << script;
                // Once finished, the parser must stay finished: further calls return false and do
                // not start another closing pair.
                EXPECT_FALSE(parser.TranslateLine(out)) << script;
                EXPECT_FALSE(parser.TranslateLine(out)) << script;
                return run;
            }
            run.expressions.push_back(out);
        }
        // Reached only when the loop uses up its allowance. An empty script needs two expressions
        // and is allowed eight calls, so a correct translation stays well below the limit.
        ADD_FAILURE() << "translation does not end: " << script;
    } catch (const ScriptParser::ParseException& e) {
        run.error = e.message;
        run.errorLine = e.line;
    }
    return run;
}

using Lines = std::vector<std::string>;

// Ten of the thirteen come from the ten lines of the script that are not comments. The script ends
// inside its second action list, so the parser adds one ScriptStmt::NILL to close it, and then the
// closing pair. The colour yellow appears as door number 12.
const Lines kWorkedExpressions = {
    "ScriptCond::HAVEITEM | MapElem::KEY_Y",
    "ScriptCond::NOT | ScriptCond::FLAGSET | 3",
    "ScriptCond::NILL",
    "ScriptStmt::DOOR | ScriptStmt::OPENDOOR | 12",
    "ScriptStmt::SETFLAG | 3",
    "ScriptStmt::TEXT | 7",
    "ScriptStmt::NILL",
    "ScriptCond::RESPONSEIS | 2",
    "ScriptCond::NILL",
    "ScriptStmt::ENDL | ScriptStmt::LEVELWIN",
    "ScriptStmt::NILL",
    "ScriptCond::NILL",
    "ScriptStmt::NILL",
};

// Line ends go between the lines and not after the last one, so the caller can test the script
// with and without a final line end.
std::string WorkedScript(const std::string& lineEnd) {
    const char* lines[] = {"; yellow door",    "haveitem KEY_Y",
                           "not flagset 3",    "#",
                           "door open yellow", "setflag 3",
                           "text 7",           "#",
                           "responseis 2",     "#",
                           "endl win"};
    std::string script;
    for (const char* l : lines)
        script += (script.empty() ? "" : lineEnd) + l;
    return script;
}

} // namespace

TEST(ScriptParserTranslate, WorkedScriptYieldsItsThirteenExpressions) {
    for (const char* lineEnd : {"\n", "\r\n"}) {
        const std::string script = WorkedScript(lineEnd);
        // A line end after the last statement must change nothing: the end of the text closes the
        // action list either way.
        for (const std::string& text : {script, script + lineEnd}) {
            const Outcome run = Translate(text);
            EXPECT_EQ(run.error, "") << run.errorLine;
            EXPECT_EQ(run.expressions, kWorkedExpressions);
        }
    }
}

TEST(ScriptParserTranslate, WholeScripts) {
    // The pair that ends every completed translation. A script of blanks and comments consists of
    // nothing else.
    const Lines closing = {"ScriptCond::NILL", "ScriptStmt::NILL"};
    const struct {
        const char* script;
        Lines expressions;
        const char* error; // nullptr: the script translates
        int errorLine;
    } cases[] = {
        {"", closing, nullptr, 0},
        {"  \n; only a comment\n\t\n;", closing, nullptr, 0},
        {"\r\n\r\n", closing, nullptr, 0},
        {"#", {"ScriptCond::NILL"}, kEndInside, 1},
        {"#\n", {"ScriptCond::NILL"}, kEndInside, 2},
        {"#\r\n", {"ScriptCond::NILL"}, kEndInside, 2},
        {"#\n#",
         {"ScriptCond::NILL", "ScriptStmt::NILL", "ScriptCond::NILL", "ScriptStmt::NILL"},
         nullptr,
         0},
        {"#\nsetflag 1",
         {"ScriptCond::NILL", "ScriptStmt::SETFLAG | 1", "ScriptStmt::NILL", "ScriptCond::NILL",
          "ScriptStmt::NILL"},
         nullptr,
         0},
        {"#\nsetflag 1\n#",
         {"ScriptCond::NILL", "ScriptStmt::SETFLAG | 1", "ScriptStmt::NILL", "ScriptCond::NILL",
          "ScriptStmt::NILL"},
         nullptr,
         0},
        {"#\n# continue\n",
         {"ScriptCond::NILL", "ScriptStmt::CONTINUE", "ScriptCond::NILL", "ScriptStmt::NILL"},
         nullptr,
         0},
        {"#\nsetflag 1\n#\nflagset 1\n", // a condition line may not end the text
         {"ScriptCond::NILL", "ScriptStmt::SETFLAG | 1", "ScriptStmt::NILL",
          "ScriptCond::FLAGSET | 1"},
         kEndInside,
         5},
        {"#\nsetflag 1\n#\nalarm\n#", // nor a condition block's "#"
         {"ScriptCond::NILL", "ScriptStmt::SETFLAG | 1", "ScriptStmt::NILL", "ScriptCond::ALARM",
          "ScriptCond::NILL"},
         kEndInside,
         5},
        {"setflag 1", {}, kBadCondition, 1}, // a script opens with a condition block
        {"flagset 1", {"ScriptCond::FLAGSET | 1"}, kEndInside, 1},
        {"flagset 1\n\n; note\n", {"ScriptCond::FLAGSET | 1"}, kEndInside, 4},
        // Only a line feed ends a line; CR, VT and FF are blanks within it.
        {"#\rsetflag 1", {}, kTooMany, 1},
        {"#\vsetflag 1", {}, kTooMany, 1},
        {"#\fsetflag 1", {}, kTooMany, 1},
    };
    for (const auto& c : cases) {
        const Outcome run = Translate(c.script);
        EXPECT_EQ(run.expressions, c.expressions) << c.script;
        EXPECT_EQ(run.error, c.error ? c.error : "") << c.script;
        EXPECT_EQ(run.errorLine, c.errorLine) << c.script;
    }
}

// The three state fields after each call, through every state the
// translation knows.
TEST(ScriptParserTranslate, StateFieldsFollowTheBlocks) {
    // A block that has begun but may not end yet has endAllowed false. endLines counts the
    // expressions of the closing pair already given out and reaches 2 when the parser is finished.
    struct State {
        bool inConditions;
        bool endAllowed;
        int endLines;
    };
    const State blockStart{true, true, 0}, conditions{true, false, 0},
        actionsEmpty{false, false, 0}, actions{false, true, 0}, closing{true, true, 1},
        finished{true, true, 2};
    // Twelve states for the calls on the script below. The first eight follow its eight lines. The
    // ninth call closes the open action list and returns to blockStart, the next two give the
    // closing pair, and the twelfth returns false and leaves the finished state unchanged.
    const State expected[] = {conditions,   actionsEmpty, actions,      blockStart,
                              actionsEmpty, blockStart,   actionsEmpty, actions,
                              blockStart,   closing,      finished,     finished};

    // The fifth and sixth lines, both "#", form an empty condition block with an empty action
    // list, which is valid: the sixth leads back to blockStart although no statement was read.
    ScriptParser p("alarm\n#\nsetflag 1\n# continue\n#\n#\n#\nsetflag 2");
    EXPECT_TRUE(p.inConditions && p.endAllowed && p.endLines == 0);
    std::string out;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const bool produced = p.TranslateLine(out);
        // Only the last call produces nothing, so the index must stay below 11.
        EXPECT_EQ(produced, i + 1 < std::size(expected)) << i;
        EXPECT_EQ(p.inConditions, expected[i].inConditions) << i;
        EXPECT_EQ(p.endAllowed, expected[i].endAllowed) << i;
        EXPECT_EQ(p.endLines, expected[i].endLines) << i;
    }
}

TEST(ScriptParserTranslate, EachErrorCarriesItsMessageAndLine) {
    const struct {
        const char* script;
        const char* message;
        int line;
    } cases[] = {
        {"flagset 1\n", kEndInside, 2},
        {"\n; one\n\n   ; two\nbogus", kBadCondition, 5},
        {"\r\n;\r\nflagset 32", "Invalid parameter to FLAGSET", 3},
        {"responseis 256", "Invalid parameter to RESPONSEIS", 1},
        {"haveitem sword", "Invalid parameter to HAVEITEM", 1},
        {"#\n\n# again", kBadTerminator, 3},
        {"#\ndoor open 12", "Invalid parameter to DOOR", 2},
        {"#\nswitch up 15", "Invalid parameter to SWITCH", 2},
        {"#\nendl draw", "Invalid parameter to ENDL", 2},
        {"#\nminigame 256", "Invalid parameter to MINIGAME", 2},
        {"#\ntext 32", "Invalid parameter to TEXT", 2},
        {"#\nsetflag 32", "Invalid parameter to SETFLAG", 2},
        {"#\nclearflag 32", "Invalid parameter to CLEARFLAG", 2},
        {"#\nask 32", "Invalid parameter to ASK", 2},
        {"#\nalarm", "Invalid parameter to ALARM", 2},
        {"#\n; note\nbogus", kBadStatement, 3},
        {"#\nsetflag 5 6", kTooMany, 2},
    };
    for (const auto& c : cases) {
        const Outcome run = Translate(c.script);
        EXPECT_EQ(run.error, c.message) << c.script;
        EXPECT_EQ(run.errorLine, c.line) << c.script;
    }
}

namespace {

enum class Block { Condition, Statement };

// One line translated as the first line of a condition block or of an action
// list: either its expression (expression set) or the error it raises on its
// own line (error set).
struct LineCase {
    // Exactly one of expression and error may be set, the other being nullptr. With both null, the
    // error comparison would read through a null pointer.
    Block block;
    const char* line;
    const char* expression;
    const char* error;
};

template <std::size_t N> void ExpectLines(const LineCase (&cases)[N]) {
    for (const LineCase& c : cases) {
        const bool statement = c.block == Block::Statement;
        const std::size_t index = statement ? 1 : 0;
        const int lineNumber = statement ? 2 : 1;
        const Outcome run = Translate(std::string(statement ? "#\n" : "") + c.line + "\n");
        if (c.expression != nullptr) {
            // An ASSERT, because the next line indexes the vector. On failure the remaining cases
            // of the table are skipped.
            ASSERT_GT(run.expressions.size(), index) << c.line << ": " << run.error;
            EXPECT_EQ(run.expressions[index], c.expression) << c.line;
            EXPECT_TRUE(run.error.empty() || run.errorLine > lineNumber)
                << c.line << ": " << run.error;
        } else {
            EXPECT_EQ(run.error, c.error) << c.line;
            EXPECT_EQ(run.errorLine, lineNumber) << c.line;
            // A line that fails must add no expression: there are none for a condition, and just
            // the NILL of the leading "#" for a statement.
            EXPECT_EQ(run.expressions.size(), index) << c.line;
        }
    }
}

constexpr Block C = Block::Condition;
constexpr Block S = Block::Statement;

constexpr const char* kFlagsetError = "Invalid parameter to FLAGSET";
constexpr const char* kHaveItemError = "Invalid parameter to HAVEITEM";
constexpr const char* kDoorError = "Invalid parameter to DOOR";
constexpr const char* kSwitchError = "Invalid parameter to SWITCH";

} // namespace

TEST(ScriptParserTranslate, NotPrecedesExactlyOneCondition) {
    // What follows "not" must be a condition on the same line. A second "not", a "#", a comment or
    // the line end gives the general error for a bad entry. Once a condition word has been
    // recognised, its own message applies, so "not flagset 32" complains about FLAGSET.
    const LineCase cases[] = {
        {C, "not alarm", "ScriptCond::NOT | ScriptCond::ALARM", nullptr},
        {C, "NOT FlagSet 3", "ScriptCond::NOT | ScriptCond::FLAGSET | 3", nullptr},
        {C, "not haveitem Banana", "ScriptCond::NOT | ScriptCond::HAVEITEM | MapElem::BANANA",
         nullptr},
        {C, "not responseis 255", "ScriptCond::NOT | ScriptCond::RESPONSEIS | 255", nullptr},
        {C, "not not alarm", nullptr, kBadCondition},
        {C, "not #", nullptr, kBadCondition},
        {C, "not", nullptr, kBadCondition},
        {C, "not ; alarm", nullptr, kBadCondition},
        {C, "not\nalarm", nullptr, kBadCondition}, // nothing continues onto the next line
        {C, "not flagset 32", nullptr, kFlagsetError},
        {C, "not haveitem", nullptr, kHaveItemError},
    };
    ExpectLines(cases);
}

TEST(ScriptParserTranslate, ConditionParameters) {
    // Words match in any case, and the parameter must stand on the same line. A ";" opens a
    // comment only at the start of a token: "flagset 5 ; note" is fine, while "5;x" is read as one
    // token and is no number. Anything further on the line is one parameter too many, even
    // "continue" after the "#" of a condition block.
    const LineCase cases[] = {
        {C, "alarm", "ScriptCond::ALARM", nullptr},
        {C, "alarm on", nullptr, kTooMany},
        {C, "flagset 0", "ScriptCond::FLAGSET | 0", nullptr},
        {C, "flagset 31", "ScriptCond::FLAGSET | 31", nullptr},
        {C, "flagset 32", nullptr, kFlagsetError},
        {C, "flagset -1", nullptr, kFlagsetError},
        {C, "flagset +5", nullptr, kFlagsetError},
        {C, "flagset 3a", nullptr, kFlagsetError},
        {C, "flagset 99999999999", nullptr, kFlagsetError},
        {C, "flagset", nullptr, kFlagsetError},
        {C, "flagset\n3", nullptr, kFlagsetError},
        {C, "flagset 5;x", nullptr, kFlagsetError}, // the comment is glued to the number
        {C, "flagset 5 ; note", "ScriptCond::FLAGSET | 5", nullptr},
        {C, "flagset 5\t;note", "ScriptCond::FLAGSET | 5", nullptr},
        {C, "responseis 0", "ScriptCond::RESPONSEIS | 0", nullptr},
        {C, "responseis 256", nullptr, "Invalid parameter to RESPONSEIS"},
        {C, "haveitem cyber", "ScriptCond::HAVEITEM | MapElem::CYBER", nullptr},
        {C, "haveitem CRATE", "ScriptCond::HAVEITEM | MapElem::CRATE", nullptr},
        {C, "haveitem marker", "ScriptCond::HAVEITEM | MapElem::MARKER", nullptr},
        {C, "haveitem decoy", "ScriptCond::HAVEITEM | MapElem::DECOY", nullptr},
        {C, "haveitem flag", "ScriptCond::HAVEITEM | MapElem::FLAG", nullptr},
        {C, "haveitem key_r", "ScriptCond::HAVEITEM | MapElem::KEY_R", nullptr},
        {C, "haveitem Key_G", "ScriptCond::HAVEITEM | MapElem::KEY_G", nullptr},
        {C, "haveitem key_b", "ScriptCond::HAVEITEM | MapElem::KEY_B", nullptr},
        {C, "haveitem", nullptr, kHaveItemError},
        {C, "haveitem key_x", nullptr, kHaveItemError},
        {C, "haveitem key_y;", nullptr, kHaveItemError},
        {C, "haveitem banana crate", nullptr, kTooMany},
        {C, "setflag 1", nullptr, kBadCondition},
        {C, "# continue", nullptr, kTooMany},
        {C, "#;x", nullptr, kBadCondition},
        {C, "# ; note", "ScriptCond::NILL", nullptr},
    };
    ExpectLines(cases);
}

TEST(ScriptParserTranslate, DoorTargetsAreNumbersOrColours) {
    // Numbers and colours share one range in the output but not in the script. Digits are accepted
    // from 1 to 11, and yellow, red, green and blue become 12 to 15. So "door open 12" fails
    // although "door open yellow" produces 12. A colour needs an action before it: "door yellow"
    // fails, because yellow is read as the action.
    const LineCase cases[] = {
        {S, "door open 1", "ScriptStmt::DOOR | ScriptStmt::OPENDOOR | 1", nullptr},
        {S, "door open 11", "ScriptStmt::DOOR | ScriptStmt::OPENDOOR | 11", nullptr},
        {S, "door open 12", nullptr, kDoorError},
        {S, "door open 0", nullptr, kDoorError},
        {S, "door open -3", nullptr, kDoorError},
        {S, "DOOR Open Yellow", "ScriptStmt::DOOR | ScriptStmt::OPENDOOR | 12", nullptr},
        {S, "door toggle red", "ScriptStmt::DOOR | ScriptStmt::TOGGLEDOOR | 13", nullptr},
        {S, "door open green", "ScriptStmt::DOOR | ScriptStmt::OPENDOOR | 14", nullptr},
        {S, "door close Blue", "ScriptStmt::DOOR | ScriptStmt::CLOSEDOOR | 15", nullptr},
        {S, "door open purple", nullptr, kDoorError},
        {S, "door open", nullptr, kDoorError},
        {S, "door open\n5", nullptr, kDoorError},
        {S, "door open ; 5", nullptr, kDoorError},
        {S, "door open 5;x", nullptr, kDoorError},
        {S, "door shut 1", nullptr, kDoorError},
        {S, "door", nullptr, kDoorError},
        {S, "door yellow", nullptr, kDoorError},
        {S, "door open yellow 3", nullptr, kTooMany},
        {S, "door open 3 ; yellow", "ScriptStmt::DOOR | ScriptStmt::OPENDOOR | 3", nullptr},
    };
    ExpectLines(cases);
}

TEST(ScriptParserTranslate, StatementParameters) {
    // Switches take the numbers 1 to 14 and no colours, and they share the door actions: up
    // becomes OPENDOOR and down CLOSEDOOR. The last two cases are valid conditions, which are
    // refused in an action list as unknown entries.
    const LineCase cases[] = {
        {S, "switch up 14", "ScriptStmt::SWITCH | ScriptStmt::OPENDOOR | 14", nullptr},
        {S, "switch down 1", "ScriptStmt::SWITCH | ScriptStmt::CLOSEDOOR | 1", nullptr},
        {S, "Switch TOGGLE 7", "ScriptStmt::SWITCH | ScriptStmt::TOGGLEDOOR | 7", nullptr},
        {S, "switch up 15", nullptr, kSwitchError},
        {S, "switch up 0", nullptr, kSwitchError},
        {S, "switch up", nullptr, kSwitchError},
        {S, "switch sideways 3", nullptr, kSwitchError},
        {S, "switch", nullptr, kSwitchError},
        {S, "endl win", "ScriptStmt::ENDL | ScriptStmt::LEVELWIN", nullptr},
        {S, "EndL LOSE", "ScriptStmt::ENDL | ScriptStmt::LEVELLOSE", nullptr},
        {S, "endl", nullptr, "Invalid parameter to ENDL"},
        {S, "minigame 0", "ScriptStmt::MINIGAME | 0", nullptr},
        {S, "minigame 255", "ScriptStmt::MINIGAME | 255", nullptr},
        {S, "minigame 256", nullptr, "Invalid parameter to MINIGAME"},
        {S, "text 31", "ScriptStmt::TEXT | 31", nullptr},
        {S, "setflag 0", "ScriptStmt::SETFLAG | 0", nullptr},
        {S, "clearflag 7", "ScriptStmt::CLEARFLAG | 7", nullptr},
        {S, "ask 31", "ScriptStmt::ASK | 31", nullptr},
        {S, "ask", nullptr, "Invalid parameter to ASK"},
        {S, "clearflag x", nullptr, "Invalid parameter to CLEARFLAG"},
        {S, "alarm on", "ScriptStmt::ALARM | ScriptStmt::ALARMON", nullptr},
        {S, "Alarm OFF", "ScriptStmt::ALARM | ScriptStmt::ALARMOFF", nullptr},
        {S, "alarm loud", nullptr, "Invalid parameter to ALARM"},
        {S, "setflag 5 ; note", "ScriptStmt::SETFLAG | 5", nullptr},
        {S, "setflag 5;x", nullptr, "Invalid parameter to SETFLAG"},
        {S, "setflag 5 6", nullptr, kTooMany},
        {S, "flagset 1", nullptr, kBadStatement},
        {S, "not alarm", nullptr, kBadStatement},
    };
    ExpectLines(cases);
}

// The expressions are C++ source, where a leading zero would make an octal
// constant: numbers are written by value.
TEST(ScriptParserTranslate, NumbersAreWrittenWithoutLeadingZeros) {
    // Digits are read as decimal whatever their zeros: "010" is 10, and "032" is 32 and thus too
    // large, although as an octal number it would be 26 and pass. The range check comes on the
    // value, so "00" is refused as a door just like "0".
    const LineCase cases[] = {
        {C, "flagset 010", "ScriptCond::FLAGSET | 10", nullptr},
        {C, "flagset 07", "ScriptCond::FLAGSET | 7", nullptr},
        {C, "flagset 08", "ScriptCond::FLAGSET | 8", nullptr},
        {C, "flagset 00", "ScriptCond::FLAGSET | 0", nullptr},
        {C, "flagset 000000000000000000031", "ScriptCond::FLAGSET | 31", nullptr},
        {C, "flagset 032", nullptr, kFlagsetError},
        {C, "responseis 0255", "ScriptCond::RESPONSEIS | 255", nullptr},
        {S, "text 0", "ScriptStmt::TEXT | 0", nullptr},
        {S, "text 000", "ScriptStmt::TEXT | 0", nullptr},
        {S, "setflag 010", "ScriptStmt::SETFLAG | 10", nullptr},
        {S, "minigame 0099", "ScriptStmt::MINIGAME | 99", nullptr},
        {S, "door open 011", "ScriptStmt::DOOR | ScriptStmt::OPENDOOR | 11", nullptr},
        {S, "door open 00", nullptr, kDoorError},
        {S, "switch up 014", "ScriptStmt::SWITCH | ScriptStmt::OPENDOOR | 14", nullptr},
    };
    ExpectLines(cases);
}

TEST(ScriptParserTranslate, ContinueAndItsLookAlikes) {
    // "#" and "continue" must be two separate tokens on one line. "#continue" is a single unknown
    // word, and in "#\ncontinue" the "#" ends the list normally, leaving "continue" to fail as a
    // condition on the next line. A wrong word after "#" has its own message, while a word after a
    // correct "continue" is one parameter too many.
    const LineCase cases[] = {
        {S, "#", "ScriptStmt::NILL", nullptr},
        {S, "# continue", "ScriptStmt::CONTINUE", nullptr},
        {S, "# CONTINUE ; next", "ScriptStmt::CONTINUE", nullptr},
        {S, "#\t\r continue\r", "ScriptStmt::CONTINUE", nullptr},
        {S, "# ; continue", "ScriptStmt::NILL", nullptr},
        {S, "# again", nullptr, kBadTerminator},
        {S, "# continue;x", nullptr, kBadTerminator},
        {S, "# continues", nullptr, kBadTerminator},
        {S, "#\ncontinue", "ScriptStmt::NILL", nullptr},
        {S, "#continue", nullptr, kBadStatement},
        {S, "# continue please", nullptr, kTooMany},
        {C, "# continue", nullptr, kTooMany},
    };
    ExpectLines(cases);
}

namespace {

// Bytes that are neither whitespace nor graphic: the other controls, DEL and
// everything above 0x7F.
std::vector<char> ClasslessBytes() {
    std::vector<char> bytes;
    // Starts at 1 because a NUL would end the script. Of the 255 values, 6 are whitespace and 94
    // graphic, which leaves 155.
    for (int b = 1; b < 256; ++b)
        if (!(b == ' ' || (b >= 0x09 && b <= 0x0D) || (b >= 0x21 && b <= 0x7E)))
            bytes.push_back(static_cast<char>(b));
    return bytes;
}

// Replaces the first '%' only. The pattern must contain one, since the position found is used
// without a check.
std::string WithByte(std::string pattern, char byte) {
    pattern[pattern.find('%')] = byte;
    return pattern;
}

} // namespace

TEST(ScriptParserTranslate, BytesOutsideEveryClassFailTheScript) {
    // Such a byte ends a token, or gives an empty one without moving the cursor. In "text%5" the
    // word "text" is recognised, its number is empty and counts as 0, and the byte then stops the
    // following call as an unknown entry. That is why the error names the block and not TEXT.
    // Where a word is needed, as after "door", the empty token itself is the wrong parameter.
    const struct {
        const char* pattern; // '%' stands for the byte
        const char* message;
        int line;
    } cases[] = {
        {"%", kBadCondition, 1},
        {"%alarm", kBadCondition, 1},
        {"al%arm", kBadCondition, 1},
        {"#\n%setflag 1", kBadStatement, 2},
        {"not %", kBadCondition, 1},
        {"haveitem %", kHaveItemError, 1},
        {"haveitem key_y%", kBadCondition, 1},
        {"flagset %", kBadCondition, 1}, // an empty number is 0; the byte stops the next call
        {"#\nsetflag 1%\n#", kBadStatement, 2},
        {"#\ntext%5", kBadStatement, 2},
        {"#\n# %", kBadTerminator, 2},
        {"#\ndoor %", kDoorError, 2},
        {"#\ndoor open %", kDoorError, 2},
        {"#\nswitch %", kSwitchError, 2},
        {"#\nswitch up %", kSwitchError, 2},
        {"#\nendl %", "Invalid parameter to ENDL", 2},
        {"#\nalarm %", "Invalid parameter to ALARM", 2},
    };
    for (const char byte : ClasslessBytes()) {
        // Goes through unsigned char, so that bytes above 0x7F are printed as 128 to 255 and not
        // as negative numbers on platforms where char is signed.
        const int b = static_cast<unsigned char>(byte);
        for (const auto& c : cases) {
            const Outcome run = Translate(WithByte(c.pattern, byte));
            EXPECT_EQ(run.error, c.message) << c.pattern << " with byte " << b;
            EXPECT_EQ(run.errorLine, c.line) << c.pattern << " with byte " << b;
        }
        // Within a comment such a byte is harmless.
        EXPECT_EQ(Translate(WithByte("; %\n#\nsetflag 1 ;%", byte)).error, "") << b;
    }
}

// Any byte at any place of the worked script: the translation ends or raises
// a ParseException, and a byte outside every class fails it unless it falls
// inside the opening comment.
TEST(ScriptParserTranslate, EveryByteAtEveryPlaceIsHandled) {
    const std::string worked = WorkedScript("\n");
    // The position of the first line feed, which is 13 here, just after "; yellow door".
    const std::size_t commentEnd = worked.find('\n');
    const std::vector<char> classless = ClasslessBytes();
    for (std::size_t at = 0; at < worked.size(); ++at) {
        for (int b = 1; b < 256; ++b) {
            std::string script = worked;
            script[at] = static_cast<char>(b);
            // Checks every byte, not only the classless ones: Translate reports a translation that
            // does not end, and any exception other than ParseException would escape and fail the
            // test.
            const Outcome run = Translate(script);
            const bool isClassless =
                std::find(classless.begin(), classless.end(), script[at]) != classless.end();
            if (isClassless) {
                // Position 0 is left out because the byte then replaces the ";" and there is no
                // comment any more. Position 13 is included: the byte replaces the line feed, so
                // the comment swallows "haveitem KEY_Y" as well, and the rest is still a valid
                // script.
                EXPECT_EQ(run.error.empty(), at > 0 && at <= commentEnd) << at << " " << b;
            }
        }
    }
}

/*
 * Turns a level script into C++ opcode expressions such as "ScriptCond::FLAGSET | 5", one per
 * TranslateLine call. While text remains, a call skips blank lines and comments, reads the first
 * word and hands it to the condition or the statement translator, which looks it up in the keyword
 * tables and reads its parameters with the same cursor. A "#" ends a condition block or an action
 * list and flips inConditions, so the two kinds of block alternate. Once the text runs out,
 * further calls go to TranslateEnd, which emits the closing entries one at a time. Errors leave as
 * a ParseException.
 */
#include "script/ScriptParser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

// Character classes of the script language, on the byte taken as unsigned and
// as the "C" locale defines them; every other byte (other controls, 0x7F and
// 0x80..0xFF) belongs to no class.
constexpr bool IsWhitespace(unsigned char c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}
// Neither the space nor NUL is graphic, so a scan over graphic bytes stops at the end of the text
// without a length check.
constexpr bool IsGraphic(unsigned char c) {
    return c >= 0x21 && c <= 0x7E;
}
constexpr bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
constexpr char ToLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// True when digits holds only decimal digits and its value lies in
// [minimum, limit). An empty string is 0; values past 32 bits are out of range.
constexpr bool DecimalInRange(std::string_view digits, int limit, int minimum) {
    constexpr long long kMax = INT32_MAX;
    long long value = 0;
    for (const char c : digits) {
        if (!IsDigit(static_cast<unsigned char>(c)))
            return false;
        // Past kMax the value is frozen, so it stays below 2147483647 * 10 + 10 and cannot
        // overflow however many digits follow; the final test then rejects it.
        if (value <= kMax)
            value = value * 10 + (c - '0');
    }
    return value <= kMax && minimum <= value && value < limit;
}

// Appends a checked digit string as its decimal value: the expression is C++
// source, where a leading zero would make an octal constant.
void AppendDecimal(std::string& out, const std::string& digits) {
    // "007" gives "7"; a string without a nonzero digit, such as "000" or an empty one, gives a
    // single "0".
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        out += '0';
    else
        out.append(digits, first);
}

// A keyword and the text it stands for in an expression.
struct WordEntry {
    std::string_view word;
    const char* expression;
};

// The entry of a keyword table for word, or nullptr.
template <typename Entry, std::size_t N>
const Entry* Find(const Entry (&table)[N], std::string_view word) {
    // The comparison is exact and the tables are lower-case, so the word must be lower-cased
    // first. The result points into the table and stays valid when the caller reuses the word's
    // buffer for a parameter.
    for (const Entry& entry : table)
        if (entry.word == word)
            return &entry;
    return nullptr;
}

// A command whose one parameter is a number in [minimum, limit).
struct NumberCommand {
    std::string_view word;
    // Ends in " | " so that the number can be appended directly.
    const char* expression;
    // Exclusive: a limit of 32 accepts 0 to 31.
    int limit;
    int minimum;
    const char* error;
};

constexpr NumberCommand kConditionNumbers[] = {
    {"flagset", "ScriptCond::FLAGSET | ", 32, 0, "Invalid parameter to FLAGSET"},
    {"responseis", "ScriptCond::RESPONSEIS | ", 256, 0, "Invalid parameter to RESPONSEIS"},
};

constexpr NumberCommand kStatementNumbers[] = {
    {"minigame", "ScriptStmt::MINIGAME | ", 256, 0, "Invalid parameter to MINIGAME"},
    {"text", "ScriptStmt::TEXT | ", 32, 0, "Invalid parameter to TEXT"},
    {"setflag", "ScriptStmt::SETFLAG | ", 32, 0, "Invalid parameter to SETFLAG"},
    {"clearflag", "ScriptStmt::CLEARFLAG | ", 32, 0, "Invalid parameter to CLEARFLAG"},
    {"ask", "ScriptStmt::ASK | ", 32, 0, "Invalid parameter to ASK"},
};

// The ten item elements, in map element order.
constexpr WordEntry kItems[] = {
    {"banana", "MapElem::BANANA"}, {"cyber", "MapElem::CYBER"}, {"crate", "MapElem::CRATE"},
    {"marker", "MapElem::MARKER"}, {"decoy", "MapElem::DECOY"}, {"flag", "MapElem::FLAG"},
    {"key_y", "MapElem::KEY_Y"},   {"key_r", "MapElem::KEY_R"}, {"key_g", "MapElem::KEY_G"},
    {"key_b", "MapElem::KEY_B"},
};

constexpr WordEntry kDoorVerbs[] = {
    {"open", "ScriptStmt::OPENDOOR | "},
    {"close", "ScriptStmt::CLOSEDOOR | "},
    {"toggle", "ScriptStmt::TOGGLEDOOR | "},
};

// Doors 12..15 are addressed by colour only.
constexpr WordEntry kDoorColours[] = {
    {"yellow", "12"},
    {"red", "13"},
    {"green", "14"},
    {"blue", "15"},
};

// The positions reuse the door constants, so "switch down 3" and "door close 3" differ only in the
// leading SWITCH or DOOR.
constexpr WordEntry kSwitchStates[] = {
    {"down", "ScriptStmt::CLOSEDOOR | "},
    {"up", "ScriptStmt::OPENDOOR | "},
    {"toggle", "ScriptStmt::TOGGLEDOOR | "},
};

constexpr WordEntry kEndings[] = {
    {"win", "ScriptStmt::LEVELWIN"},
    {"lose", "ScriptStmt::LEVELLOSE"},
};

constexpr WordEntry kAlarmStates[] = {
    {"on", "ScriptStmt::ALARMON"},
    {"off", "ScriptStmt::ALARMOFF"},
};

// The words compared one by one rather than looked up in a table.
constexpr std::string_view kBlockEnd = "#";
constexpr std::string_view kNot = "not";
constexpr std::string_view kHaveItem = "haveitem";
constexpr std::string_view kAlarm = "alarm";
constexpr std::string_view kDoor = "door";
constexpr std::string_view kSwitch = "switch";
constexpr std::string_view kEndl = "endl";
constexpr std::string_view kContinue = "continue";

constexpr const char* kDoorError = "Invalid parameter to DOOR";
constexpr const char* kSwitchError = "Invalid parameter to SWITCH";

// Room for the longest expression, so that building one never reallocates.
constexpr std::size_t kExpressionCapacity = 64;

} // namespace

ScriptParser::ScriptParser(const char* scriptText) noexcept : text(scriptText) {}

std::span<const ScriptParser::Keyword> ScriptParser::Keywords() {
    // Built on the first call and not changed afterwards, so a span handed out stays valid across
    // later calls.
    static const std::vector<Keyword> keywords = [] {
        std::vector<Keyword> list;
        const auto add = [&list](std::string_view word, KeywordUse use) {
            list.push_back({word, use});
        };
        const auto addTable = [&add](const auto& table, KeywordUse use) {
            for (const auto& entry : table)
                add(entry.word, use);
        };
        // A new row in an existing table is listed by itself; a word that a Translate method
        // compares directly must be added to these lists by hand.
        for (const std::string_view word : {kBlockEnd, kNot, kHaveItem, kAlarm})
            add(word, KeywordUse::Condition);
        addTable(kConditionNumbers, KeywordUse::Condition);
        for (const std::string_view word : {kBlockEnd, kDoor, kSwitch, kEndl, kAlarm})
            add(word, KeywordUse::Statement);
        addTable(kStatementNumbers, KeywordUse::Statement);
        add(kContinue, KeywordUse::Parameter);
        addTable(kItems, KeywordUse::Parameter);
        addTable(kDoorVerbs, KeywordUse::Parameter);
        addTable(kDoorColours, KeywordUse::Parameter);
        addTable(kSwitchStates, KeywordUse::Parameter);
        addTable(kEndings, KeywordUse::Parameter);
        addTable(kAlarmStates, KeywordUse::Parameter);
        return list;
    }();
    return keywords;
}

bool ScriptParser::AtEnd() const noexcept {
    return text[pos] == '\0';
}

char ScriptParser::SkipWhitespace(bool countLines) noexcept {
    for (;;) {
        const char c = text[pos];
        if (!IsWhitespace(static_cast<unsigned char>(c)))
            return c;
        if (c == '\n') {
            // Leaving the line feed in place keeps the search for parameters on the command's own
            // line.
            if (!countLines)
                return c;
            // TranslateLine counts lines only before the first word, so an error in a parameter
            // carries the line of its command. CR LF counts once.
            ++line;
        }
        ++pos;
    }
}

bool ScriptParser::SkipComment() noexcept {
    if (text[pos] != ';')
        return false;
    while (text[pos] != '\n' && text[pos] != '\0')
        ++pos;
    return true;
}

bool ScriptParser::NextToken(std::string& token) {
    const char c = SkipWhitespace(false);
    if (c == '\n' || c == '\0')
        return false;
    int end = pos;
    // A ';' is graphic too, so "3;x" is one token and a comment must be set off by whitespace. A
    // byte of no class, such as 0x80, ends the token; if it stands at the cursor, the token is
    // empty and the result still true.
    while (IsGraphic(static_cast<unsigned char>(text[end])))
        ++end;
    token.assign(text + pos, static_cast<std::size_t>(end - pos));
    pos = end;
    return true;
}

bool ScriptParser::ReadNumber(std::string& token, int limit, int minimum) {
    // After a rejected number the token holds the rejected text and the cursor stands behind it,
    // so a second attempt has to restore pos first.
    return NextToken(token) && DecimalInRange(token, limit, minimum);
}

bool ScriptParser::TranslateLine(std::string& out) {
    // SkipComment stops before the line feed, so the loop goes round again to count it and to pass
    // any further comment lines.
    do {
        SkipWhitespace(true);
    } while (SkipComment());

    out.clear();
    // The longest expression, from "not haveitem banana", has 56 characters.
    out.reserve(kExpressionCapacity);
    std::string word;
    // Line feeds are already skipped here, so a missing word means the end of the text, not of a
    // line.
    if (!NextWord(word))
        return TranslateEnd(out);

    if (inConditions)
        TranslateCondition(word, out);
    else
        TranslateStatement(word, out);

    SkipWhitespace(false);
    SkipComment();
    // A graphic byte left over is an extra parameter: "flagset 3 4" fails at the 4, while "flagset
    // 3 ; note" passes.
    if (IsGraphic(static_cast<unsigned char>(text[pos])))
        Fail("Too many parameters to command");
    return true;
}

void ScriptParser::Fail(const char* message) const {
    throw ParseException{message, line};
}

bool ScriptParser::NextWord(std::string& word) {
    if (!NextToken(word))
        return false;
    for (char& c : word)
        c = ToLower(c);
    return true;
}

void ScriptParser::AppendNumber(std::string& out, std::string& token, int limit, int minimum,
                                const char* error) {
    // Fail does not return, so only a checked token reaches AppendDecimal.
    if (!ReadNumber(token, limit, minimum))
        Fail(error);
    AppendDecimal(out, token);
}

void ScriptParser::TranslateCondition(std::string& word, std::string& out) {
    // Cleared for "#" as well: the text may not end right after a condition block, at least one
    // statement line has to follow.
    endAllowed = false;
    if (word == kBlockEnd) {
        out += "ScriptCond::NILL";
        inConditions = false;
        return;
    }
    // The prefix stays in out while the next word replaces "not": "not flagset 3" gives
    // "ScriptCond::NOT | ScriptCond::FLAGSET | 3". A second "not" or a "#" after it matches
    // nothing below and fails.
    if (word == kNot) {
        out += "ScriptCond::NOT | ";
        // At the line end the word stays "not", which no condition accepts.
        NextWord(word);
    }
    if (const NumberCommand* command = Find(kConditionNumbers, word)) {
        out += command->expression;
        AppendNumber(out, word, command->limit, command->minimum, command->error);
    } else if (word == kHaveItem) {
        out += "ScriptCond::HAVEITEM | ";
        // NextWord leaves the command word in place when the parameter is missing, so its result
        // is tested before the lookup.
        const WordEntry* item = NextWord(word) ? Find(kItems, word) : nullptr;
        if (item == nullptr)
            Fail("Invalid parameter to HAVEITEM");
        out += item->expression;
    } else if (word == kAlarm) {
        out += "ScriptCond::ALARM";
    } else {
        Fail("Unrecognized entry in condition block");
    }
}

void ScriptParser::TranslateStatement(std::string& word, std::string& out) {
    // From the first statement on the text may end; TranslateEnd then closes the open list.
    endAllowed = true;
    if (word == kBlockEnd) {
        // The comment has to go before NextWord, which would otherwise take the ';' of "# ; note"
        // for a parameter.
        SkipWhitespace(false);
        SkipComment();
        if (!NextWord(word))
            out += "ScriptStmt::NILL";
        else if (word == kContinue)
            out += "ScriptStmt::CONTINUE";
        else
            Fail("Invalid parameter to # (action list terminator)");
        // Both forms of the terminator lead to a new condition block.
        inConditions = true;
    } else if (word == kDoor) {
        TranslateDoor(word, out);
    } else if (word == kSwitch) {
        out += "ScriptStmt::SWITCH | ";
        const WordEntry* state = NextWord(word) ? Find(kSwitchStates, word) : nullptr;
        if (state == nullptr)
            Fail(kSwitchError);
        out += state->expression;
        // Accepts 1 to 14, since the limit is exclusive.
        AppendNumber(out, word, 15, 1, kSwitchError);
    } else if (word == kEndl) {
        out += "ScriptStmt::ENDL | ";
        const WordEntry* ending = NextWord(word) ? Find(kEndings, word) : nullptr;
        if (ending == nullptr)
            Fail("Invalid parameter to ENDL");
        out += ending->expression;
    } else if (const NumberCommand* command = Find(kStatementNumbers, word)) {
        out += command->expression;
        AppendNumber(out, word, command->limit, command->minimum, command->error);
    } else if (word == kAlarm) {
        out += "ScriptStmt::ALARM | ";
        const WordEntry* state = NextWord(word) ? Find(kAlarmStates, word) : nullptr;
        if (state == nullptr)
            Fail("Invalid parameter to ALARM");
        out += state->expression;
    } else {
        Fail("Unrecognized entry in action block");
    }
}

void ScriptParser::TranslateDoor(std::string& word, std::string& out) {
    out += "ScriptStmt::DOOR | ";
    const WordEntry* verb = NextWord(word) ? Find(kDoorVerbs, word) : nullptr;
    if (verb == nullptr)
        Fail(kDoorError);
    out += verb->expression;

    // The target is a number 1..11 or, failing that, read again as a colour.
    const int targetPos = pos;
    if (ReadNumber(word, 12, 1)) {
        AppendDecimal(out, word);
        return;
    }
    // For "door open red" the number attempt has already consumed "red", so the cursor goes back
    // and the second reading finds 13. "door open 12" fails both ways, because 12 is out of range
    // and no colour.
    pos = targetPos;
    const WordEntry* colour = NextWord(word) ? Find(kDoorColours, word) : nullptr;
    if (colour == nullptr)
        Fail(kDoorError);
    out += colour->expression;
}

bool ScriptParser::TranslateEnd(std::string& out) {
    if (!endAllowed)
        Fail("End of script reached inside nonempty condition block");
    // A script that ends inside an action list takes three calls to close: ScriptStmt::NILL here,
    // then ScriptCond::NILL and ScriptStmt::NILL below. After a final "#", or for an empty script,
    // only the last two are produced.
    if (endLines == 0 && !inConditions) {
        // The last action list is still open: close it first.
        out += "ScriptStmt::NILL";
        inConditions = true;
        return true;
    }
    // The cursor stays on the NUL, so each further call arrives here again and endLines alone
    // tells which closing entry is due.
    if (endLines == 0) {
        out += "ScriptCond::NILL";
        endLines = 1;
        return true;
    }
    if (endLines == 1) {
        out += "ScriptStmt::NILL";
        endLines = 2;
        return true;
    }
    return false;
}

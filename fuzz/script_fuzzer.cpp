// Arbitrary text through the script translator, as the validator drives it.
//
// Oracle: TranslateLine yields expressions until it returns false, the last
// two being the closing block "ScriptCond::NILL", "ScriptStmt::NILL", and it
// keeps returning false with an empty output; or it throws exactly one
// ParseException whose message is one of the translator's own texts and
// whose line lies within the text. Every expression names a condition or a
// statement. A run that never ends is caught by counting: no script yields
// more expressions than it has lines plus the closing block.

#include "script/ScriptParser.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The translator's messages, as its source lists them.
constexpr const char* kMessages[] = {
    "End of script reached inside nonempty condition block",
    "Unrecognized entry in condition block",
    "Invalid parameter to FLAGSET",
    "Invalid parameter to RESPONSEIS",
    "Invalid parameter to HAVEITEM",
    "Invalid parameter to # (action list terminator)",
    "Invalid parameter to DOOR",
    "Invalid parameter to SWITCH",
    "Invalid parameter to ENDL",
    "Invalid parameter to MINIGAME",
    "Invalid parameter to TEXT",
    "Invalid parameter to SETFLAG",
    "Invalid parameter to CLEARFLAG",
    "Invalid parameter to ASK",
    "Invalid parameter to ALARM",
    "Unrecognized entry in action block",
    "Too many parameters to command",
};

bool IsListedMessage(const char* message) {
    return message != nullptr &&
           std::any_of(std::begin(kMessages), std::end(kMessages),
                       [&](const char* known) { return std::strcmp(known, message) == 0; });
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The parser reads up to the first NUL, as it does on a level's slot.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* visible = text.c_str();
    const std::size_t length = std::strlen(visible);
    const long lines = 1 + std::count(visible, visible + length, '\n');

    ScriptParser parser(visible);
    std::string out;
    std::string last;
    std::string beforeLast;
    long expressions = 0;
    try {
        while (parser.TranslateLine(out)) {
            if (!StartsWith(out, "ScriptCond::") && !StartsWith(out, "ScriptStmt::"))
                std::abort();
            if (++expressions > lines + 3)
                std::abort();
            beforeLast = std::move(last);
            last = out;
        }
    } catch (const ScriptParser::ParseException& error) {
        if (!IsListedMessage(error.message) || error.line < 1 || error.line > lines)
            std::abort();
        return 0;
    }
    if (!out.empty() || beforeLast != "ScriptCond::NILL" || last != "ScriptStmt::NILL")
        std::abort();
    for (int again = 0; again < 2; ++again)
        if (parser.TranslateLine(out) || !out.empty())
            std::abort();
    if (parser.pos < 0 || std::size_t(parser.pos) > length)
        std::abort();
    return 0;
}

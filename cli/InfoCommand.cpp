/*
 * Loads one level and prints its summary, as text or as JSON. Define binds the options to the
 * fields that Execute reads, so the command line must be parsed between the two. Problems with the
 * operand or the load end in a message and kFailure.
 */
#include "InfoCommand.h"

#include "CommandDefinition.h"
#include "Console.h"
#include "DisplayText.h"
#include "LevelInputs.h"
#include "LevelSummary.h"
#include "check/Validator.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace {

// The JSON summary needs only the verdict of the validation, so its lines are dropped.
class DiscardedReport : public ValidationSink {
public:
    void Line(const ValidationLine&) override {}
};

} // namespace

CLI::App* InfoCommand::Define(CLI::App& tesselc) {
    CommandDefinition command(tesselc, "info", "print a short summary of a level", R"(
The summary: title, size, player modes, player and bot starts, and the strings
(numbered 0..31) and scripts (1..15, as in the editor) that hold text. --json
prints it as one JSON object, with slots numbered from 0 as in the JSON form,
and whether the level validates.)");
    command.Operand("LEVEL", level, "the level; - reads standard input");
    command.Flag("--json", json, "print the summary as a JSON object");
    command.From(from);
    return command.App();
}

int InfoCommand::Execute(Console& console) {
    const LevelInputs inputs({level}, LevelIo::FormatNamed(from));
    if (std::string problem = inputs.Problem(); !problem.empty()) {
        console.Usage(problem, "info");
        return kFailure;
    }
    LevelIo::LoadResult loaded = inputs.Load(0, console.in);
    if (!loaded.level) {
        console.Message(inputs.Name(0) + ": " + loaded.error);
        return kFailure;
    }
    // The text form returns here, before the level is validated.
    if (!json) {
        console.out << LevelSummary(*loaded.level, console.outIsTerminal);
        return kSuccess;
    }
    DiscardedReport report;
    // The verdict goes into the JSON only: a level that fails validation is still summarised and
    // the command returns kSuccess.
    const bool validates = ValidateLevel(*loaded.level, report);
    const std::string text = LevelSummaryJson(*loaded.level, validates).dump(2) + '\n';
    // The library leaves DEL and the C1 controls as they are; \u00XX is
    // their escape in JSON too.
    console.out << (console.outIsTerminal ? DisplayText::ForTerminal(text, true) : text);
    return kSuccess;
}

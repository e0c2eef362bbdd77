/*
 * Defines the convert command and runs it on one input and one output. Execute settles the usage,
 * both forms and the right to overwrite OUT before it reads any input, so a refused call consumes
 * nothing from standard input. The level is then loaded and either printed or saved. The options
 * are bound to members, so the object must live until Execute is done.
 */
#include "ConvertCommand.h"

#include "CommandDefinition.h"
#include "Console.h"
#include "LevelInputs.h"

#include <ostream>

CLI::App* ConvertCommand::Define(CLI::App& tesselc) {
    CommandDefinition command(tesselc, "convert", "convert a level between .gvl and .json", R"(
The forms follow the extensions .gvl and .json (any letter case), else --from
and --to. Both directions are lossless: .gvl to .json and back gives the same
bytes. A refused document or a failed write leaves OUT as it was.)");
    command.Operand("IN", input, "the level; - reads standard input");
    command.Operand("OUT", output, "the converted level; - or none: standard output", false);
    command.From(from);
    command.Choice("--to", to, "the form of OUT when its extension names none (default json)",
                   "FORM", {"gvl", "json"});
    return command.App();
}

int ConvertCommand::Execute(Console& console) {
    const LevelInputs inputs({input}, LevelIo::FormatNamed(from));
    std::string problem = inputs.Problem();
    // A named file needs a known extension or --from: "level.txt" alone is refused here, but goes
    // on with --from json. Standard input has no extension to go by and is let through.
    if (problem.empty() && input != LevelInputs::kStandardInput &&
        LevelIo::FormatOf(input) == LevelIo::Format::Unknown && from.empty())
        problem = input + ": not a .gvl or .json file";
    // The output form is worked out only while there is no problem, so an earlier one is kept.
    // OutputFormat can report its own through problem, hence the test after it.
    const LevelIo::Format format = problem.empty()
                                       ? OutputFormat(output, LevelIo::FormatNamed(to), problem)
                                       : LevelIo::Format::Unknown;
    if (!problem.empty()) {
        console.Usage(problem, "convert");
        return kFailure;
    }
    // The same "-" marks standard input and standard output, and it is what output holds when OUT
    // is left out.
    const bool printed = output == LevelInputs::kStandardInput;
    if (printed && format == LevelIo::Format::LevelFile && console.outIsTerminal) {
        console.Message("standard output is a terminal; a level file is not written to it");
        return kFailure;
    }
    if (std::string refused = inputs.OverwriteProblem(output); !refused.empty()) {
        console.Message(refused);
        return kFailure;
    }

    LevelIo::LoadResult loaded = inputs.Load(0, console.in);
    if (!loaded.level) {
        console.Message(inputs.Name(0) + ": " + loaded.error);
        return kFailure;
    }
    if (printed) {
        // The JSON document escapes every control character, so it is safe
        // on a terminal as it is.
        LevelIo::Print(*loaded.level, format, console.out);
        return kSuccess;
    }
    // Save returns the reason for a failure, and an empty string when the level was saved.
    if (std::string reason = LevelIo::Save(*loaded.level, output, format); !reason.empty()) {
        console.Message(output + ": There was an error saving the level! (" + reason + ")");
        return kFailure;
    }
    return kSuccess;
}

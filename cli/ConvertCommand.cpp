#include "ConvertCommand.h"

#include "CommandOptions.h"
#include "Console.h"
#include "LevelInputs.h"

#include <CLI/CLI.hpp>

#include <ostream>

CLI::App* ConvertCommand::Define(CLI::App& tesselc) {
    CLI::App* command = tesselc.add_subcommand("convert", "convert a level between .gvl and .json");
    command->footer(R"(
The forms follow the extensions .gvl and .json (any letter case), else --from
and --to. Both directions are lossless: .gvl to .json and back gives the same
bytes. A refused document or a failed write leaves OUT as it was.)");
    command->add_option("IN", input, "the level; - reads standard input")
        ->type_name("")
        ->required();
    command->add_option("OUT", output, "the converted level; - or none: standard output")
        ->type_name("");
    CommandOptions::AddFrom(*command, from);
    command->add_option("--to", to, "the form of OUT when its extension names none (default json)")
        ->type_name("FORM")
        ->check(CLI::IsMember({"gvl", "json"}));
    return command;
}

int ConvertCommand::Execute(Console& console) {
    const LevelInputs inputs({input}, LevelIo::FormatNamed(from));
    std::string problem = inputs.Problem();
    if (problem.empty() && input != LevelInputs::kStandardInput &&
        LevelIo::FormatOf(input) == LevelIo::Format::Unknown && from.empty())
        problem = input + ": not a .gvl or .json file";
    const LevelIo::Format format = problem.empty()
                                       ? OutputFormat(output, LevelIo::FormatNamed(to), problem)
                                       : LevelIo::Format::Unknown;
    if (!problem.empty()) {
        console.Usage(problem, "convert");
        return kFailure;
    }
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
        console.out << LevelIo::Serialize(*loaded.level, format);
        return kSuccess;
    }
    if (!LevelIo::Save(*loaded.level, output, format)) {
        console.Message(output + ": There was an error saving the level!");
        return kFailure;
    }
    return kSuccess;
}

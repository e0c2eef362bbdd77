#include "ExportCommand.h"

#include "CommandDefinition.h"
#include "Console.h"
#include "DisplayText.h"
#include "ExportToFolder.h"
#include "LevelCheck.h"
#include "LevelInputs.h"
#include "OrderedJobs.h"
#include "ReportFile.h"
#include "check/Exporter.h"
#include "level/Utf16.h"

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

CLI::App* ExportCommand::Define(CLI::App& tesselc) {
    CommandDefinition command(tesselc, "export", "validate a level and write it as C++ source",
                              R"(
A level with errors is not exported; its error lines go to standard error as
"LEVEL: line", and no report file is written unless --log names one. The
source goes to OUT, by default the level's name with .cpp in the current
folder; its level_head object is named after OUT's file name. With -d DIR,
every level goes to DIR under its own name; several levels are worked on at
once, and what is printed comes in the order of the levels.)");
    command.Levels(levels, "the level (several with -d); - reads standard input");
    outputOption =
        command.Option("-o,--output", output, "the source file; - writes standard output", "OUT");
    folderOption = command.Option("-d,--directory", folder, "export every level into DIR", "DIR");
    logOption = command.Option("--log", log, "write the report to PATH; - prints it", "PATH");
    command.Jobs(jobs);
    command.From(from);
    return command.App();
}

int ExportCommand::Execute(Console& console) {
    if (!CommandDefinition::WasGiven(folderOption))
        return ExportOne(console);
    if (CommandDefinition::WasGiven(outputOption) || CommandDefinition::WasGiven(logOption)) {
        console.Usage("-d exports each level under its own name; -o and --log do not apply",
                      "export");
        return kFailure;
    }
    return ExportToFolder(LevelInputs(levels, LevelIo::FormatNamed(from)), folder, jobs, console);
}

int ExportCommand::ExportOne(Console& console) {
    const LevelInputs inputs(levels, LevelIo::FormatNamed(from));
    std::string problem = inputs.Problem();
    if (problem.empty() && inputs.size() != 1)
        problem = "export takes one level, or several with -d DIR";
    if (problem.empty() && inputs.IsStandardInput(0) && !CommandDefinition::WasGiven(outputOption))
        problem = "export of standard input needs -o OUT (- for standard output)";
    const bool logPrinted = CommandDefinition::WasGiven(logOption) && log == "-";
    const bool sourcePrinted = CommandDefinition::WasGiven(outputOption) && output == "-";
    if (problem.empty() && logPrinted && sourcePrinted)
        problem = "-o - and --log - cannot both use standard output";
    if (!problem.empty()) {
        console.Usage(problem, "export");
        return kFailure;
    }

    const std::string target =
        CommandDefinition::WasGiven(outputOption) ? output : SourceNameFor(levels[0]);
    // The level_head object is named after the source file; printed, after
    // the level.
    const std::string bareName = !sourcePrinted              ? Utf16::Utf8Of(Utf16::PathOf(target).filename())
                                 : inputs.IsStandardInput(0) ? std::string("level.cpp")
                                                             : SourceNameFor(levels[0]);
    const std::string logPath =
        CommandDefinition::WasGiven(logOption) && !logPrinted ? log : std::string();
    for (const std::string* written : {&target, &logPath}) {
        if (std::string refused = inputs.OverwriteProblem(*written); !refused.empty()) {
            console.Message(refused);
            return kFailure;
        }
    }

    std::optional<ReportFile> reportFile;
    if (!logPath.empty())
        reportFile.emplace(logPath);
    const ReportRoute route = RouteOf(logPath, logPrinted, console.outIsTerminal);

    const std::string name = inputs.Name(0);
    OrderedJobs runner(console.out, console.err, reportFile ? &*reportFile : nullptr);
    const int status = runner.Run({name}, 1, [&](std::size_t, JobOutput& out) {
        LevelIo::LoadResult loaded = inputs.Load(0, console.in);
        if (!loaded.level) {
            out.Message(name + ": " + loaded.error);
            return int(kFailure);
        }
        const bool passed = CheckLevel(*loaded.level, name, route, out);
        // The report is complete once the check is; it is in place, or said
        // to be missing, before the export goes on.
        if (reportFile && !reportFile->Commit())
            out.Message(logPath + ": The report could not be written.");
        if (!passed) {
            out.Message(LevelErrorsMessage(name, logPath));
            return int(kLevelErrors);
        }
        if (!sourcePrinted) {
            if (ExportLevel(*loaded.level, target, bareName))
                return int(kSuccess);
        } else if (std::optional<std::string> source = ExportSource(*loaded.level, bareName)) {
            out.Out(console.outIsTerminal ? DisplayText::BytesForTerminal(*source, true) : *source);
            return int(kSuccess);
        }
        out.Message(target + ": There was an error exporting the level.");
        return int(kFailure);
    });
    return status;
}

/*
 * Checks a level and, when it passes, writes it as C++ source. With -d the levels go to
 * ExportToFolder; otherwise ExportOne settles the outputs in a OneExport plan, refusing clashes
 * before the level is loaded, and hands the plan to RunExport. That loads and checks the level,
 * commits the report and calls WriteSource, all in one OrderedJobs job, whose status is the
 * command's unless the report was lost.
 */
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
    // The option is kept beside its text because later code asks whether it was given, which the
    // text alone does not tell.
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
    // One OUT or PATH cannot serve several levels, so the mix is refused rather than one of the
    // options being ignored.
    if (CommandDefinition::WasGiven(outputOption) || CommandDefinition::WasGiven(logOption)) {
        console.Usage("-d exports each level under its own name; -o and --log do not apply",
                      "export");
        return kFailure;
    }
    return ExportToFolder(LevelInputs(levels, LevelIo::FormatNamed(from)), folder, jobs, console);
}

// Where one export writes: the source (or standard output), the report
// (or standard output, or nowhere), and the name the source is made under.
struct ExportCommand::OneExport {
    std::string target;
    std::string bareName; // names the level_head object
    std::string logPath;  // "" for no report file
    bool sourcePrinted = false;
    bool logPrinted = false;
};

namespace {

// Whether two paths name one file, there or still to be made: the same file
// through links, or the same place spelled another way.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // This finds two links to one existing file, but cannot match files still to be made. For
    // those the paths are made absolute and resolved as far as they exist: where there is no
    // folder x, "x/../a.cpp" and "a.cpp" both become a.cpp in the current folder.
    if (fs::equivalent(a, b, ec))
        return true;
    const fs::path first = fs::weakly_canonical(fs::absolute(a, ec), ec);
    const fs::path second = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return !ec && first == second;
}

} // namespace

std::string ExportCommand::UsageProblem(const LevelInputs& inputs) const {
    if (std::string problem = inputs.Problem(); !problem.empty())
        return problem;
    // This also catches an empty list, and has to come before the question about input 0 below.
    if (inputs.size() != 1)
        return "export takes one level, or several with -d DIR";
    // The default target is made from the level's file name, which standard input does not have.
    if (inputs.IsStandardInput(0) && !CommandDefinition::WasGiven(outputOption))
        return "export of standard input needs -o OUT (- for standard output)";
    const bool logPrinted = CommandDefinition::WasGiven(logOption) && log == "-";
    const bool sourcePrinted = CommandDefinition::WasGiven(outputOption) && output == "-";
    if (logPrinted && sourcePrinted)
        return "-o - and --log - cannot both use standard output";
    return {};
}

int ExportCommand::ExportOne(Console& console) {
    const LevelInputs inputs(levels, LevelIo::FormatNamed(from));
    if (std::string problem = UsageProblem(inputs); !problem.empty()) {
        console.Usage(problem, "export");
        return kFailure;
    }

    OneExport plan;
    plan.logPrinted = CommandDefinition::WasGiven(logOption) && log == "-";
    plan.sourcePrinted = CommandDefinition::WasGiven(outputOption) && output == "-";
    // The default keeps only the file name, so "maps/cave.gvl" gives "cave.cpp" in the current
    // folder. levels[0] exists because UsageProblem let exactly one level through.
    plan.target = CommandDefinition::WasGiven(outputOption) ? output : SourceNameFor(levels[0]);
    // The level_head object is named after the source file; printed, after
    // the level.
    plan.bareName = !plan.sourcePrinted         ? fs::path(plan.target).filename().string()
                    : inputs.IsStandardInput(0) ? std::string("level.cpp")
                                                : SourceNameFor(levels[0]);
    plan.logPath = CommandDefinition::WasGiven(logOption) && !plan.logPrinted ? log : std::string();

    // A printed source has "-" as its target, which is no path to compare.
    if (!plan.sourcePrinted && !plan.logPath.empty() && SameFile(plan.target, plan.logPath)) {
        console.Usage(plan.logPath + ": the report and the source cannot be the same file",
                      "export");
        return kFailure;
    }
    // A refusal here ends the command before RunExport sets up the report file or loads the level.
    for (const std::string* written : {&plan.target, &plan.logPath}) {
        if (std::string refused = inputs.OverwriteProblem(*written); !refused.empty()) {
            console.Message(refused);
            return kFailure;
        }
    }
    return RunExport(inputs, plan, console);
}

std::optional<std::string> ExportCommand::WriteSource(const LevelData& level, const OneExport& plan,
                                                      Console& console, JobOutput& out) {
    // The result is the reverse of a usual optional: a value is the failure message, nullopt means
    // the source was written.
    const std::optional<std::string> source = ExportSource(level, plan.bareName);
    if (!source)
        return plan.target + ": There was an error exporting the level.";
    if (plan.sourcePrinted) {
        // On a terminal the source is shown as UTF-8 with control characters escaped, but keeps
        // its line feeds and tabs (the true), without which it would be one long line. Elsewhere
        // the bytes go out unchanged, so a redirected source is exact.
        out.Out(console.outIsTerminal ? DisplayText::BytesForTerminal(*source, true) : *source);
        return std::nullopt;
    }
    if (std::string reason = LevelIo::WriteFile(plan.target, *source); !reason.empty())
        return plan.target + ": There was an error exporting the level. (" + reason + ")";
    return std::nullopt;
}

int ExportCommand::RunExport(const LevelInputs& inputs, const OneExport& plan, Console& console) {
    // Declared before the runner, which holds a pointer to it, so that it is destroyed after the
    // runner.
    std::optional<ReportFile> reportFile;
    if (!plan.logPath.empty())
        reportFile.emplace(plan.logPath);
    const ReportRoute route = RouteOf(plan.logPath, plan.logPrinted, console.outIsTerminal);

    const std::string name = inputs.Name(0);
    bool reportLost = false;
    OrderedJobs runner(console.out, console.err, reportFile ? &*reportFile : nullptr,
                       console.errIsTerminal);
    const int status = runner.Run({name}, 1, [&](std::size_t, JobOutput& out) {
        LevelIo::LoadResult loaded = inputs.Load(0, console.in);
        // A level that does not load returns before the Commit below, so no report is committed
        // for it.
        if (!loaded.level) {
            out.Message(name + ": " + loaded.error);
            return int(kFailure);
        }
        const bool passed = CheckLevel(*loaded.level, name, route, out);
        // The report is complete once the check is; it is in place, or said
        // to be missing, before the export goes on.
        if (reportFile && !reportFile->Commit()) {
            out.Message(reportFile->Problem());
            // Noted rather than returned, so that a level that passed is still exported. The flag
            // overrides the job's status after the run: a level with errors and a lost report ends
            // with kFailure, not kLevelErrors.
            reportLost = true;
        }
        if (!passed) {
            out.Message(LevelErrorsMessage(name, plan.logPath));
            return int(kLevelErrors);
        }
        if (std::optional<std::string> failed = WriteSource(*loaded.level, plan, console, out)) {
            out.Message(*failed);
            return int(kFailure);
        }
        return int(kSuccess);
    });
    // A report that was asked for and could not be written fails the run;
    // the source, written whole or not at all, stays.
    return reportLost ? int(kFailure) : status;
}

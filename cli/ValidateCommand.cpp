/*
 * Checks levels and sends their reports to a file, to standard output or, when quiet, possibly to
 * neither. Define ties the fields to the options, so Execute relies on parsing having filled them.
 * Execute refuses bad input first, settles where the reports go, runs one job per level through
 * OrderedJobs and commits the report file only when all jobs are done.
 */
#include "ValidateCommand.h"

#include "CommandDefinition.h"
#include "Console.h"
#include "LevelCheck.h"
#include "LevelInputs.h"
#include "OrderedJobs.h"
#include "ReportFile.h"
#include "check/Validator.h"

#include <optional>

CLI::App* ValidateCommand::Define(CLI::App& tesselc) {
    CommandDefinition command(tesselc, "validate", "check levels as the editor's Validate does",
                              R"(
One level's report goes to valid.log in the current folder, as in the editor;
several levels' reports are printed, each after a line "==> LEVEL <==". Every
error line also goes to standard error as "LEVEL: line". Several levels are
checked at once; what is printed comes in the order of the levels.)");
    command.Levels(levels, "levels to check; - reads standard input");
    logOption = command.Option("--log", log, "write the reports to PATH; - prints them", "PATH");
    command.Flag("-q,--quiet", quiet, "print nothing but errors");
    command.Jobs(jobs);
    command.From(from);
    return command.App();
}

int ValidateCommand::Execute(Console& console) {
    const LevelInputs inputs(levels, LevelIo::FormatNamed(from));
    if (std::string problem = inputs.Problem(); !problem.empty()) {
        console.Usage(problem, "validate");
        return kFailure;
    }
    const bool several = inputs.size() > 1;
    const bool logGiven = CommandDefinition::WasGiven(logOption);
    if (quiet && logGiven && log == "-") {
        console.Usage("-q prints no report; it cannot go with --log -", "validate");
        return kFailure;
    }
    // One level's report goes to valid.log, as in the editor; several levels'
    // reports would overwrite each other there, so they are printed.
    std::string logPath = logGiven ? log : several ? std::string() : kValidationLogName;
    // Two levels without --log leave logPath empty and printed true; with -q as well, printed is
    // false and the reports go nowhere. For "-" the path is cleared below, after this test, so
    // that no file of that name is made.
    const bool printed = logPath == "-" || (logPath.empty() && !quiet);
    if (logPath == "-")
        logPath.clear();
    // Asked before any report is written, so a refusal leaves the file at logPath as it was.
    if (std::string problem = inputs.OverwriteProblem(logPath); !problem.empty()) {
        console.Message(problem);
        return kFailure;
    }

    // Declared before runner, which is given a pointer to it and so must be destroyed first.
    std::optional<ReportFile> reportFile;
    if (!logPath.empty())
        reportFile.emplace(logPath);
    const ReportRoute route = RouteOf(logPath, printed, console.outIsTerminal);

    std::vector<std::string> names;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        names.push_back(inputs.Name(i));
    OrderedJobs runner(console.out, console.err, reportFile ? &*reportFile : nullptr,
                       console.errIsTerminal);
    const int status = runner.Run(names, jobs, [&](std::size_t i, JobOutput& output) {
        LevelIo::LoadResult loaded = inputs.Load(i, console.in);
        if (!loaded.level) {
            output.Message(names[i] + ": " + loaded.error);
            return int(kFailure);
        }
        // Jobs on several threads share route, so each sets its header in a copy of its own.
        ReportRoute levelRoute = route;
        if (several)
            levelRoute.header = ReportHeader(names[i]);
        if (CheckLevel(*loaded.level, names[i], levelRoute, output))
            return int(kSuccess);
        output.Message(LevelErrorsMessage(names[i], logPath));
        return int(kLevelErrors);
    });
    // A report that cannot be written fails the run; the check's own
    // messages stand as they are.
    if (reportFile && reportFile->started() && !reportFile->Commit()) {
        // This replaces even a status of kLevelErrors. When no level could be loaded, started() is
        // false, Commit is not called and an older report stays.
        console.Message(reportFile->Problem());
        return kFailure;
    }
    return status;
}

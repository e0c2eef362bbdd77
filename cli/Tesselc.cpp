/*
 * Turns one command line into one command's run and an exit status. Run wraps ParseAndRun, which
 * lets each command define its subcommand on a local CLI11 app, turns away a bad first argument
 * itself, then parses the rest and executes the command that was named. Parsing fills in what the
 * commands defined, so Execute has to come after it. Run finishes the output last, because a
 * failure there overrides the status reached before.
 */
#include "Tesselc.h"

#include "Console.h"
#include "ConvertCommand.h"
#include "DiffCommand.h"
#include "ExportCommand.h"
#include "InfoCommand.h"
#include "MergeCommand.h"
#include "ValidateCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <ostream>

namespace Tesselc {
namespace {

constexpr const char* kFooter = R"(
A LEVEL is a level file (.gvl), or a JSON document when its name ends in
.json; - stands for standard input (--from names its form) or output.
Errors about a level go to standard error as "LEVEL: message".
Each command has its own --help.

Exit status: 0 success, 1 a level has errors (diff: the levels differ;
merge: the edits conflict), 2 bad usage, or a file that cannot be read or
written.)";

// The command being parsed when an error came up, for the pointer to its help.
std::string CommandOf(CLI::App& app) {
    const std::vector<CLI::App*> parsed = app.get_subcommands();
    return parsed.empty() ? std::string() : parsed.front()->get_name();
}

// An argument that looks like an option and that the command does not know,
// or "". CLI11 names a missing operand first ("LEVEL is required") even when
// the cause is a mistyped option, as in "export -lead.gvl".
std::string UnknownOption(CLI::App& app) {
    // The size test lets a lone "-" through, as it stands for a standard stream and is no option.
    for (const CLI::App* command : app.get_subcommands())
        for (const std::string& argument : command->remaining())
            if (argument.size() > 1 && argument[0] == '-')
                return argument;
    return {};
}

int ParseAndRun(const std::vector<std::string>& arguments, Console& console,
                const Commands& commands) {
    CLI::App app("Checks, exports and converts Gravel-Rush levels without the editor.", "tesselc");
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("tesselc ") + TESSEL_VERSION,
                         "print the version and exit");
    app.set_help_flag("-h,--help", "print this help and exit");
    app.footer(kFooter);
    app.get_formatter()->column_width(26);
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    app.get_formatter()->label("REQUIRED", "");
    // Neither pointer owns anything: app holds the subcommands and the caller's list holds the
    // commands, and both outlive this list.
    std::vector<std::pair<CLI::App*, Command*>> defined;
    for (const auto& command : commands) {
        CLI::App* subcommand = command->Define(app);
        subcommand->set_help_flag("-h,--help", "print this help and exit");
        subcommand->group("Commands");
        // A command may have set a footer of its own in Define; the shared one goes after it
        // instead of replacing it.
        subcommand->footer(subcommand->get_footer() + '\n' + kFooter);
        defined.emplace_back(subcommand, command.get());
    }

    if (arguments.empty()) {
        console.Usage("no command given");
        return kFailure;
    }
    const std::string& first = arguments.front();
    // The first argument is judged before CLI11 sees it, so that the message names it: "chekc
    // a.gvl" gives "unknown command 'chekc'", and "--lgo" gives "unknown option '--lgo'". An empty
    // argument counts as an unknown command.
    const bool known = std::any_of(defined.begin(), defined.end(), [&](const auto& entry) {
        return entry.first->check_name(first);
    });
    if (!known && (first.empty() || first[0] != '-')) {
        console.Usage("unknown command '" + first + "'");
        return kFailure;
    }
    if (!known && first != "-h" && first != "--help" && first != "--version") {
        console.Usage("unknown option '" + first + "'");
        return kFailure;
    }
    try {
        // CLI11 takes the arguments last to first.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // Help and version arrive as exceptions derived from ParseError, so their handlers must
        // stand before the general one, which would make them failures. Once a subcommand is
        // parsed, app.help() gives that subcommand's help.
        console.out << app.help();
        return kSuccess;
    } catch (const CLI::CallForVersion& version) {
        console.out << version.what() << '\n';
        return kSuccess;
    } catch (const CLI::ParseError& e) {
        const std::string unknown = UnknownOption(app);
        console.Usage(unknown.empty() ? std::string(e.what()) : "unknown option '" + unknown + "'",
                      CommandOf(app));
        return kFailure;
    }
    // require_subcommand(1) admits exactly one subcommand, so the first one found parsed is the
    // one to run.
    for (const auto& [subcommand, command] : defined)
        if (subcommand->parsed())
            return command->Execute(console);
    console.Usage("no command given");
    return kFailure;
}

} // namespace

Commands CoreCommands() {
    Commands commands;
    commands.push_back(std::make_unique<ValidateCommand>());
    commands.push_back(std::make_unique<ExportCommand>());
    commands.push_back(std::make_unique<ConvertCommand>());
    commands.push_back(std::make_unique<InfoCommand>());
    commands.push_back(std::make_unique<DiffCommand>());
    commands.push_back(std::make_unique<MergeCommand>());
    return commands;
}

int Run(const std::vector<std::string>& arguments, Console& console, Commands commands) {
    int status = kFailure;
    try {
        status = ParseAndRun(arguments, console, commands);
    } catch (const std::bad_alloc&) {
        console.Message("out of memory");
        status = kFailure;
    }
    // Reached after help, usage errors and running out of memory too, so lost output turns even a
    // success into kFailure.
    if (!console.FinishOutput())
        status = kFailure;
    return status;
}

} // namespace Tesselc

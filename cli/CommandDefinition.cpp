/*
 * Builds one subcommand on a CLI11 app, each method adding an operand or option with its help text
 * and its limits. The options are bound to the caller's variables by reference and filled in when
 * the line is parsed, so those variables must outlive the parse. Values outside the limits are
 * refused by CLI11 during parsing, before a command sees them.
 */
#include "CommandDefinition.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <thread>

CommandDefinition::CommandDefinition(CLI::App& tesselc, const std::string& name,
                                     const std::string& description, const std::string& footer)
    : command(tesselc.add_subcommand(name, description)) {
    command->footer(footer);
}

void CommandDefinition::Operand(const std::string& name, std::string& value,
                                const std::string& help, bool required) {
    CLI::Option* operand = command->add_option(name, value, help)->type_name("");
    if (required)
        operand->required();
}

void CommandDefinition::Levels(std::vector<std::string>& levels, const std::string& help) {
    command->add_option("LEVEL", levels, help)->type_name("")->required();
}

CLI::Option* CommandDefinition::Option(const std::string& names, std::string& value,
                                       const std::string& help, const std::string& type,
                                       bool required) {
    CLI::Option* option = command->add_option(names, value, help)->type_name(type);
    if (required)
        option->required();
    return option;
}

void CommandDefinition::Choice(const std::string& names, std::string& value,
                               const std::string& help, const std::string& type,
                               std::initializer_list<const char*> choices) {
    // The choices are copied into a vector, since the initializer list lives only as long as this
    // call.
    command->add_option(names, value, help)
        ->type_name(type)
        ->check(CLI::IsMember(std::vector<const char*>(choices)));
}

CLI::Option* CommandDefinition::Number(const std::string& names, int& value,
                                       const std::string& help, const std::string& type, int min,
                                       int max) {
    return command->add_option(names, value, help)
        ->type_name(type)
        ->check(CLI::Range(min, max).description(""));
}

void CommandDefinition::Number(const std::string& names, unsigned& value, const std::string& help,
                               const std::string& type, unsigned min, unsigned max) {
    command->add_option(names, value, help)
        ->type_name(type)
        ->check(CLI::Range(min, max).description(""));
}

void CommandDefinition::Flag(const std::string& names, bool& value, const std::string& help) {
    command->add_flag(names, value, help);
}

void CommandDefinition::From(std::string& from) {
    // Nothing is stored when the option is absent, so from keeps the caller's value and an empty
    // one can stand for "not given".
    Choice("--from", from, "the form of standard input (default gvl)", "FORM", {"gvl", "json"});
}

void CommandDefinition::Jobs(unsigned& jobs) {
    // Set before the option is bound: a line without -j leaves this value alone.
    jobs = DefaultJobs();
    constexpr unsigned kMostJobs = 1024;
    // Said in words of -j itself: "0", "-1" and "abc" all get what it takes.
    const CLI::Validator count(
        [](std::string& value) -> std::string {
            // At most four digits reach stoul, so it can neither throw nor overflow. "1024"
            // passes, "1025" fails the range, and "00001" is refused for its length.
            const bool digits = !value.empty() && value.size() <= 4 &&
                                value.find_first_not_of("0123456789") == std::string::npos;
            // An empty result tells CLI11 that the value is accepted; any other text is the error
            // it reports.
            if (digits && std::stoul(value) >= 1 && std::stoul(value) <= kMostJobs)
                return {};
            return "-j takes the number of levels worked on at once, a whole number from 1 to " +
                   std::to_string(kMostJobs) + "; '" + value + "' is not one";
        },
        "");
    command->add_option("-j,--jobs", jobs, "levels worked on at once (default: one per core)")
        ->type_name("N")
        ->check(count);
}

void CommandDefinition::Exclusive(std::initializer_list<CLI::Option*> options) {
    // Every ordered pair is declared, six for three options. An option is never paired with
    // itself, which CLI11 rejects with an exception.
    for (CLI::Option* option : options)
        for (CLI::Option* other : options)
            if (other != option)
                option->excludes(other);
}

unsigned CommandDefinition::DefaultJobs() {
    // hardware_concurrency may return 0 when the number of cores is unknown; one job is used then.
    return std::max(1u, std::thread::hardware_concurrency());
}

bool CommandDefinition::WasGiven(const CLI::Option* option) {
    // A null handle counts as an option that was not given.
    return option != nullptr && option->count() > 0;
}

#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
} // namespace CLI

// One tesselc command as its Define builds it: the subcommand, its operands
// and its options, declared alike in every command. Only this class and
// tesselc's own line include CLI11, whose header compiles all of the library
// again in every file that includes it.
class CommandDefinition {
public:
    // Adds the subcommand NAME to tesselc, with its one-line description and
    // the footer its --help ends with.
    CommandDefinition(CLI::App& tesselc, const std::string& name, const std::string& description,
                      const std::string& footer);

    CLI::App* App() const { return command; }

    // An operand, shown without a type.
    void Operand(const std::string& name, std::string& value, const std::string& help,
                 bool required = true);
    // The operand holding one or more levels.
    void Levels(std::vector<std::string>& levels, const std::string& help);

    // An option with a value; TYPE names the value in --help. The option's
    // handle tells WasGiven whether the line held it.
    CLI::Option* Option(const std::string& names, std::string& value, const std::string& help,
                        const std::string& type, bool required = false);
    // An option whose value is one of CHOICES.
    void Choice(const std::string& names, std::string& value, const std::string& help,
                const std::string& type, std::initializer_list<const char*> choices);
    // An option whose value is a whole number from MIN to MAX.
    CLI::Option* Number(const std::string& names, int& value, const std::string& help,
                        const std::string& type, int min, int max);
    void Number(const std::string& names, unsigned& value, const std::string& help,
                const std::string& type, unsigned min, unsigned max);
    void Flag(const std::string& names, bool& value, const std::string& help);

    // --from gvl|json: the form of standard input.
    void From(std::string& from);
    // Every argument after the command is taken unread (a command that this
    // build of tesselc lacks, answering whatever it is given).
    void AnyArguments();
    // -j N: how many levels are worked on at once; by default one per core.
    void Jobs(unsigned& jobs);

    // Any two of the options on one line are a usage error.
    static void Exclusive(std::initializer_list<CLI::Option*> options);

    static unsigned DefaultJobs();
    static bool WasGiven(const CLI::Option* option);

private:
    CLI::App* command;
};

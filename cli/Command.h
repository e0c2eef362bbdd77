#pragma once

namespace CLI {
class App;
class Option;
} // namespace CLI
class Console;

// tesselc's exit statuses; with several levels, the worst of them.
enum ExitStatus : int {
    kSuccess = 0,
    kLevelErrors = 1,  // a level failed validation
    kLevelsDiffer = 1, // diff: the two levels differ
    kConflicts = 1,    // merge: the edits conflict
    kFailure = 2,      // bad usage, or a file could not be read or written
};

// One tesselc command: its options and operands, and what it does with them.
// An object serves one command line.
class Command {
public:
    virtual ~Command() = default;

    // Adds the command to tesselc's command line as a subcommand of tesselc,
    // whose options fill in this object when the line is parsed.
    virtual CLI::App* Define(CLI::App& tesselc) = 0;

    // Runs the command once its line has been parsed; the exit status.
    virtual int Execute(Console& console) = 0;
};

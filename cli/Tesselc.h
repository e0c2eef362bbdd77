#pragma once

#include "Command.h"

#include <memory>
#include <string>
#include <vector>

class Console;

// tesselc, the command-line level compiler: parses one command line, runs
// its command and returns the exit status.
namespace Tesselc {

using Commands = std::vector<std::unique_ptr<Command>>;

// validate, export, convert, info, diff and merge: the commands of the core
// alone.
Commands CoreCommands();

// arguments: the command line without the program name. A command that
// runs out of memory is a failure with a message, and so is standard output
// that could not be written.
int Run(const std::vector<std::string>& arguments, Console& console, Commands commands);

} // namespace Tesselc

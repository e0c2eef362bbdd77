#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// tesselc, the command-line level compiler. Runs one command line and returns
// the exit status; output goes to out, messages to err.
namespace Tesselc {

enum ExitStatus : int {
    kSuccess = 0,
    kLevelErrors = 1, // a level failed validation
    kFailure = 2,     // bad usage, or a file could not be read or written
};

// arguments: the command line without the program name.
int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace Tesselc

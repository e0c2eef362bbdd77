#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
} // namespace CLI

// Options that several commands share, declared alike everywhere.
namespace CommandOptions {

// --from gvl|json: the form of standard input.
CLI::Option* AddFrom(CLI::App& command, std::string& from);

// -j N: how many levels are worked on at once; by default one per core.
CLI::Option* AddJobs(CLI::App& command, unsigned& jobs);
unsigned DefaultJobs();

// The operand holding one or more levels.
CLI::Option* AddLevels(CLI::App& command, std::vector<std::string>& levels,
                       const std::string& description);

} // namespace CommandOptions

/*
 * Adds shared options to a CLI11 command, each bound to a caller's variable that must outlive the
 * parse. The returned handle lets the caller adjust the option further.
 */
#include "CommandOptions.h"

#include <CLI/CLI.hpp>

#include <thread>

namespace CommandOptions {

CLI::Option* AddFrom(CLI::App& command, std::string& from) {
    return command.add_option("--from", from, "the form of standard input (default gvl)")
        ->type_name("FORM")
        ->check(CLI::IsMember({"gvl", "json"}));
}

unsigned DefaultJobs() {
    // The core count may be unknown and come back as 0, which becomes 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

CLI::Option* AddJobs(CLI::App& command, unsigned& jobs) {
    // Stored first, so that it stands when the line has no -j.
    jobs = DefaultJobs();
    return command
        .add_option("-j,--jobs", jobs, "levels worked on at once (default: one per core)")
        ->type_name("N")
        ->check(CLI::Range(1u, 1024u).description(""));
}

CLI::Option* AddLevels(CLI::App& command, std::vector<std::string>& levels,
                       const std::string& description) {
    return command.add_option("LEVEL", levels, description)->type_name("")->required();
}

} // namespace CommandOptions

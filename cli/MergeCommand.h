#pragma once

#include "Command.h"

#include <string>

// tesselc merge BASE OURS THEIRS [-o OUT] [--conflicts FILE] [--name NAME] [--from FORM]
// Merges two edits (OURS, THEIRS) of one level (BASE) into OUT, by default
// OURS, as a git merge driver does: status 0 without conflicts, 1 with
// conflicts (our side kept in each, every one told on standard error), 2
// when an input cannot be read or an output written, and nothing is written.
// OUT may be OURS: it is replaced only after every input was read.
class MergeCommand : public Command {
public:
    CLI::App* Define(CLI::App& tesselc) override;
    int Execute(Console& console) override;

private:
    std::string base;
    std::string ours;
    std::string theirs;
    std::string output;
    std::string conflicts;
    std::string name;
    std::string from;
};

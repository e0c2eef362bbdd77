#pragma once

#include "Command.h"

#include <string>

// tesselc diff [--from FORM] A B
// Prints how level B differs from level A (either form); no output and
// status 0 when they are equal, status 1 when they differ.
class DiffCommand : public Command {
public:
    CLI::App* Define(CLI::App& tesselc) override;
    int Execute(Console& console) override;

private:
    std::string before;
    std::string after;
    std::string from;
};

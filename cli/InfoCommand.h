#pragma once

#include "Command.h"

#include <string>

// tesselc info [--json] [--from FORM] LEVEL
// A short summary of a level, as text or as a JSON object.
class InfoCommand : public Command {
public:
    CLI::App* Define(CLI::App& tesselc) override;
    int Execute(Console& console) override;

private:
    std::string level;
    bool json = false;
    std::string from;
};

#pragma once

#include "Command.h"

#include <string>

// tesselc convert IN [OUT] [--from FORM] [--to FORM]
// Converts between the level file and the JSON document, losslessly; "-" or
// no OUT writes standard output (the JSON document unless --to gvl).
class ConvertCommand : public Command {
public:
    CLI::App* Define(CLI::App& tesselc) override;
    int Execute(Console& console) override;

private:
    std::string input;
    std::string output = "-";
    std::string from;
    std::string to;
};

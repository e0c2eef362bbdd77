#pragma once

#include "Command.h"

#include <string>
#include <vector>

// tesselc export LEVEL [-o OUT] [--log PATH] [--from FORM]
// tesselc export -d DIR [-j N] [--from FORM] LEVEL...
// Validates, then writes the level as C++ source. Error lines go to standard
// error under the level's name; the report is written only where --log
// says, so that exports run at once never share a file.
class ExportCommand : public Command {
public:
    CLI::App* Define(CLI::App& tesselc) override;
    int Execute(Console& console) override;

private:
    int ExportOne(Console& console);

    std::vector<std::string> levels;
    std::string output;
    CLI::Option* outputOption = nullptr;
    std::string folder;
    CLI::Option* folderOption = nullptr;
    std::string log;
    CLI::Option* logOption = nullptr;
    unsigned jobs = 1;
    std::string from;
};

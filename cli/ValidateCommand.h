#pragma once

#include "Command.h"

#include <string>
#include <vector>

// tesselc validate [-q] [--log PATH] [-j N] [--from FORM] LEVEL...
// One level's report goes to "valid.log" in the current folder, as in the
// editor; several levels' reports are printed, each after a line naming its
// level. Error lines go to standard error under the level's name.
class ValidateCommand : public Command {
public:
    CLI::App* Define(CLI::App& tesselc) override;
    int Execute(Console& console) override;

private:
    std::vector<std::string> levels;
    std::string log;
    CLI::Option* logOption = nullptr;
    bool quiet = false;
    unsigned jobs = 1;
    std::string from;
};

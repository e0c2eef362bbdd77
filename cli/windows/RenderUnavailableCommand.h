#pragma once

#include "Command.h"

// tesselc render on Windows: drawing needs Qt's image code, which this build
// does not link. The command is listed in --help as missing and answers
// every use with a message and status 2.
class RenderUnavailableCommand : public Command {
public:
    CLI::App* Define(CLI::App& tesselc) override;
    int Execute(Console& console) override;
};

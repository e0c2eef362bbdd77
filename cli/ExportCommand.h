#pragma once

#include "Command.h"
#include "level/LevelData.h"

#include <optional>
#include <string>
#include <vector>

class JobOutput;
class LevelInputs;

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
    // Why the command line does not name one export, or "".
    std::string UsageProblem(const LevelInputs& inputs) const;
    struct OneExport;
    int RunExport(const LevelInputs& inputs, const OneExport& plan, Console& console);
    // Writes the source where the plan says; the message on failure.
    static std::optional<std::string> WriteSource(const LevelData& level, const OneExport& plan,
                                                  Console& console, JobOutput& out);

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

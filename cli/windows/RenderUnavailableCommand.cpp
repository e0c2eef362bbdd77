/*
 * Registers a render command that accepts whatever arguments follow it and draws nothing; the one
 * text in kWhy goes both into the command's definition and to the console before the failure
 * status is returned.
 */
#include "RenderUnavailableCommand.h"

#include "CommandDefinition.h"
#include "Console.h"

namespace {

constexpr const char* kWhy =
    "render is not part of the Windows build of tesselc; draw the picture with the Linux "
    "tesselc or the editor";

} // namespace

CLI::App* RenderUnavailableCommand::Define(CLI::App& tesselc) {
    CommandDefinition command(tesselc, "render", "not in the Windows build (draws on Linux only)",
                              std::string("\n") + kWhy + ".");
    command.AnyArguments();
    return command.App();
}

int RenderUnavailableCommand::Execute(Console& console) {
    console.Message(kWhy);
    return kFailure;
}

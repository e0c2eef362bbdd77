#include "Console.h"
#include "DescriptorBuffer.h"
#include "DisplayText.h"
#include "Tesselc.h"
#include "level/AtomicFile.h"
#include "render/RenderCommand.h"

#include <iostream>
#include <memory>
#include <unistd.h>

int main(int argc, char** argv) {
    AtomicFile::IgnoreFileSizeSignal();
    std::ios::sync_with_stdio(false);
    DescriptorBuffer standardOutput(STDOUT_FILENO);
    std::ostream out(&standardOutput);
    DisplayText::SetTerminalUtf8(DisplayText::EnvironmentIsUtf8());
    // Diagnostics too go out in blocks of whole lines, flushed after every
    // message of tesselc's own and at the end of every level.
    DescriptorBuffer standardError(STDERR_FILENO);
    std::ostream err(&standardError);
    Console console(std::cin, out, err, ::isatty(STDOUT_FILENO) == 1,
                    ::isatty(STDERR_FILENO) == 1);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    Tesselc::Commands commands = Tesselc::CoreCommands();
    commands.push_back(std::make_unique<RenderCommand>());
    return Tesselc::Run(arguments, console, std::move(commands));
}

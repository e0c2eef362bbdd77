#include "Console.h"
#include "DescriptorBuffer.h"
#include "DisplayText.h"
#include "StandardStreams.h"
#include "Tesselc.h"
#include "level/AtomicFile.h"

#ifdef _WIN32
#include "level/Utf16.h"
#include "windows/RenderUnavailableCommand.h"
#else
#include "render/RenderCommand.h"
#endif

#include <iostream>
#include <memory>

namespace {

int Main(const std::vector<std::string>& arguments) {
    AtomicFile::IgnoreFileSizeSignal();
    std::ios::sync_with_stdio(false);
    StandardStreams::Prepare();
    DescriptorBuffer standardOutput(1);
    std::ostream out(&standardOutput);
    DisplayText::SetTerminalUtf8(DisplayText::EnvironmentIsUtf8());
    // Diagnostics too go out in blocks of whole lines, flushed after every
    // message of tesselc's own and at the end of every level.
    DescriptorBuffer standardError(2);
    std::ostream err(&standardError);
    Console console(std::cin, out, err, StandardStreams::OutputIsTerminal(),
                    StandardStreams::ErrorIsTerminal());
    Tesselc::Commands commands = Tesselc::CoreCommands();
#ifdef _WIN32
    commands.push_back(std::make_unique<RenderUnavailableCommand>());
#else
    commands.push_back(std::make_unique<RenderCommand>());
#endif
    return Tesselc::Run(arguments, console, std::move(commands));
}

} // namespace

#ifdef _WIN32
// The command line in UTF-16, so that every file name arrives whole.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf16::Narrow(argv[i]));
    return Main(arguments);
}
#else
int main(int argc, char** argv) {
    return Main(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
#endif

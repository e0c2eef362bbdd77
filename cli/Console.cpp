#include "Console.h"

#include "DescriptorBuffer.h"

#include <cstring>
#include <istream>
#include <ostream>

Console::Console(std::istream& input, std::ostream& output, std::ostream& errors,
                 bool outputIsTerminal)
    : in(input), out(output), err(errors), outIsTerminal(outputIsTerminal) {}

void Console::Message(std::string_view message) {
    err << "tesselc: " << message << '\n';
}

void Console::Usage(std::string_view message, std::string_view command) {
    err << "tesselc: " << message << "\nTry 'tesselc " << command << (command.empty() ? "" : " ")
        << "--help' for more information.\n";
}

bool Console::FinishOutput() {
    out.flush();
    if (out.good())
        return true;
    const auto* buffer = dynamic_cast<const DescriptorBuffer*>(out.rdbuf());
    const int error = buffer ? buffer->error() : 0;
    Message(std::string("standard output: ") +
            (error != 0 ? std::strerror(error) : "the output could not be written"));
    return false;
}

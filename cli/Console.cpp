#include "Console.h"

#include "DescriptorBuffer.h"
#include "DisplayText.h"

#include <cstring>
#include <istream>
#include <ostream>
#include <string>

Console::Console(std::istream& input, std::ostream& output, std::ostream& errors,
                 bool outputIsTerminal, bool errorsIsTerminal)
    : in(input), out(output), err(errors), outIsTerminal(outputIsTerminal),
      errIsTerminal(errorsIsTerminal) {}

// Each message goes out at once, in one write of whole lines with what
// waited before it, so that the lines of tesselc runs sharing one standard
// error (make -j) do not mix within a line.
void Console::Message(std::string_view message) {
    std::string line = "tesselc: ";
    line += DisplayText::MessageLine(message, errIsTerminal);
    line += '\n';
    err.write(line.data(), std::streamsize(line.size()));
    err.flush();
}

void Console::Usage(std::string_view message, std::string_view command) {
    std::string text = "tesselc: ";
    text += DisplayText::MessageLine(message, errIsTerminal);
    text += "\nTry 'tesselc ";
    text += command;
    text += command.empty() ? "" : " ";
    text += "--help' for more information.\n";
    err.write(text.data(), std::streamsize(text.size()));
    err.flush();
}

bool Console::FinishOutput() {
    err.flush();
    out.flush();
    if (out.good())
        return true;
    const auto* buffer = dynamic_cast<const DescriptorBuffer*>(out.rdbuf());
    const int error = buffer ? buffer->error() : 0;
    Message(std::string("standard output: ") +
            (error != 0 ? std::strerror(error) : "the output could not be written"));
    return false;
}

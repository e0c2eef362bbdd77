#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

// The three standard streams of one tesselc run, and whether standard output
// and standard error are terminals (texts are then shown escaped, see
// DisplayText). Only the command handlers write here.
class Console {
public:
    Console(std::istream& input, std::ostream& output, std::ostream& errors, bool outputIsTerminal,
            bool errorsIsTerminal = false);

    // "tesselc: message" on standard error, as one line: the control
    // characters of a name in it are escaped.
    void Message(std::string_view message);
    // The message and a pointer to the help of the command (or of tesselc
    // when command is empty).
    void Usage(std::string_view message, std::string_view command = {});

    // Flushes standard output; on failure says why on standard error. False
    // when anything written to it was lost.
    bool FinishOutput();

    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    const bool outIsTerminal;
    const bool errIsTerminal;
};

#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

// The three standard streams of one tesselc run, and whether standard output
// is a terminal (level texts are then shown with their control characters
// escaped). Only the command handlers write here.
class Console {
public:
    Console(std::istream& input, std::ostream& output, std::ostream& errors, bool outputIsTerminal);

    // "tesselc: message" on standard error.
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
};

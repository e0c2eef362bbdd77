#pragma once

// The standard streams as tesselc uses them.
namespace StandardStreams {

// Bytes go out and come in as they are: on Windows the three streams are
// switched out of the C runtime's text mode, and a console shows UTF-8.
void Prepare();

// Whether standard output is a terminal (a console on Windows).
bool OutputIsTerminal();

// Whether standard error is a terminal (a console on Windows).
bool ErrorIsTerminal();

} // namespace StandardStreams

/*
 * Keeps the C runtime from altering the bytes of the standard streams, and tells whether output
 * and error reach a terminal.
 */
#include "StandardStreams.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <initializer_list>
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace StandardStreams {

void Prepare() {
#ifdef _WIN32
    for (std::FILE* stream : {stdin, stdout, stderr})
        (void)::_setmode(::_fileno(stream), _O_BINARY);
    // Level texts and file names reach a console as UTF-8.
    ::SetConsoleOutputCP(CP_UTF8);
#endif
}

bool OutputIsTerminal() {
#ifdef _WIN32
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, so a file or a pipe gives false; the mode
    // it reads is unused.
    return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
#else
    return ::isatty(STDOUT_FILENO) == 1;
#endif
}

bool ErrorIsTerminal() {
#ifdef _WIN32
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
#else
    return ::isatty(STDERR_FILENO) == 1;
#endif
}

} // namespace StandardStreams

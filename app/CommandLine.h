#pragma once

#include <QString>
#include <QStringList>

// What the editor's arguments ask for: `tessel [LEVEL]`, `tessel --help`,
// `tessel --version`. Read before any window exists, so that help and
// version need no display.
struct CommandLine {
    enum class Outcome {
        Run,   // start the editor, with levelPath when one was named
        Print, // write text to standard output and end (status 0)
        Fail   // write text to standard error and end (status 2)
    };

    Outcome outcome = Outcome::Run;
    QString text;
    // The level to open at start, as an absolute path; "" for none.
    QString levelPath;

    // arguments: the program's name first, then what the user gave.
    static CommandLine Parse(const QStringList& arguments);
};

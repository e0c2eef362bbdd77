#include "app/CEditorApp.h"
#include "app/CommandLine.h"
#include "app/DisplayProbe.h"
#include "level/AtomicFile.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    AtomicFile::IgnoreFileSizeSignal();
    // A save into a FIFO whose reader went away then fails with EPIPE and is
    // reported like any failed save, instead of ending the editor.
    std::signal(SIGPIPE, SIG_IGN);
    QString levelPath;
    if (argc > 1) {
        // Read with a core application of its own, which needs no display,
        // so that --help and --version work anywhere.
        CommandLine line;
        {
            int readerArgc = argc;
            QCoreApplication reader(readerArgc, argv);
            line = CommandLine::Parse(QCoreApplication::arguments());
        }
        switch (line.outcome) {
        case CommandLine::Outcome::Print:
            std::fputs(line.text.toLocal8Bit().constData(), stdout);
            return 0;
        case CommandLine::Outcome::Fail:
            std::fputs(line.text.toLocal8Bit().constData(), stderr);
            return 2;
        case CommandLine::Outcome::Run:
            levelPath = line.levelPath;
            break;
        }
    }
    // Qt would end the process with SIGABRT on a display it cannot open.
    if (const std::string problem = DisplayProbe::Problem(); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    // Only the program name is handed to Qt, so that no argument (-platform,
    // -style, a level named like an option) changes what the editor does.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    CEditorApp editor;
    if (!editor.InitInstance())
        return 1;
    editor.StartWhenShown(levelPath);
    return QApplication::exec();
}

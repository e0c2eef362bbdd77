#include "app/CEditorApp.h"
#include "level/AtomicFile.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv) {
    AtomicFile::IgnoreFileSizeSignal();
    // A save into a FIFO whose reader went away then fails with EPIPE and is
    // reported like any failed save, instead of ending the editor.
    std::signal(SIGPIPE, SIG_IGN);
    // The editor takes no command-line options: only the program name is
    // handed on, so that no argument changes what it does.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    CEditorApp editor;
    if (!editor.InitInstance())
        return 1;
    return QApplication::exec();
}

// Starts the editor on the X display of the environment (an Xvfb server in
// the tests), waits until its main window is shown, checks that the editor
// ignores the signals of failed writes, checks which other windows show,
// closes its message boxes and then the main window as a window manager's
// close box does, and expects the editor to end cleanly.
//
//   tessel_xvfb_driver <editor> <working folder> [--shown TITLE]...
//                      [--not-shown TITLE]... [--report SCRIPT]
//                      [-- EDITOR ARGUMENT...]
//
// --shown: a window of that title must show; --not-shown: none of that
// title may show meanwhile; --report: a bash script run with the editor's
// process id when a window never shows, before the editor is ended (the
// window tree and the editor's threads for the log).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* const kTitle = "CODENAME: Gravel-Rush Level Editor";
// The caption of every message box of the editor.
const char* const kMessageTitle = "Tessel";
// How long windows that must not show are watched for once the main window
// has shown. Windows that must show are waited for as long as a start.
constexpr auto kSettle = std::chrono::seconds(2);
// A start takes about a second, and several seconds under the sanitizers
// with the whole suite running beside it; a start once took longer than 30 s
// there, so the limit only catches an editor that never shows its window.
constexpr auto kStartTimeout = std::chrono::seconds(90);
constexpr auto kExitTimeout = std::chrono::seconds(20);
constexpr auto kPoll = std::chrono::milliseconds(100);

bool HasTitle(Display* display, Window window, const char* title) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name)
        return false;
    const bool match = std::strcmp(name, title) == 0;
    XFree(name);
    return match;
}

// The first viewable window below root that carries the title.
Window FindShownWindow(Display* display, Window root, const char* title = kTitle) {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (HasTitle(display, children[i], title) &&
            XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
        else
            found = FindShownWindow(display, children[i], title);
    }
    if (children)
        XFree(children);
    return found;
}

void SendClose(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// Waits for the child; true when it ended by itself with status 0.
bool WaitForCleanExit(pid_t child, std::chrono::seconds timeout, int& status) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::this_thread::sleep_for(kPoll);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
}

// Waits until a window of the title shows; 0 after the timeout.
Window WaitForWindow(Display* display, const char* title, std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (const Window window = FindShownWindow(display, DefaultRootWindow(display), title))
            return window;
        if (std::chrono::steady_clock::now() >= end)
            return 0;
        std::this_thread::sleep_for(kPoll);
    }
}

// Closes message boxes as they show, until none has shown for a while.
void DismissMessages(Display* display) {
    while (const Window box = WaitForWindow(display, kMessageTitle, std::chrono::seconds(1))) {
        std::printf("closing a message box\n");
        SendClose(display, box);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
}

struct Arguments {
    const char* editor = nullptr;
    const char* folder = nullptr;
    std::vector<const char*> shown;
    std::vector<const char*> notShown;
    const char* report = nullptr;
    std::vector<char*> editorArguments;
};

bool Parse(int argc, char** argv, Arguments& arguments) {
    if (argc < 3)
        return false;
    arguments.editor = argv[1];
    arguments.folder = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--") {
            arguments.editorArguments.assign(argv + i + 1, argv + argc);
            return true;
        }
        if (i + 1 >= argc)
            return false;
        if (option == "--shown")
            arguments.shown.push_back(argv[++i]);
        else if (option == "--not-shown")
            arguments.notShown.push_back(argv[++i]);
        else if (option == "--report")
            arguments.report = argv[++i];
        else
            return false;
    }
    return true;
}

// Whether the process ignores signal, as its /proc status tells.
bool Ignores(pid_t process, int signal) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigIgn:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    }
    return false;
}

// Runs the report script, if any, on the editor and waits for it.
void Report(const char* script, pid_t editor) {
    if (!script)
        return;
    const std::string pid = std::to_string(editor);
    const pid_t child = fork();
    if (child == 0) {
        execlp("bash", "bash", script, pid.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
}

} // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    if (!Parse(argc, argv, arguments)) {
        std::fprintf(stderr,
                     "usage: %s <editor> <working folder> [--shown TITLE]... "
                     "[--not-shown TITLE]... [--report SCRIPT] [-- ARGUMENT...]\n",
                     argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    // A state folder of this start's own, so that no recovery copy of
    // another test is offered.
    std::string stateTemplate =
        (std::filesystem::temp_directory_path() / "tessel-xvfb-state-XXXXXX").string();
    char* stateHome = stateTemplate.data();
    if (!mkdtemp(stateHome)) {
        std::perror("mkdtemp");
        return 1;
    }
    struct RemoveAtEnd {
        const char* path;
        ~RemoveAtEnd() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } removeStateHome{stateHome};
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(arguments.folder) != 0)
            _exit(127);
        setenv("XDG_STATE_HOME", stateHome, 1);
        unsetenv("QT_QPA_PLATFORM"); // the real X11 window, not offscreen
        std::vector<char*> command{const_cast<char*>(arguments.editor)};
        command.insert(command.end(), arguments.editorArguments.begin(),
                       arguments.editorArguments.end());
        command.push_back(nullptr);
        execv(arguments.editor, command.data());
        _exit(127);
    }

    Window window = 0;
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + kStartTimeout;
    while (!window && std::chrono::steady_clock::now() < end) {
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "the editor ended before showing its window\n");
            return 1;
        }
        window = FindShownWindow(display, DefaultRootWindow(display));
        if (!window)
            std::this_thread::sleep_for(kPoll);
    }
    if (!window) {
        std::fprintf(stderr, "no window titled \"%s\" was shown\n", kTitle);
        Report(arguments.report, child);
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return 1;
    }
    // A write into a FIFO whose reader is gone, or past the size limit, is a
    // failed save, not the end of the editor.
    for (const int signal : {SIGPIPE, SIGXFSZ}) {
        if (!Ignores(child, signal)) {
            std::fprintf(stderr, "the editor does not ignore %s\n", strsignal(signal));
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return 1;
        }
    }
    std::printf("main window 0x%lx shown\n", window);
    bool expected = true;
    for (const char* title : arguments.shown) {
        if (WaitForWindow(display, title, kStartTimeout))
            std::printf("\"%s\" shown\n", title);
        else {
            std::fprintf(stderr, "no window titled \"%s\" was shown\n", title);
            Report(arguments.report, child);
            expected = false;
        }
    }
    if (!arguments.notShown.empty())
        std::this_thread::sleep_for(kSettle);
    for (const char* title : arguments.notShown)
        if (FindShownWindow(display, DefaultRootWindow(display), title)) {
            std::fprintf(stderr, "a window titled \"%s\" was shown\n", title);
            expected = false;
        }
    DismissMessages(display);
    std::printf("closing the main window\n");
    SendClose(display, window);
    const bool clean = WaitForCleanExit(child, kExitTimeout, status);
    XCloseDisplay(display);
    if (!clean) {
        std::fprintf(stderr, "the editor did not end cleanly (status %d)\n", status);
        return 1;
    }
    std::printf("the editor ended cleanly\n");
    return expected ? 0 : 1;
}

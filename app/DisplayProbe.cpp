/*
 * Finds out, without creating a Qt application, whether one of the platforms Qt would be asked to
 * use can reach its display. The candidates come from QT_QPA_PLATFORM or, without it, from the
 * session's variables, and the first one reachable ends the search with an empty string. Otherwise
 * the result is a message for the user that gives the reason.
 */
#include "app/DisplayProbe.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#ifdef TESSEL_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace DisplayProbe {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    // Unset and empty variables look the same to the callers.
    return value ? value : "";
}

std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // "wayland;xcb" has 11 characters: the parts end at 7 and 11, then start becomes 12 and the
    // loop stops. Empty parts, as in ";;", are skipped.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        if (end > start)
            parts.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The platform name before its options ("xcb:nograb" is xcb).
std::string_view Plugin(std::string_view platform) {
    // Without a colon find() gives npos, and substr() then takes the whole name.
    return platform.substr(0, platform.find(':'));
}

bool X11Reachable() {
    if (Environment("DISPLAY").empty())
        return false;
#ifdef TESSEL_HAVE_X11
    // Opening the display is the real test. In a build without Xlib a DISPLAY that is set has to
    // be enough.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XCloseDisplay(display);
#endif
    return true;
}

bool WaylandReachable() {
    std::string name = Environment("WAYLAND_DISPLAY");
    if (name.empty())
        name = "wayland-0";
    // A relative name lies in the runtime directory: "wayland-0" with /run/user/1000 gives
    // /run/user/1000/wayland-0. An absolute path is used as it is.
    if (name.front() != '/') {
        const std::string runtime = Environment("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return false;
        name = runtime + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A name that fills sun_path exactly is refused too, since the last byte must stay zero;
    // memcpy copies no terminator and relies on the zeroed address.
    if (name.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.c_str(), name.size());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    // Connecting, rather than looking for the file, also rules out a socket left behind with no
    // compositor listening.
    const bool connected =
        ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return connected;
}

bool Reachable(std::string_view platform) {
    const std::string_view plugin = Plugin(platform);
    if (plugin == "xcb")
        return X11Reachable();
    // The prefix also covers variants such as "wayland-egl".
    if (plugin.starts_with("wayland"))
        return WaylandReachable();
    return true; // offscreen, minimal, vnc, eglfs... need no server
}

} // namespace

std::string Problem() {
    std::vector<std::string> platforms = Split(Environment("QT_QPA_PLATFORM"));
    const bool chosen = !platforms.empty();
    if (!chosen) {
        // Wayland is tried only when the session names it, xcb in either case.
        if (!Environment("WAYLAND_DISPLAY").empty())
            platforms.push_back("wayland");
        platforms.push_back("xcb");
    }
    for (const std::string& platform : platforms)
        if (Reachable(platform))
            return {};
    const std::string display = Environment("DISPLAY");
    // With DISPLAY=:7 and QT_QPA_PLATFORM=xcb the reason reads: the X display ":7" cannot be
    // opened, QT_QPA_PLATFORM is "xcb".
    std::string why = display.empty() ? "DISPLAY is not set"
                                      : "the X display \"" + display + "\" cannot be opened";
    if (chosen)
        why += ", QT_QPA_PLATFORM is \"" + Environment("QT_QPA_PLATFORM") + "\"";
    return "tessel: needs a graphical display, and none can be opened (" + why +
           "); start it in a desktop session, set DISPLAY to a running X server (such as "
           "DISPLAY=:0), or choose another Qt platform with QT_QPA_PLATFORM";
}

} // namespace DisplayProbe

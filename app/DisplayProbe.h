#pragma once

#include <string>

// Whether the editor can reach a display before Qt is asked to open one:
// Qt ends the process with SIGABRT when its platform plugin finds none.
namespace DisplayProbe {

// Empty when a platform the environment selects (QT_QPA_PLATFORM, else
// Wayland where WAYLAND_DISPLAY names one, else X11 by DISPLAY) can be
// reached, or names a platform that needs no display server (offscreen,
// vnc...). Otherwise one line for the user saying why none can be opened
// and how to get one, without a line end.
std::string Problem();

} // namespace DisplayProbe

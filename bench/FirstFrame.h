#pragma once

#include <string_view>

// Start-up to the first painted frame, measured in a fresh process: the
// benchmark starts this program as "<option> editor" or "<option> bare" and
// times it until the child reports its first paint.
namespace FirstFrame {

inline constexpr const char* kOption = "--first-frame";

// The child's work: starts the editor (or a bare main window of the size
// the editor's frame takes), runs the event loop until the map view (or the
// bare window's central widget) has been painted once, then writes one line
// on stdout and ends the process at once. Returns 1 when kind is unknown or
// nothing was painted within 20 seconds.
int RunChild(std::string_view kind);

} // namespace FirstFrame

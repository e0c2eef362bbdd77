#pragma once

#include <thread>

// What the first frame waits for and Qt lets other threads make ready,
// begun as soon as the application exists so that the main thread finds it
// done when it gets there:
// - the font database, whose set-up (fontconfig reading its whole
//   configuration) is the largest single cost of the start;
// - the session bus, which the platform's accessibility asks for when the
//   first window is shown, and which takes as long to fail as to connect
//   where none runs;
// - the image-format plugins, which Qt loads one by one to find the reader
//   of the first icon the style reads by file name (the menu bar's
//   overflow button).
// Nothing it does changes what the editor shows; it only takes the waits
// off the main thread. Construct it after the QApplication; destroying it
// waits for both threads.
class StartWarmUp {
public:
    StartWarmUp();

private:
    std::jthread fonts;
    std::jthread services;
};

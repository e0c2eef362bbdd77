#pragma once

#include "ShellTestSupport.h"
#include "app/CEditorApp.h"

class CLevelView;
class CMainFrame;

namespace shelltest {

// The editor as the program starts it, in a fresh current folder that holds
// a tile map of tileCount tiles; the folder goes with it.
class RunningEditor {
public:
    explicit RunningEditor(int tileCount = 7);
    ~RunningEditor();
    RunningEditor(const RunningEditor&) = delete;
    RunningEditor& operator=(const RunningEditor&) = delete;

    TempCurrentFolder folder;
    CEditorApp app;
    // Both nullptr when the start failed.
    CMainFrame* frame = nullptr;
    CLevelView* view = nullptr;
};

} // namespace shelltest

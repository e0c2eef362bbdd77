/*
 * Starts an editor inside its own folder and, if that worked, restores the view's default file
 * calls at the end.
 */
#include "RunningEditor.h"

#include "app/CMainFrame.h"

namespace shelltest {

RunningEditor::RunningEditor(int tileCount) : folder(tileCount) {
    if (!app.InitInstance())
        return;
    frame = app.MainFrame();
    view = &frame->levelView;
}

RunningEditor::~RunningEditor() {
    if (view)
        view->fileOps = &FileOps::Default();
}

} // namespace shelltest

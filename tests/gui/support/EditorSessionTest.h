#pragma once

#include "ShellTestSupport.h"

#include <QObject>
#include <QPoint>

#include <memory>

class CTilePalette;

namespace shelltest {

// The base of the GUI test classes that drive the whole editor: every test
// function gets a fresh EditorSession, started by init() and ended by
// cleanup(). A class whose init() does more defines its own and calls
// StartSession() first.
class EditorSessionTest : public QObject {
    Q_OBJECT
protected:
    // tileCount: the tiles of the tile map written into the session's folder.
    explicit EditorSessionTest(int tileCount = 7);

    void StartSession();
    void EndSession();

    // Widget coordinates of the middle of a cell, at the view's present
    // scroll.
    QPoint CellPoint(int column, int row) const;
    // Clicks tile in palette, as the designer selects it, and checks that
    // it is selected.
    void SelectTile(CTilePalette& palette, int tile);

    std::unique_ptr<EditorSession> session;
    TempCurrentFolder* folder = nullptr;
    CMainFrame* frame = nullptr;
    CLevelView* view = nullptr;

private slots:
    void init() { StartSession(); }
    void cleanup() { EndSession(); }

private:
    int tileCount;
};

} // namespace shelltest

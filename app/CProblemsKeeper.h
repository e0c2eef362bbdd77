#pragma once

#include "check/ProblemList.h"
#include "view/CProblemsPalette.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <sys/stat.h>
#include <thread>

class CMainFrame;
class QAction;
class QLabel;
class QToolBar;

// The live list of the level's problems: recomputed kDelayMs after the last
// edit (on a thread of its own for large levels, so that the map never
// waits), writing no report; shown in the "Problems" palette (F8 and a
// button at the end of the Tools toolbar) and counted in the status bar. While the
// palette is shown the red outlines follow the list. Validate and Export
// show the palette when they find errors; a report they could not write is
// said in it. Activating a row shows its cell or opens Edit Scripts on its
// line.
class CProblemsKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 300;
    // Levels of more cells are checked on the worker thread.
    static constexpr long long kWorkerCells = 256 * 256;

    explicit CProblemsKeeper(CMainFrame& frame);
    ~CProblemsKeeper() override;

    CProblemsPalette& Palette() { return palette; }
    QAction* ToggleAction() const { return toggle; }
    QToolBar* ToolBar() const { return toolBar; }
    QLabel* CountPane() const { return countPane; }
    // How many lists have come in, for those who wait on one.
    int Generation() const { return received; }

private:
    void Schedule();
    void Recompute();
    void Receive(int generation, ProblemList list);
    void ShowMarks();
    void OnCommandStarting(int id);
    void OnCommandFinished(int id);
    void OnActivated(const Problem& problem);
    void UpdateCount();

    CMainFrame& frame;
    CProblemsPalette palette;
    QAction* toggle = nullptr;
    QToolBar* toolBar = nullptr;
    QLabel* countPane = nullptr;
    QTimer delay;
    ProblemList current;
    int asked = 0;
    int received = 0;
    bool running = false;
    bool again = false;
    std::thread worker;
    // The report file as it was before a Validate or Export.
    struct stat logBefore {};
    bool logExisted = false;
};

/*
 * Edits restart a timer, and its timeout makes a new list of problems, directly for a small level
 * or on a worker thread for a large one. Both ways end in Receive on the keeper's thread, which
 * passes the list to the palette, the status bar count and the marks. Requests are numbered, so a
 * list overtaken by a later request is dropped. Validate and Export skip the timer: their list is
 * made as the command finishes, and the log's state before and after tells whether a report was
 * written.
 */
#include "app/CProblemsKeeper.h"

#include "app/CMainFrame.h"
#include "app/CToolsToolBar.h"
#include "app/ToolIcons.h"
#include "services/ResourceIds.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

namespace {

bool StatLog(struct stat& info) {
    return ::stat(kValidationLogName, &info) == 0;
}

} // namespace

CProblemsKeeper::CProblemsKeeper(CMainFrame& mainFrame) : QObject(&mainFrame), frame(mainFrame) {
    toggle = new QAction(QStringLiteral("Problems"), this);
    toggle->setObjectName(QStringLiteral("problemsAction"));
    toggle->setCheckable(true);
    toggle->setIcon(ToolIcons::Icon(QStringLiteral("problems")));
    toggle->setShortcut(Qt::Key_F8);
    toggle->setShortcutContext(Qt::WindowShortcut);
    toggle->setToolTip(QStringLiteral("Problems (F8)"));
    toggle->setStatusTip(QStringLiteral("Show or hide the level's problems"));
    // A window shortcut works only in windows whose widgets hold the action, hence the frame here
    // and the palette below.
    frame.addAction(toggle);
    connect(toggle, &QAction::triggered, this, [this] { palette.ToggleShown(&frame.levelView); });
    // F8 also works while the palette is the active window.
    palette.addAction(toggle);
    // Its button closes the Tools toolbar, after the overview's.
    toolBar = frame.ToolsBar();
    toolBar->addAction(toggle);

    countPane = new QLabel(&frame);
    countPane->setObjectName(QStringLiteral("problemsPane"));
    frame.statusBar()->addPermanentWidget(countPane);

    delay.setSingleShot(true);
    delay.setInterval(kDelayMs);
    connect(&delay, &QTimer::timeout, this, &CProblemsKeeper::Recompute);
    const LevelDocument& document = frame.levelView.Document();
    connect(&document, &LevelDocument::cellsChanged, this, &CProblemsKeeper::Schedule);
    connect(&document, &LevelDocument::textsChanged, this, &CProblemsKeeper::Schedule);
    connect(&document, &LevelDocument::levelReplaced, this, &CProblemsKeeper::Schedule);
    connect(&palette, &CToolWindow::visibilityChanged, this, [this](bool shown) {
        // setChecked() does not emit triggered, so following the palette here cannot toggle it
        // again.
        toggle->setChecked(shown);
        if (shown)
            ShowMarks();
    });
    connect(&palette, &CProblemsPalette::problemActivated, this, &CProblemsKeeper::OnActivated);
    connect(&frame, &CMainFrame::commandStarting, this, &CProblemsKeeper::OnCommandStarting);
    connect(&frame, &CMainFrame::commandFinished, this, &CProblemsKeeper::OnCommandFinished);
    UpdateCount();
}

CProblemsKeeper::~CProblemsKeeper() {
    // Destroying a joinable std::thread ends the program. Waiting here also keeps this object
    // alive for as long as the worker may post to it.
    if (worker.joinable())
        worker.join();
}

void CProblemsKeeper::Schedule() {
    // Starting a running timer begins its wait again: edits at 0, 100 and 200 ms give one check at
    // 500 ms.
    delay.start();
}

void CProblemsKeeper::Recompute() {
    const LevelDocument& document = frame.levelView.Document();
    if (!document.IsOpen())
        return;
    if (running) {
        again = true; // once the list under way has come in
        return;
    }
    const int generation = ++asked;
    const LevelData& level = document.Level();
    // The cast widens the product before it can overflow an int. 256 x 256 = 65536 cells are still
    // checked here, 256 x 257 = 65792 go to the worker.
    if (static_cast<long long>(level.width) * level.height <= kWorkerCells) {
        Receive(generation, ProblemList::Of(level));
        return;
    }
    // The one copy of the level this thread makes; the check runs beside.
    auto snapshot = std::make_shared<const LevelData>(level);
    running = true;
    // A thread that has finished stays joinable until joined, and assigning over a joinable one
    // ends the program.
    if (worker.joinable())
        worker.join();
    QPointer<CProblemsKeeper> self(this);
    // The worker reads its own snapshot, never the document, and the queued call brings the list
    // back to the keeper's thread, where widgets may be touched.
    worker = std::thread([self, snapshot, generation] {
        ProblemList list = ProblemList::Of(*snapshot);
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation, list = std::move(list)]() mutable {
                    if (self)
                        self->Receive(generation, std::move(list));
                },
                Qt::QueuedConnection);
    });
}

void CProblemsKeeper::Receive(int generation, ProblemList list) {
    running = false;
    // If list 4 is still on the worker when Validate asks for list 5, list 5 is shown at once and
    // list 4 is dropped here when it arrives.
    if (generation != asked)
        return;
    current = std::move(list);
    ++received;
    palette.SetProblems(current.problems);
    UpdateCount();
    if (palette.isVisible())
        ShowMarks();
    // The flag is cleared before the call, because Recompute can come straight back into Receive
    // for a small level and would otherwise repeat without end.
    if (std::exchange(again, false))
        Recompute();
}

void CProblemsKeeper::ShowMarks() {
    frame.levelView.Document().SetMarks(current.cells);
}

void CProblemsKeeper::UpdateCount() {
    const bool open = frame.levelView.Document().IsOpen();
    const std::size_t count = current.problems.size();
    countPane->setVisible(open);
    countPane->setText(count == 1 ? QStringLiteral("1 problem")
                                  : QStringLiteral("%1 problems").arg(count));
}

void CProblemsKeeper::OnCommandStarting(int id) {
    if (id != ResourceId::kCmdValidate && id != ResourceId::kCmdExport)
        return;
    // Taken before the command runs, as OnCommandFinished can recognise a new report only against
    // the old state.
    logExisted = StatLog(logBefore);
}

void CProblemsKeeper::OnCommandFinished(int id) {
    if (id != ResourceId::kCmdValidate && id != ResourceId::kCmdExport)
        return;
    const LevelDocument& document = frame.levelView.Document();
    if (!document.IsOpen())
        return;
    // The list made next already covers the edits the timer was waiting on.
    delay.stop();
    Receive(++asked, ProblemList::Of(document.Level()));
    if (current.problems.empty())
        return;
    // Written anew: another file in place, or the same one changed.
    struct stat after {};
    const bool exists = StatLog(after);
    // A log that was absent counts as written once it exists. Otherwise the inode shows a replaced
    // file and the time, down to nanoseconds, one rewritten in place within the same second.
    const bool written = exists && (!logExisted || after.st_ino != logBefore.st_ino ||
                                    after.st_mtim.tv_sec != logBefore.st_mtim.tv_sec ||
                                    after.st_mtim.tv_nsec != logBefore.st_mtim.tv_nsec);
    palette.SetNote(written ? QString()
                            : QStringLiteral("valid.log could not be written in %1.")
                                  .arg(QDir::toNativeSeparators(QDir::currentPath())));
    palette.show();
    ShowMarks();
}

void CProblemsKeeper::OnActivated(const Problem& problem) {
    CLevelView& view = frame.levelView;
    // A cell takes precedence over a script line; a problem with neither leaves the view as it is.
    if (problem.cellX >= 0)
        view.ShowCell(problem.cellX, problem.cellY);
    else if (problem.scriptSlot >= 0)
        view.OnEditScriptsAt(problem.scriptSlot, problem.scriptLine);
}

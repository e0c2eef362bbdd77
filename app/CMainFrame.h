#pragma once

#include "app/CCommandRouter.h"
#include "services/CCommandTarget.h"
#include "services/ResourceIds.h"
#include "view/CLevelView.h"
#include "view/COverviewPalette.h"

#include <QMainWindow>

#include <map>

class CToolBarStyle;
class CToolsToolBar;
struct LockKeys;
class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;

// The main window: menu 128, toolbar 128, the status bar and the map view as
// its only pane. Every menu pick, toolbar button and key is routed to the
// view first, then to the frame (toolbar and status bar toggles), then to
// the application; enabling requests take the same road before a menu opens,
// after every command and whenever the document or the view says something
// their states follow changed. The
// window closes only when the view's QueryCloseLevel agrees.
class CMainFrame : public QMainWindow, public CCommandTarget {
    Q_OBJECT
public:
    static constexpr int kResourceId = 128;
    static constexpr int kCmdToolBar = ResourceId::kCmdToolBar;
    static constexpr int kCmdStatusBar = ResourceId::kCmdStatusBar;
    static constexpr int kIndicatorCaps = ResourceId::kIndicatorCaps;
    static constexpr int kIndicatorNum = ResourceId::kIndicatorNum;
    static constexpr int kIndicatorScroll = ResourceId::kIndicatorScroll;
    static constexpr int kReady = ResourceId::kReady;

    // application is the last target of the routing; it must outlive the frame.
    explicit CMainFrame(CCommandTarget* application, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Routes a command as a menu pick would. False when it is disabled or
    // nobody handles it.
    bool RouteCommand(int id);
    // The state of a command as its enabling request answers it.
    CCmdUI CommandState(int id) const;
    // Refreshes every menu item and toolbar button.
    void UpdateCommandUI();
    // Refreshes the lock-key panes from the keyboard.
    void UpdateIndicators();

    // The shared action of a command (menu item and toolbar button), or nullptr.
    QAction* Action(int id) const;
    QToolBar* toolBar() const { return frameToolBar; }
    // Shows and hides the overview palette (F7), checked while it is shown.
    QAction* OverviewAction() const { return overviewAction; }
    COverviewPalette& OverviewPalette() { return overviewPalette; }
    QLabel* Indicator(int id) const;
    // The pane before the lock keys that names the cell under the pointer,
    // or the size "w x h" of a selection or a shape being spanned.
    QLabel* CellPane() const { return cellPane; }
    // The pane before it that names the level's file, with "*" while the
    // level has unsaved changes.
    QLabel* FilePane() const { return filePane; }
    // The second toolbar, below the first: the tools and the layer views.
    CToolsToolBar* ToolsBar() const { return toolsBar; }
    // The text the message pane shows now.
    QString MessageText() const;

    CLevelView levelView;

signals:
    // The window agreed to close; the application ends its run.
    void closed();
    // A command is about to be routed, or its routing has ended (carried
    // out or not).
    void commandStarting(int id);
    void commandFinished(int id);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    // No toolbar pop-up menu of the platform: every command has its menu item.
    QMenu* createPopupMenu() override { return nullptr; }

private:
    void CreateMenu();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateAccelerators();
    // The Tools toolbar, from the tool table and the layer views' toggles.
    void CreateToolsToolBar();
    // Ctrl+N, Ctrl+O and Ctrl+S: New, Open and Save as their menu items
    // run them, as shortcuts of their own (no menu item shows a key).
    void CreateFileKeys();
    void UpdateFilePane();
    void UpdateCellPane();
    void ShowIndicators(const LockKeys& keys);
    // The message pane's text beneath prompts: the hint of the tool at
    // work, else "Ready".
    void UpdateToolHint();
    // The overview's action, its key and its button on the Tools toolbar.
    void CreateOverview();
    // Lets the menus highlight disabled items, whose prompts then show too.
    void ShowPromptsOfDisabledItems();
    QAction* CommandAction(int id, const QString& text);
    void UpdateAction(QAction* action);
    // The toolbar and status bar commands: shows a hidden bar, hides a shown one.
    void OnViewBar(QWidget* bar);
    // Shows "x, y" for a cell of the map, nothing for -1, -1.
    void ShowPointerCell(int column, int row);

    CCommandRouter router;
    std::map<int, QAction*> actions;
    QToolBar* frameToolBar = nullptr;
    QStatusBar* frameStatusBar = nullptr;
    QLabel* messagePane = nullptr;
    QLabel* cellPane = nullptr;
    QLabel* filePane = nullptr;
    CToolsToolBar* toolsBar = nullptr;
    CToolBarStyle* toolBarStyle = nullptr;
    // The cell under the pointer as the view last told it; -1 off the map.
    int pointerColumn = -1;
    int pointerRow = -1;
    std::map<int, QLabel*> indicators;
    QTimer* lockKeyTimer = nullptr;
    QAction* overviewAction = nullptr;
    // Made after the view, whose document and scroll bars it follows.
    COverviewPalette overviewPalette{levelView};
};

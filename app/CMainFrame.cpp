#include "app/CMainFrame.h"

#include "app/CMenuPromptStyle.h"
#include "app/CToolBarStyle.h"
#include "app/CToolsToolBar.h"
#include "app/LockKeys.h"
#include "services/CResources.h"
#include "services/CStringTable.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {
// How often the lock-key panes look at the keyboard, which tells no one
// when a key changes.
constexpr int kLockKeyIntervalMs = 250;
// How long a message of the tools (a pick, a paste) stays in the message pane.
constexpr int kToolMessageMs = 10000;

// The overview button's picture: a map with the part in view framed.
QIcon OverviewIcon() {
    QPixmap pixmap(16, 15);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(1, 1, 14, 13, QColor(70, 130, 70));
    painter.fillRect(3, 3, 4, 3, QColor(150, 110, 60));
    painter.fillRect(9, 8, 4, 4, QColor(60, 90, 170));
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 15, 14);
    painter.setPen(QColor::fromRgb(COverviewPalette::kFrameColour));
    painter.drawRect(6, 5, 6, 5);
    return QIcon(pixmap);
}

} // namespace

CMainFrame::CMainFrame(CCommandTarget* application, QWidget* parent)
    : QMainWindow(parent), levelView(this) {
    setWindowTitle(CStringTable::Get(kResourceId));
    setWindowIcon(CResources::Icon(kResourceId));
    router.SetTargets({&levelView, this, application});
    SetCommands({
        {kCmdToolBar, CCommandEntry::Checked([this] { return !frameToolBar->isHidden(); }),
         [this] { OnViewBar(frameToolBar); }},
        {kCmdStatusBar, CCommandEntry::Checked([this] { return !frameStatusBar->isHidden(); }),
         [this] { OnViewBar(frameStatusBar); }},
    });

    setCentralWidget(&levelView);
    setFocusProxy(&levelView);
    // Asked of the display before the bars are made: the answer's round
    // trips then overlap the fonts' set-up, which the bars' first text waits
    // for.
    const LockKeys keysAtStart = LockKeys::Read();
    CreateMenu();
    CreateToolBar();
    CreateToolsToolBar();
    CreateStatusBar();
    CreateAccelerators();
    CreateFileKeys();
    CreateOverview();
    ShowPromptsOfDisabledItems();

    // The platform's default size: three quarters of the screen's work area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize() * 3 / 4);

    // The actions follow what can change their states: the document's
    // history and level, the view's display and drag state and its palettes
    // (stateChanged). A stroke's cells change none of them.
    connect(&levelView, &CLevelView::stateChanged, this, &CMainFrame::UpdateCommandUI);
    connect(&levelView, &CLevelView::draggingChanged, this, &CMainFrame::UpdateCommandUI);
    LevelDocument* document = &levelView.Document();
    connect(document, &LevelDocument::historyChanged, this, &CMainFrame::UpdateCommandUI);
    connect(document, &LevelDocument::levelReplaced, this, &CMainFrame::UpdateCommandUI);
    connect(document, &LevelDocument::modifiedChanged, this, &CMainFrame::UpdateCommandUI);
    // Copy and cut follow the selection.
    connect(&levelView.Tools(), &ToolState::spanChanged, this, &CMainFrame::UpdateCommandUI);
    lockKeyTimer = new QTimer(this);
    connect(lockKeyTimer, &QTimer::timeout, this, &CMainFrame::UpdateIndicators);
    lockKeyTimer->start(kLockKeyIntervalMs);
    UpdateCommandUI();
    ShowIndicators(keysAtStart);
}

CMainFrame::~CMainFrame() {
    // The view outlives the frame's other members; it has nobody to tell.
    disconnect(&levelView, nullptr, this, nullptr);
    disconnect(&levelView.Document(), nullptr, this, nullptr);
}

QAction* CMainFrame::CommandAction(int id, const QString& text) {
    if (QAction* existing = Action(id)) {
        if (!text.isEmpty())
            existing->setText(text);
        return existing;
    }
    auto* action = new QAction(text, this);
    action->setData(id);
    action->setStatusTip(CStringTable::Prompt(id));
    action->setToolTip(CStringTable::Tooltip(id));
    action->setIconVisibleInMenu(false);
    connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
    actions[id] = action;
    return action;
}

void CMainFrame::CreateMenu() {
    for (const MenuItemResource& popup : CResources::Menu(kResourceId)) {
        QMenu* menu = menuBar()->addMenu(popup.text);
        for (const MenuItemResource& item : popup.items) {
            if (item.separator) {
                menu->addSeparator();
                continue;
            }
            QAction* action = CommandAction(item.id, item.text);
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            menu->addAction(action);
        }
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            for (QAction* action : menu->actions())
                UpdateAction(action);
        });
        // The map heard the pointer leave for the menu, and hears nothing
        // when it comes back without a move.
        connect(menu, &QMenu::aboutToHide, this,
                [this] { QTimer::singleShot(0, &levelView, &CLevelView::RefreshPointer); });
    }
}

void CMainFrame::CreateToolBar() {
    const ToolbarResource resource = CResources::Toolbar(kResourceId);
    const std::vector<QPixmap> images = CResources::ToolbarImages(resource);
    // Shared by both toolbars, where it paints as the application's style;
    // the frame owns it.
    if (CToolBarStyle::SuitsApplication()) {
        toolBarStyle = new CToolBarStyle;
        toolBarStyle->setParent(this);
    }
    frameToolBar = new QToolBar(this);
    if (toolBarStyle != nullptr)
        frameToolBar->setStyle(toolBarStyle);
    frameToolBar->setObjectName(QStringLiteral("toolBar"));
    frameToolBar->setWindowTitle(CStringTable::Tooltip(kCmdToolBar));
    frameToolBar->setIconSize(resource.buttonSize);
    frameToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    frameToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    frameToolBar->setMovable(true);
    frameToolBar->setFloatable(true);
    std::size_t image = 0;
    for (const int id : resource.buttons) {
        if (id == 0) {
            frameToolBar->addSeparator();
            continue;
        }
        QAction* action = CommandAction(id, QString());
        if (image < images.size())
            action->setIcon(QIcon(images[image]));
        ++image;
        frameToolBar->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, frameToolBar);
}

void CMainFrame::CreateToolsToolBar() {
    std::vector<CToolsToolBar::Toggle> toggles{
        {"Elements", Qt::Key_E, "elements", [this] { return levelView.ElementsShown(); },
         [this] { levelView.SetElementsShown(!levelView.ElementsShown()); }},
        {"Dim background", Qt::Key_D, "dim", [this] { return levelView.BackgroundDimmed(); },
         [this] { levelView.SetBackgroundDimmed(!levelView.BackgroundDimmed()); }},
    };
    toolsBar = new CToolsToolBar(levelView, std::move(toggles), this);
    if (toolBarStyle != nullptr)
        toolsBar->setStyle(toolBarStyle);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, toolsBar);
}

void CMainFrame::CreateFileKeys() {
    const std::pair<const char*, int> keys[] = {{"Ctrl+N", ResourceId::kCmdNew},
                                                {"Ctrl+O", ResourceId::kCmdOpen},
                                                {"Ctrl+S", ResourceId::kCmdSave}};
    for (const auto& [key, id] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(key)), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, id = id] { RouteCommand(id); });
    }
}

void CMainFrame::CreateStatusBar() {
    frameStatusBar = new QStatusBar(this);
    frameStatusBar->setObjectName(QStringLiteral("statusBar"));
    // The message pane: "Ready" stays beneath; prompts come as temporary
    // messages (the status tips of highlighted items and hovered buttons).
    messagePane = new QLabel(CStringTable::Get(kReady), frameStatusBar);
    frameStatusBar->addWidget(messagePane, 1);
    const auto addPane = [this](const QString& widest) {
        auto* pane = new QLabel(widest, frameStatusBar);
        pane->setAlignment(Qt::AlignCenter);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setMinimumWidth(pane->sizeHint().width() + pane->fontMetrics().averageCharWidth());
        frameStatusBar->addPermanentWidget(pane);
        return pane;
    };
    filePane = addPane(QStringLiteral("new-level-name.gvl *"));
    filePane->clear();
    // Wide enough for the largest levels, so that it does not jump about.
    cellPane = addPane(QStringLiteral("00000, 00000"));
    cellPane->clear();
    for (const int id : {kIndicatorCaps, kIndicatorNum, kIndicatorScroll})
        indicators[id] = addPane(CStringTable::Get(id));
    setStatusBar(frameStatusBar);
    connect(&levelView, &CLevelView::pointerCellChanged, this, &CMainFrame::ShowPointerCell);
    ToolState* tools = &levelView.Tools();
    connect(tools, &ToolState::spanChanged, this, &CMainFrame::UpdateCellPane);
    connect(tools, &ToolState::drawingChanged, this, &CMainFrame::UpdateToolHint);
    connect(tools, &ToolState::message, this,
            [this](const QString& text) { frameStatusBar->showMessage(text, kToolMessageMs); });
    connect(&levelView, &CLevelView::toolChanged, this, &CMainFrame::UpdateToolHint);
    LevelDocument* document = &levelView.Document();
    connect(document, &LevelDocument::levelReplaced, this, &CMainFrame::UpdateFilePane);
    connect(document, &LevelDocument::pathChanged, this, &CMainFrame::UpdateFilePane);
    connect(document, &LevelDocument::modifiedChanged, this, &CMainFrame::UpdateFilePane);
    UpdateFilePane();
}

void CMainFrame::ShowPointerCell(int column, int row) {
    pointerColumn = column;
    pointerRow = row;
    UpdateCellPane();
}

void CMainFrame::UpdateCellPane() {
    if (const std::optional<CellRect> span = levelView.Tools().ShownSpan())
        cellPane->setText(QStringLiteral("%1 x %2").arg(span->width).arg(span->height));
    else if (pointerColumn < 0 || pointerRow < 0)
        cellPane->clear();
    else
        cellPane->setText(QStringLiteral("%1, %2").arg(pointerColumn).arg(pointerRow));
}

void CMainFrame::UpdateFilePane() {
    const LevelDocument& document = levelView.Document();
    if (!document.IsOpen()) {
        filePane->clear();
        return;
    }
    const QString path = QString::fromStdString(document.FilePath());
    const QString name = path.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(path).fileName();
    filePane->setText(document.IsModified() ? name + QStringLiteral(" *") : name);
    filePane->setToolTip(path);
}

void CMainFrame::UpdateToolHint() {
    const QString hint = levelView.ToolHint();
    messagePane->setText(hint.isEmpty() ? CStringTable::Get(kReady) : hint);
}

void CMainFrame::CreateAccelerators() {
    // Undo and redo are the table's only handled commands; the clipboard and
    // pane keys do nothing, bound all the same so that they never reach the
    // view as keys.
    for (const AcceleratorResource& accelerator : CResources::Accelerators(kResourceId)) {
        auto* shortcut = new QShortcut(accelerator.key, this);
        shortcut->setContext(Qt::WindowShortcut);
        const int id = accelerator.id;
        connect(shortcut, &QShortcut::activated, this, [this, id] { RouteCommand(id); });
    }
}

void CMainFrame::CreateOverview() {
    overviewAction = new QAction(QStringLiteral("Overview"), this);
    overviewAction->setObjectName(QStringLiteral("overviewAction"));
    overviewAction->setCheckable(true);
    overviewAction->setIcon(OverviewIcon());
    overviewAction->setShortcut(Qt::Key_F7);
    overviewAction->setShortcutContext(Qt::WindowShortcut);
    overviewAction->setToolTip(QStringLiteral("Overview (F7)"));
    overviewAction->setStatusTip(QStringLiteral("Show or hide the overview of the whole level"));
    connect(overviewAction, &QAction::triggered, this, [this] { overviewPalette.ToggleShown(); });
    connect(&overviewPalette, &CToolWindow::visibilityChanged, overviewAction,
            &QAction::setChecked);
    // F7 also works while the overview is the active window.
    overviewPalette.addAction(overviewAction);

    // Its button closes the Tools toolbar, after the layer views.
    toolsBar->addSeparator();
    toolsBar->addAction(overviewAction);
}

void CMainFrame::ShowPromptsOfDisabledItems() {
    auto* style = new CMenuPromptStyle;
    style->setParent(this);
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        menu->setStyle(style);
}

bool CMainFrame::RouteCommand(int id) {
    emit commandStarting(id);
    const bool done = router.Execute(id);
    emit commandFinished(id);
    UpdateCommandUI();
    return done;
}

CCmdUI CMainFrame::CommandState(int id) const {
    return router.Update(id);
}

QAction* CMainFrame::Action(int id) const {
    const auto it = actions.find(id);
    return it == actions.end() ? nullptr : it->second;
}

QLabel* CMainFrame::Indicator(int id) const {
    const auto it = indicators.find(id);
    return it == indicators.end() ? nullptr : it->second;
}

QString CMainFrame::MessageText() const {
    const QString message = frameStatusBar->currentMessage();
    return message.isEmpty() ? messagePane->text() : message;
}

void CMainFrame::UpdateAction(QAction* action) {
    const CCmdUI ui = router.Update(action->data().toInt());
    action->setEnabled(ui.enabled);
    if (ui.checkable)
        action->setCheckable(true);
    if (action->isCheckable())
        action->setChecked(ui.checked);
}

void CMainFrame::UpdateCommandUI() {
    for (const auto& [id, action] : actions)
        UpdateAction(action);
}

void CMainFrame::UpdateIndicators() {
    ShowIndicators(LockKeys::Read());
}

void CMainFrame::ShowIndicators(const LockKeys& keys) {
    const std::pair<int, LockKeys::State> states[] = {{kIndicatorCaps, keys.capsLock},
                                                      {kIndicatorNum, keys.numLock},
                                                      {kIndicatorScroll, keys.scrollLock}};
    for (const auto& [id, state] : states) {
        const LockKeys::Pane shown = LockKeys::PaneFor(state, CStringTable::Get(id));
        QLabel* pane = Indicator(id);
        pane->setEnabled(shown.enabled);
        pane->setText(shown.text);
    }
}

void CMainFrame::OnViewBar(QWidget* bar) {
    // Hidden by the command, not merely not shown yet.
    bar->setVisible(bar->isHidden());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!levelView.QueryCloseLevel()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    emit closed();
}

bool CMainFrame::event(QEvent* event) {
    // Activating the window puts the keyboard focus into the map view, which
    // brings the palettes to the front.
    if (event->type() == QEvent::WindowActivate)
        levelView.setFocus(Qt::ActiveWindowFocusReason);
    return QMainWindow::event(event);
}

#include "app/CMainFrame.h"

#include "app/CMenuPromptStyle.h"
#include "app/LockKeys.h"
#include "services/CResources.h"
#include "services/CStringTable.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {
// How often the lock-key panes look at the keyboard, which tells no one
// when a key changes.
constexpr int kLockKeyIntervalMs = 250;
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
    CreateMenu();
    CreateToolBar();
    CreateStatusBar();
    CreateAccelerators();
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
    lockKeyTimer = new QTimer(this);
    connect(lockKeyTimer, &QTimer::timeout, this, &CMainFrame::UpdateIndicators);
    lockKeyTimer->start(kLockKeyIntervalMs);
    UpdateCommandUI();
    UpdateIndicators();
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
    }
}

void CMainFrame::CreateToolBar() {
    const ToolbarResource resource = CResources::Toolbar(kResourceId);
    const std::vector<QPixmap> images = CResources::ToolbarImages(resource);
    frameToolBar = new QToolBar(this);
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
    // Wide enough for the largest levels, so that it does not jump about.
    cellPane = addPane(QStringLiteral("00000, 00000"));
    cellPane->clear();
    for (const int id : {kIndicatorCaps, kIndicatorNum, kIndicatorScroll})
        indicators[id] = addPane(CStringTable::Get(id));
    setStatusBar(frameStatusBar);
    connect(&levelView, &CLevelView::pointerCellChanged, this, &CMainFrame::ShowPointerCell);
}

void CMainFrame::ShowPointerCell(int column, int row) {
    if (column < 0 || row < 0)
        cellPane->clear();
    else
        cellPane->setText(QStringLiteral("%1, %2").arg(column).arg(row));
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

void CMainFrame::ShowPromptsOfDisabledItems() {
    auto* style = new CMenuPromptStyle;
    style->setParent(this);
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        menu->setStyle(style);
}

bool CMainFrame::RouteCommand(int id) {
    const bool done = router.Execute(id);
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
    const LockKeys keys = LockKeys::Read();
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

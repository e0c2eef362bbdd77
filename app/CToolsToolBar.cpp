/*
 * Builds a button for each tool and toggle and passes clicks on to the view or the toggle's
 * function. The view's signals lead back to Refresh, which sets the checks from the actual state,
 * so a change made elsewhere shows here too.
 */
#include "app/CToolsToolBar.h"

#include "app/ToolIcons.h"
#include "view/CLevelView.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>

CToolsToolBar::CToolsToolBar(CLevelView& view, std::vector<Toggle> toggles, QWidget* parent)
    : QToolBar(QStringLiteral("Tools"), parent), levelView(view), toggleRows(std::move(toggles)) {
    setObjectName(QStringLiteral("toolsBar"));
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (const ToolInfo& info : ToolTable()) {
        QAction* action = AddButton(info.name, info.key, info.icon);
        group->addAction(action);
        const ToolId id = info.id;
        // triggered comes from the user's action and not from setChecked(), so Refresh cannot
        // select a tool. The focus goes back to the view because the tool keys work only there.
        connect(action, &QAction::triggered, this, [this, id] {
            levelView.SelectTool(id);
            levelView.setFocus(Qt::OtherFocusReason);
        });
        toolActions[id] = action;
    }
    addSeparator();
    for (std::size_t i = 0; i < toggleRows.size(); ++i) {
        const Toggle& row = toggleRows[i];
        QAction* action = AddButton(row.name, row.key, row.icon);
        // The index is captured because the click has to reach the stored toggle, not the loop's
        // local reference.
        connect(action, &QAction::triggered, this, [this, i] {
            toggleRows[i].toggle();
            // The click has already flipped the check; this puts it right if the toggle did not
            // change the state.
            Refresh();
        });
        toggleActions.push_back(action);
    }
    connect(&levelView, &CLevelView::toolChanged, this, &CToolsToolBar::Refresh);
    connect(&levelView, &CLevelView::stateChanged, this, &CToolsToolBar::Refresh);
    Refresh();
}

QAction* CToolsToolBar::AddButton(const char* name, Qt::Key key, const char* icon) {
    auto* action = new QAction(QString::fromLatin1(name), this);
    action->setCheckable(true);
    action->setIcon(ToolIcons::Icon(QString::fromLatin1(icon)));
    action->setToolTip(
        QStringLiteral("%1 (%2)").arg(QString::fromLatin1(name), QKeySequence(key).toString()));
    addAction(action);
    return action;
}

QAction* CToolsToolBar::ToolAction(ToolId id) const {
    const auto it = toolActions.find(id);
    // nullptr for a tool that has no row in the table.
    return it == toolActions.end() ? nullptr : it->second;
}

void CToolsToolBar::Refresh() {
    for (const auto& [id, action] : toolActions)
        action->setChecked(id == levelView.ActiveTool());
    // The constructor adds one action per row in the same order, so one index serves both vectors.
    for (std::size_t i = 0; i < toggleRows.size(); ++i)
        toggleActions[i]->setChecked(toggleRows[i].isOn());
}

#pragma once

#include "tools/ToolTable.h"

#include <QToolBar>

#include <functional>
#include <map>
#include <vector>

class CLevelView;
class QAction;

// The "Tools" toolbar: one checkable button per tool of the table, then
// the toggles given (the layer views). Each button's tooltip is "Name
// (key)"; the keys themselves belong to the map view, which takes them
// while it has the focus. The checks follow the view.
class CToolsToolBar : public QToolBar {
    Q_OBJECT
public:
    // A button that switches something of the view on and off.
    struct Toggle {
        const char* name;
        Qt::Key key;
        const char* icon;
        std::function<bool()> isOn;
        std::function<void()> toggle;
    };

    CToolsToolBar(CLevelView& view, std::vector<Toggle> toggles, QWidget* parent = nullptr);

    QAction* ToolAction(ToolId id) const;
    // The toggles' buttons, in the order given.
    const std::vector<QAction*>& ToggleActions() const { return toggleActions; }
    // Sets every check from the view.
    void Refresh();

private:
    QAction* AddButton(const char* name, Qt::Key key, const char* icon);

    CLevelView& levelView;
    std::map<ToolId, QAction*> toolActions;
    std::vector<Toggle> toggleRows;
    std::vector<QAction*> toggleActions;
};

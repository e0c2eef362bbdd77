/*
 * Both walks stop at the first target that returns true; Execute asks Update first, so a disabled
 * id gets no OnCommand call.
 */
#include "app/CCommandRouter.h"

CCmdUI CCommandRouter::Update(int id) const {
    CCmdUI ui;
    ui.id = id;
    for (CCommandTarget* target : targets) {
        if (target && target->OnUpdateCommand(ui))
            break;
    }
    return ui;
}

bool CCommandRouter::Execute(int id) const {
    if (!Update(id).enabled)
        return false;
    for (CCommandTarget* target : targets) {
        if (target && target->OnCommand(id))
            return true;
    }
    return false;
}

/*
 * Keeps a target's commands in a map by id and answers both requests from it. OnCommand consults
 * the same rule as OnUpdateCommand before it runs a handler, so what is shown as disabled is not
 * carried out either.
 */
#include "services/CCommandTarget.h"

#include <cassert>

CCommandEntry::Rule CCommandEntry::EnabledWhile(Condition enabled) {
    return [enabled = std::move(enabled)](CCmdUI& ui) { ui.Enable(enabled()); };
}

CCommandEntry::Rule CCommandEntry::Checked(Condition checked, Condition enabled) {
    return [checked = std::move(checked), enabled = std::move(enabled)](CCmdUI& ui) {
        // Without a condition the enabled state stays as the request brought it.
        if (enabled)
            ui.Enable(enabled());
        ui.SetCheck(checked());
    };
}

bool CCommandTarget::OnCommand(int id) {
    const CCommandEntry* entry = Find(id);
    if (!entry)
        return false;
    CCmdUI ui;
    ui.id = id;
    if (entry->rule)
        entry->rule(ui);
    if (ui.enabled)
        entry->handler();
    // A disabled command still counts as handled.
    return true;
}

bool CCommandTarget::OnUpdateCommand(CCmdUI& ui) {
    const CCommandEntry* entry = Find(ui.id);
    if (!entry)
        return false;
    if (entry->rule)
        entry->rule(ui);
    return true;
}

void CCommandTarget::SetCommands(std::vector<CCommandEntry> entries) {
    commands.clear();
    for (CCommandEntry& entry : entries) {
        const int id = entry.id;
        // emplace keeps the first entry of a repeated id, so the order matters when assertions are
        // compiled out.
        [[maybe_unused]] const bool added = commands.emplace(id, std::move(entry)).second;
        assert(added && "a command id appears twice in one table");
    }
}

const CCommandEntry* CCommandTarget::Find(int id) const {
    const auto it = commands.find(id);
    return it == commands.end() ? nullptr : &it->second;
}

#pragma once

#include "dialogs/CDialog.h"

#include <span>
#include <string>

// Edits a row of text slots one at a time: combo box 1007 picks the slot,
// edit box 1009 shows it. The dialog edits the slots in place; the text
// shown reaches its slot when another slot is picked and on OK, so Cancel
// drops only the text of the slot shown at that moment. `current` survives
// the dialog.
class CSlotTextDlg : public CDialog {
public:
    // The combo box of the template names the slots that can be reached.
    explicit CSlotTextDlg(int templateId) : CDialog(templateId) {}

    int current = 0;
    // The slots, edited in place.
    virtual std::span<std::string> texts() const = 0;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void OnCreateControls() override;
    void OnSelChangeSlot();
};

#pragma once

#include "dialogs/CDialog.h"

#include <span>
#include <string>

// Edit Strings and Edit Scripts: a row of text slots edited one at a time.
// The combo box picks the slot, the edit box shows it. The dialog edits the
// slots in place; the text shown reaches its slot when another slot is
// picked and on OK, so Cancel drops only the text of the slot shown at that
// moment. `current` survives the dialog.
class CSlotTextDlg : public CDialog {
public:
    // Template 133: the level's 32 strings, "String 0" to "String 31".
    static constexpr int kStringsTemplate = 133;
    // Template 135: script slots 0..14 as "Script 1" to "Script 15"; slot
    // 15 is held but never offered.
    static constexpr int kScriptsTemplate = 135;
    static constexpr int kSlotCombo = 1007;
    static constexpr int kSlotEdit = 1009;

    // The template's combo box names the slots that can be reached; the
    // texts must outlive the dialog.
    CSlotTextDlg(int templateId, std::span<std::string> slotTexts)
        : CDialog(templateId), texts(slotTexts) {}

    int current = 0;
    // A line (from 1) of the shown slot to select when the dialog opens
    // next; 0 for none. It is used once.
    int lineToSelect = 0;
    // The slots, edited in place.
    const std::span<std::string> texts;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void OnCreateControls() override;
    void OnInitDialog() override;
    void OnSelChangeSlot();
};

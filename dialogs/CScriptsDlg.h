#pragma once

#include "dialogs/CSlotTextDlg.h"
#include "level/LevelData.h"

// Edit Scripts (template 135): script slots 0..14 as "Script 1" to
// "Script 15"; slot 15 is held but never offered.
// The texts are the level's own scripts; level must outlive the dialog.
class CScriptsDlg : public CSlotTextDlg {
public:
    static constexpr int kTemplate = 135;

    explicit CScriptsDlg(LevelData& levelData) : CSlotTextDlg(kTemplate), level(levelData) {}

    std::span<std::string> texts() const override { return level.scripts; }

private:
    LevelData& level;
};

#pragma once

#include "dialogs/CSlotTextDlg.h"
#include "level/LevelData.h"

// Edit Strings (template 133): the level's 32 strings, "String 0" to "String 31".
// The texts are the level's own strings; level must outlive the dialog.
class CStringsDlg : public CSlotTextDlg {
public:
    static constexpr int kTemplate = 133;

    explicit CStringsDlg(LevelData& levelData) : CSlotTextDlg(kTemplate), level(levelData) {}

    std::span<std::string> texts() const override { return level.strings; }

private:
    LevelData& level;
};

#pragma once

#include "document/EditStep.h"
#include "document/LevelTexts.h"

#include <cstddef>

// The level's texts before and after a level dialog.
class TextsStep : public EditStep {
public:
    TextsStep(LevelTexts before, LevelTexts after);

    CellRect Apply(LevelData& level) override;
    CellRect Revert(LevelData& level) override;
    bool ChangesTexts() const override { return true; }
    std::size_t ByteSize() const override;

private:
    LevelTexts before;
    LevelTexts after;
};

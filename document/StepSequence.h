#pragma once

#include "document/EditStep.h"

#include <memory>
#include <vector>

// Several steps made and taken back as one: a move erases the cells it
// leaves and places them elsewhere, and one undo takes back both.
class StepSequence : public EditStep {
public:
    explicit StepSequence(std::vector<std::unique_ptr<EditStep>> parts);

    // Each part in order; when one runs out of memory, those already made
    // are taken back and the exception goes on, so the level is unchanged.
    CellRect Apply(LevelData& level) override;
    // The parts in reverse order.
    CellRect Revert(LevelData& level) override;
    bool ChangesTexts() const override;
    std::size_t ByteSize() const override;

private:
    std::vector<std::unique_ptr<EditStep>> steps;
};

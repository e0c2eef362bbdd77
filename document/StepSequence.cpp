/*
 * Runs its parts forwards to apply and backwards to revert, so that each part meets the level in
 * the state it expects. The touched cells are united into one rectangle.
 */
#include "document/StepSequence.h"

#include <utility>

StepSequence::StepSequence(std::vector<std::unique_ptr<EditStep>> parts)
    : steps(std::move(parts)) {}

CellRect StepSequence::Apply(LevelData& level) {
    CellRect touched;
    std::size_t made = 0;
    try {
        for (; made < steps.size(); ++made)
            touched = touched.United(steps[made]->Apply(level));
    } catch (...) {
        // The part that threw left the level unchanged and is not counted in made: if the third
        // throws, made is 2 and parts 1 and 0 are reverted.
        while (made > 0)
            steps[--made]->Revert(level);
        throw;
    }
    return touched;
}

CellRect StepSequence::Revert(LevelData& level) {
    CellRect touched;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        touched = touched.United((*step)->Revert(level));
    return touched;
}

bool StepSequence::ChangesTexts() const {
    for (const auto& step : steps)
        if (step->ChangesTexts())
            return true;
    return false;
}

std::size_t StepSequence::ByteSize() const {
    std::size_t bytes = sizeof(StepSequence) + steps.capacity() * sizeof(steps[0]);
    for (const auto& step : steps)
        bytes += step->ByteSize();
    return bytes;
}

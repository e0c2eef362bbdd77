/*
 * Swaps whole sets of texts; the empty rectangle returned says that no cells changed.
 */
#include "document/TextsStep.h"

#include <utility>

TextsStep::TextsStep(LevelTexts oldTexts, LevelTexts newTexts)
    : before(std::move(oldTexts)), after(std::move(newTexts)) {}

CellRect TextsStep::Apply(LevelData& level) {
    after.ApplyTo(level);
    return {};
}

CellRect TextsStep::Revert(LevelData& level) {
    before.ApplyTo(level);
    return {};
}

std::size_t TextsStep::ByteSize() const {
    // Each ByteSize includes its own object, which sizeof(TextsStep) already holds.
    return sizeof(TextsStep) + before.ByteSize() + after.ByteSize() - 2 * sizeof(LevelTexts);
}

#pragma once

#include "level/EditStep.h"

#include <cstddef>
#include <deque>
#include <optional>

// The undo and redo steps of the one level the editor holds. Knows which
// state was last saved or opened, so that the modified flag can follow undo
// and redo. Keeps at most byteLimit bytes of steps; the oldest go first.
class EditHistory {
public:
    static constexpr std::size_t kDefaultByteLimit = std::size_t(64) << 20;

    explicit EditHistory(std::size_t byteLimit = kDefaultByteLimit);

    // Forgets every step. presentIsSaved: the level now is as on disk (Open),
    // not a fresh level that was never saved (New).
    void Clear(bool presentIsSaved);
    // The level now is as on disk.
    void MarkSaved();
    // Adds a step that has already been applied to the level; the steps that
    // could have been redone are dropped. A step larger than the whole bound
    // cannot be kept: the history is then emptied.
    void Push(EditStep step);

    bool CanUndo() const { return present > 0; }
    bool CanRedo() const { return present < steps.size(); }
    // Undoes the latest step, or redoes the next one, on level. False, and
    // nothing changed, when there is none.
    bool Undo(LevelData& level);
    bool Redo(LevelData& level);

    // Whether the level is as it was when last saved or opened.
    bool IsAtSavedState() const;
    std::size_t ByteSize() const { return bytes; }
    std::size_t StepCount() const { return steps.size(); }

private:
    void DropOldest();

    std::size_t limit;
    std::deque<EditStep> steps;
    std::size_t present = 0;   // steps[0, present) are applied
    std::size_t dropped = 0;   // steps forgotten at the old end, for saved
    std::size_t bytes = 0;
    // The saved state as a count of steps applied since the history began,
    // dropped ones included; empty when no reachable state is saved.
    std::optional<std::size_t> saved;
};

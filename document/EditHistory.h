#pragma once

#include "document/EditStep.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>

// The undo and redo steps of one document's level. Knows which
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
    // cannot be kept: the history is then emptied, and the state after the
    // step is none that was saved. May throw std::bad_alloc; the step is
    // then not kept.
    void Push(std::unique_ptr<EditStep> step);

    bool CanUndo() const { return present > 0; }
    bool CanRedo() const { return present < steps.size(); }
    // What an undo or redo changed.
    struct Moved {
        CellRect cells;
        bool texts = false;
    };
    // Undoes the latest step, or redoes the next one, on level. Nothing, and
    // nothing changed, when there is none.
    std::optional<Moved> Undo(LevelData& level);
    std::optional<Moved> Redo(LevelData& level);

    // Whether the level is as it was when last saved or opened.
    bool IsAtSavedState() const;
    std::size_t ByteSize() const { return bytes; }
    std::size_t StepCount() const { return steps.size(); }

private:
    void DropOldest();

    std::size_t limit;
    std::deque<std::unique_ptr<EditStep>> steps;
    std::size_t present = 0;   // steps[0, present) are applied
    std::size_t dropped = 0;   // steps forgotten at the old end, for saved
    std::size_t bytes = 0;
    // The saved state as a count of steps applied since the history began,
    // dropped ones included; empty when no reachable state is saved.
    std::optional<std::size_t> saved;
};

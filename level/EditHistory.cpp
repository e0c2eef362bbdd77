/*
 * Keeps the steps in one deque, where present divides the applied ones from those that can be
 * redone. Undo and Redo move that divider; Push cuts off what lies beyond it, then drops old steps
 * to fit the limit. A state's number is dropped + present, which stays the same when old steps go.
 */
#include "level/EditHistory.h"

#include <utility>

EditHistory::EditHistory(std::size_t byteLimit) : limit(byteLimit) {}

void EditHistory::Clear(bool presentIsSaved) {
    steps.clear();
    present = 0;
    dropped = 0;
    bytes = 0;
    saved = presentIsSaved ? std::optional<std::size_t>(0) : std::nullopt;
}

void EditHistory::MarkSaved() {
    // With 3 steps dropped and 2 applied this is 5; an undo leads to state 4, a redo back to 5.
    saved = dropped + present;
}

void EditHistory::Push(EditStep step) {
    while (steps.size() > present) {
        bytes -= steps.back().ByteSize();
        steps.pop_back();
    }
    if (saved && *saved > dropped + present)
        saved.reset(); // the saved state was among the dropped redo steps
    const std::size_t size = step.ByteSize();
    if (size > limit) {
        // Nothing before this step can be reached again without it.
        dropped += present + 1;
        steps.clear();
        present = 0;
        bytes = 0;
        if (saved && *saved < dropped)
            saved.reset();
        return;
    }
    // All remaining steps are applied here, so DropOldest can lower present. The loop ends at the
    // latest when the deque is empty, as size alone fits.
    while (!steps.empty() && bytes + size > limit)
        DropOldest();
    steps.push_back(std::move(step));
    bytes += size;
    ++present;
}

void EditHistory::DropOldest() {
    bytes -= steps.front().ByteSize();
    steps.pop_front();
    --present;
    ++dropped;
    // A saved number equal to dropped is still reachable, by undoing every kept step.
    if (saved && *saved < dropped)
        saved.reset();
}

bool EditHistory::Undo(LevelData& level) {
    if (!CanUndo())
        return false;
    steps[--present].Undo(level);
    return true;
}

bool EditHistory::Redo(LevelData& level) {
    if (!CanRedo())
        return false;
    steps[present++].Redo(level);
    return true;
}

bool EditHistory::IsAtSavedState() const {
    return saved && *saved == dropped + present;
}

/*
 * Holds done and undone steps in one row, with present as the border: Undo reverts the step just
 * below it, Redo applies the one at it. States are numbered dropped + present, so the saved mark
 * keeps its meaning when old steps leave the front to stay within the byte limit.
 */
#include "document/EditHistory.h"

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
    saved = dropped + present;
}

// The step must already be applied, since it is counted as done without being run here.
void EditHistory::Push(std::unique_ptr<EditStep> step) {
    while (steps.size() > present) {
        bytes -= steps.back()->ByteSize();
        steps.pop_back();
    }
    if (saved && *saved > dropped + present)
        saved.reset(); // the saved state was among the dropped redo steps
    // A step's size must stay the same while it is held, because it is asked for again when the
    // step goes and subtracted from bytes.
    const std::size_t size = step->ByteSize();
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
    while (!steps.empty() && bytes + size > limit)
        DropOldest();
    steps.push_back(std::move(step));
    bytes += size;
    ++present;
}

void EditHistory::DropOldest() {
    bytes -= steps.front()->ByteSize();
    steps.pop_front();
    --present;
    ++dropped;
    if (saved && *saved < dropped)
        saved.reset();
}

std::optional<EditHistory::Moved> EditHistory::Undo(LevelData& level) {
    if (!CanUndo())
        return std::nullopt;
    EditStep& step = *steps[--present];
    return Moved{step.Revert(level), step.ChangesTexts()};
}

std::optional<EditHistory::Moved> EditHistory::Redo(LevelData& level) {
    if (!CanRedo())
        return std::nullopt;
    EditStep& step = *steps[present++];
    return Moved{step.Apply(level), step.ChangesTexts()};
}

bool EditHistory::IsAtSavedState() const {
    return saved && *saved == dropped + present;
}

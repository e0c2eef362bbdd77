// Undo and redo in the map view: what each edit leaves in the history, and
// how the modified flag follows the history back and forth.

#include "view/CLevelView.h"

#include <new>
#include <utility>

void CLevelView::FinishStroke() {
    if (!stroke)
        return;
    EditStep step = std::move(*stroke);
    stroke.reset();
    RecordStep(std::move(step));
}

void CLevelView::RecordStep(EditStep step) {
    // A stroke still in progress was made first; it goes in first.
    if (stroke)
        FinishStroke();
    try {
        history.Push(std::move(step));
    } catch (const std::bad_alloc&) {
        // The edit is made but cannot be kept: nothing before it could be
        // undone correctly any more.
        history.Clear(false);
        throw;
    }
}

void CLevelView::ResetHistory(bool presentIsSaved) {
    // A stroke of the level before belongs to no level now.
    stroke.reset();
    history.Clear(presentIsSaved);
}

void CLevelView::HistoryMoved() {
    level.isModified = !history.IsAtSavedState();
    validationMarks = CellBitmap();
    update();
    emit stateChanged();
    emit levelChanged(LevelChange::Edited);
}

void CLevelView::OnEditUndo() {
    if (isDragging || !history.Undo(level))
        return;
    HistoryMoved();
}

void CLevelView::OnEditRedo() {
    if (isDragging || !history.Redo(level))
        return;
    HistoryMoved();
}

/*
 * Holds one level and keeps its cells, history, marks, path and modified flag in step. Edits
 * change the level first and are then recorded, either as whole steps through Apply or cell by
 * cell through a stroke that becomes one step when it ends. New, Open and Install build a complete
 * replacement and meet in Replace. The modified flag after steps, undo and redo comes from asking
 * the history whether the present is the saved state. Signals follow the changes they report.
 */
#include "document/LevelDocument.h"

#include "check/Exporter.h"
#include "check/InvalidCells.h"
#include "check/ValidationLogFile.h"
#include "document/TextsStep.h"
#include "level/LevelFile.h"
#include "level/TileMapSearch.h"

#include <new>
#include <utility>

namespace {

// Only running out of memory becomes false; any other exception passes through to the caller.
bool RunCatchingOutOfMemory(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

QRect ToQRect(const CellRect& cells) {
    return {cells.x, cells.y, cells.width, cells.height};
}

} // namespace

LevelDocument::LevelDocument(std::size_t historyBytes, QObject* parent)
    : QObject(parent), history(historyBytes), longWork(RunCatchingOutOfMemory) {}

LevelDocument::~LevelDocument() = default;

// Null brings back the default, so the pointer can be dereferenced everywhere without a check.
void LevelDocument::SetFileOps(FileOps* ops) {
    fileOps = ops != nullptr ? ops : &FileOps::Default();
}

// An empty runner is replaced here, because calling an empty std::function would throw.
void LevelDocument::SetLongWork(LongWorkRunner runner) {
    longWork = runner ? std::move(runner) : LongWorkRunner(RunCatchingOutOfMemory);
}

bool LevelDocument::RunLong(const std::function<void()>& work) const {
    return longWork(work);
}

std::vector<std::string> LevelDocument::TileMapCandidates(const std::string& levelPath) const {
    return TileMapSearch::Candidates(levelPath, dataFolder);
}

// ---- Lifecycle ----

void LevelDocument::Replace(LevelData replacement, bool presentIsSaved) {
    // Both comparisons need the old level, so they are made before the move overwrites it. The
    // signals wait until level, stroke, history and marks all belong to the new level, so that a
    // slot reading the document never meets a mixture.
    const bool pathChanges = replacement.filePath != level.filePath;
    const bool wasModified = level.isModified;
    level = std::move(replacement);
    // The stroke's cells belong to the level just replaced, so it is dropped and not recorded.
    stroke.reset();
    history.Clear(presentIsSaved);
    marks = CellBitmap();
    emit levelReplaced();
    emit marksChanged();
    emit historyChanged();
    if (pathChanges)
        emit pathChanged(QString::fromStdString(level.filePath));
    if (wasModified != level.isModified)
        emit modifiedChanged(level.isModified);
}

bool LevelDocument::NewLevel(const NewLevelParameters& parameters, const Commit& commit,
                             bool* outOfMemory) {
    if (outOfMemory != nullptr)
        *outOfMemory = false;
    std::optional<LevelData> made;
    const bool hadMemory = RunLong([&] {
        LevelData fresh;
        fresh.scripts[LevelData::kScriptCount - 1] = level.scripts[LevelData::kScriptCount - 1];
        fresh.ApplyNewLevel(parameters);
        // Set last, so a level that ran out of memory halfway never gets out of the work.
        made = std::move(fresh);
    });
    if (!hadMemory) {
        if (outOfMemory != nullptr)
            *outOfMemory = true;
        return false;
    }
    // Asked only once nothing else can refuse, as commit may change things of its own, such as the
    // tiles. An empty commit counts as agreement.
    if (commit && !commit())
        return false;
    Replace(std::move(*made), false);
    return true;
}

bool LevelDocument::Load(const std::string& path, const Commit& commit) {
    std::optional<LevelData> loaded;
    // Two failures meet here: memory ran out, or the reader returned no level.
    if (!RunLong([&] { loaded = LevelFile::Read(path); }) || !loaded)
        return false;
    if (commit && !commit())
        return false;
    loaded->tileMapPath = TileMapSearch::kTileMapName;
    loaded->filePath = path;
    loaded->isOpen = true;
    loaded->isModified = false;
    Replace(std::move(*loaded), true);
    return true;
}

void LevelDocument::Install(LevelData replacement) {
    // Read before the move, while the replacement still holds its flag.
    const bool saved = !replacement.isModified;
    Replace(std::move(replacement), saved);
}

bool LevelDocument::WriteTo(const std::string& path) const {
    return LevelFile::Write(level, path, *fileOps);
}

bool LevelDocument::Save(const std::string& path) {
    // Writing comes first, so a failure leaves even an open stroke as it was. The stroke's cells
    // are already in the level and therefore in the file, which is why closing it afterwards and
    // then marking the present as saved agrees with what was written.
    if (!WriteTo(path))
        return false;
    // A stroke still held down is a step of its own before the saved state.
    EndStroke();
    history.MarkSaved();
    SetPath(path);
    SetModified(false);
    emit historyChanged();
    return true;
}

bool LevelDocument::Validate(const std::string& logPath) {
    // The report goes to the file line by line as the check runs; the cells
    // it names are gathered on the way, so that the map can show them.
    SetMarks(CellBitmap());
    bool passed = false;
    CellBitmap found;
    const bool hadMemory = RunLong([&] {
        InvalidCellSink sink(level.width, level.height);
        passed = ValidateWithLog(level, logPath, FileOps::Default(), &sink).passed;
        if (!passed)
            found = sink.TakeCells();
    });
    // A level that passed leaves found empty, and since the marks were cleared above, no second
    // signal is sent.
    SetMarks(std::move(found));
    // Memory that ran out before the check was done fails the level: its
    // report is incomplete.
    return hadMemory && passed;
}

bool LevelDocument::Export(const std::string& fullPath, const std::string& bareFileName) {
    bool exported = false;
    const bool hadMemory =
        RunLong([&] { exported = ExportLevel(level, fullPath, bareFileName, *fileOps); });
    return hadMemory && exported;
}

// ---- Editing ----

void LevelDocument::SetModified(bool modified) {
    if (level.isModified == modified)
        return;
    level.isModified = modified;
    emit modifiedChanged(modified);
}

void LevelDocument::SetPath(const std::string& path) {
    if (level.filePath == path)
        return;
    level.filePath = path;
    emit pathChanged(QString::fromStdString(path));
}

void LevelDocument::SetMarks(CellBitmap cells) {
    // Edits clear the marks every time; without this check each stroke cell would emit
    // marksChanged for nothing.
    if (marks.empty() && cells.empty())
        return;
    marks = std::move(cells);
    emit marksChanged();
}

void LevelDocument::Edited(const CellRect& cells, bool texts, bool modified) {
    SetModified(modified);
    SetMarks(CellBitmap());
    if (!cells.empty())
        emit cellsChanged(ToQRect(cells));
    if (texts)
        emit textsChanged();
}

void LevelDocument::Record(std::unique_ptr<EditStep> step) {
    try {
        history.Push(std::move(step));
    } catch (const std::bad_alloc&) {
        // The edit is made but cannot be kept: nothing before it could be
        // undone correctly any more.
        history.Clear(false);
    }
    emit historyChanged();
}

bool LevelDocument::Apply(std::unique_ptr<EditStep> step, bool asLongWork) {
    // A stroke still in progress was made first; it goes in first.
    EndStroke();
    CellRect touched;
    // Captures by reference, because the runner takes work without a result: the touched cells
    // come back through the local.
    const auto make = [&] { touched = step->Apply(level); };
    if (asLongWork) {
        if (!RunLong(make))
            return false;
    } else if (!RunCatchingOutOfMemory(make)) {
        return false;
    }
    // Must be asked before Record takes the step, which leaves the pointer null.
    const bool texts = step->ChangesTexts();
    Record(std::move(step));
    // Never the saved state after a step, also when the step was too large
    // to keep and emptied the history.
    Edited(touched, texts, !history.IsAtSavedState());
    return true;
}

void LevelDocument::StrokeCell(LevelLayer layer, int x, int y, std::uint8_t value) {
    const bool opening = !stroke;
    if (opening)
        stroke.emplace();
    const CellRect cell = stroke->Extend(level, layer, x, y, value);
    // Sent for the first cell only: CanUndo and CanRedo turn false when the stroke opens and stay
    // so until it closes.
    if (opening)
        emit historyChanged(); // undo and redo wait for the stroke's end
    // Modified is given as true outright, since the history does not know of the stroke yet and
    // could still report the saved state.
    Edited(cell, false, true);
}

void LevelDocument::EndStroke() {
    if (!stroke)
        return;
    // A moved-from optional still holds a value, so the reset is needed too. It comes before
    // Record, whose historyChanged would otherwise reach slots while CanUndo is still false.
    auto step = std::make_unique<CellEditsStep>(std::move(*stroke));
    stroke.reset();
    // No step is recorded, yet closing the stroke can make undo and redo possible again, so the
    // signal is still due.
    if (step->empty()) {
        emit historyChanged();
        return;
    }
    Record(std::move(step));
}

void LevelDocument::EditTexts(const LevelTexts& after) {
    // A dialog that changed nothing leaves no step, though it marks the
    // level as its command always has.
    LevelTexts before = LevelTexts::Of(level);
    if (after == before) {
        SetModified(true);
        return;
    }
    Apply(std::make_unique<TextsStep>(std::move(before), after));
}

bool LevelDocument::Undo() {
    // With a stroke open the history is not touched at all: a step may only be reverted on the
    // level as it left it, and the stroke has changed cells since.
    return !stroke && HistoryMoved(history.Undo(level));
}

bool LevelDocument::Redo() {
    return !stroke && HistoryMoved(history.Redo(level));
}

bool LevelDocument::HistoryMoved(const std::optional<EditHistory::Moved>& moved) {
    if (!moved)
        return false;
    SetMarks(CellBitmap());
    // Saved after three steps, one undo makes the level modified; the redo brings the count back
    // to three and the flag clears.
    SetModified(!history.IsAtSavedState());
    if (!moved->cells.empty())
        emit cellsChanged(ToQRect(moved->cells));
    if (moved->texts)
        emit textsChanged();
    emit historyChanged();
    return true;
}

#pragma once

#include "document/CellEditsStep.h"
#include "document/EditHistory.h"
#include "document/EditStep.h"
#include "document/LevelTexts.h"
#include "level/CellBitmap.h"
#include "level/FileOps.h"
#include "level/LevelData.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One level as a document, apart from any window: the level's data, its
// edit history, its file path, whether it changed since it was last opened
// or saved, and the cells the last failed check named. Every edit goes
// through Apply or the stroke calls, which make the edit and record it in
// one go, so that nothing changes the level behind the history's back.
//
// Its operations return what happened and show nothing; the commands that
// call them talk to the user. Signals tell what changed, so that views,
// the frame's actions and the checks follow the document instead of asking
// it after every event. A process may hold any number of documents.
class LevelDocument : public QObject {
    Q_OBJECT
public:
    // Runs work that may take long or run out of memory; false when it ran
    // out (std::bad_alloc), which the work leaves with nothing changed. A
    // window puts its busy cursor around it.
    using LongWorkRunner = std::function<bool(const std::function<void()>& work)>;
    // Asked by New and Open once the level is ready and before it replaces
    // the one open; false keeps the open level as it is. A window loads the
    // level's tile map here, so that level and tiles change together.
    using Commit = std::function<bool()>;

    explicit LevelDocument(std::size_t historyBytes = EditHistory::kDefaultByteLimit,
                           QObject* parent = nullptr);
    ~LevelDocument() override;

    // ---- State ----

    const LevelData& Level() const { return level; }
    bool IsOpen() const { return level.isOpen; }
    // The level changed since it was last opened or saved (or it is new).
    bool IsModified() const { return level.isModified; }
    // The file last opened or saved, "" for a level that never was.
    const std::string& FilePath() const { return level.filePath; }
    const EditHistory& History() const { return history; }
    // Undo and redo are possible, and no stroke is open.
    bool CanUndo() const { return history.CanUndo() && !stroke; }
    bool CanRedo() const { return history.CanRedo() && !stroke; }
    // The cells the last failed Validate or Export named, outlined on the
    // map until the next edit, undo, redo, New or Open; empty when none.
    const CellBitmap& Marks() const { return marks; }

    // ---- Where files go ----

    // The file calls saving and export go through (tests put failures in).
    // Not owned; Default() unless set.
    void SetFileOps(FileOps* ops);
    FileOps& Ops() const { return *fileOps; }
    void SetLongWork(LongWorkRunner runner);
    // The installation's data folder, where the sample tile map lies.
    void SetDataFolder(std::string folder) { dataFolder = std::move(folder); }
    const std::string& DataFolder() const { return dataFolder; }
    // Where the tile map of a level at levelPath ("" for New) is looked
    // for: "tilemap.bmp" in the current folder, beside the level, then the
    // sample in the data folder.
    std::vector<std::string> TileMapCandidates(const std::string& levelPath) const;

    // ---- Lifecycle: New, Open, Save, Validate, Export ----

    // Makes the level New makes (slot 15 of the scripts kept), then asks
    // commit; only when it agrees is the level installed: modified, no
    // path, a fresh history. False when memory ran out (outOfMemory set)
    // or commit refused; the open level is then as it was.
    bool NewLevel(const NewLevelParameters& parameters, const Commit& commit,
                  bool* outOfMemory = nullptr);
    // Reads the level at path, then asks commit; only when both succeed is
    // it installed with path as its file, unmodified, with a fresh history
    // whose start is the saved state. False leaves everything as it was.
    bool Load(const std::string& path, const Commit& commit);
    // Writes the level to path. On success path becomes the level's file,
    // the level is unmodified and the present is the history's saved state
    // (a stroke still held down becomes a step of its own first). False
    // changes nothing.
    bool Save(const std::string& path);
    // Writes the level's file without any change to the document: false on
    // failure. The save a command runs is Save.
    bool WriteTo(const std::string& path) const;
    // Checks the level and writes the report to logPath; true when the
    // level passed. An unwritable log does not change the outcome; memory
    // that runs out fails the level. The cells the report names become the
    // marks.
    bool Validate(const std::string& logPath);
    // Writes the level's source to fullPath, naming it after bareFileName.
    // False when it cannot be exported or written, or memory ran out; no
    // partial file remains.
    bool Export(const std::string& fullPath, const std::string& bareFileName);
    // Replaces the level with one made elsewhere (a test's fixture, a copy
    // brought back after a crash) as New and Open do: a fresh history, no
    // marks, no stroke. The level's isModified tells whether its present is
    // the saved state.
    void Install(LevelData replacement);

    // ---- Editing ----

    // Makes the step on the level and records it: the one way to edit. A
    // stroke still open is closed into a step of its own first. Marks the
    // level modified, drops the marks and emits what changed. asLongWork runs
    // the step under the long-work runner. False when memory ran out before
    // anything changed (the step is dropped). When the step was made but
    // the history cannot keep it, the history is emptied.
    bool Apply(std::unique_ptr<EditStep> step, bool asLongWork = false);
    // Sets one cell within the open stroke, opening one if none is open,
    // and emits the cell. A stroke is one step, closed by EndStroke.
    void StrokeCell(LevelLayer layer, int x, int y, std::uint8_t value);
    // Closes the open stroke into one history step; nothing when none is
    // open or it holds no cell.
    void EndStroke();
    bool HasOpenStroke() const { return stroke.has_value(); }
    // The texts a dialog ended with: a step when they differ from the
    // level's. The level is marked modified either way, as the dialogs'
    // commands always have.
    void EditTexts(const LevelTexts& after);
    // Undoes or redoes one step; false when there is none or a stroke is
    // open. The level is modified unless back at the saved state.
    bool Undo();
    bool Redo();

    // Outlines cells on the map (the report of a check); an empty bitmap
    // clears them.
    void SetMarks(CellBitmap cells);

signals:
    // Cells of the level changed: x, y are the first column and row.
    void cellsChanged(const QRect& cells);
    // The title, description, players, strings or scripts changed.
    void textsChanged();
    // New, Open or Install put another level in place: its size, cells,
    // texts and path may all differ. cellsChanged is not sent for it.
    void levelReplaced();
    void modifiedChanged(bool modified);
    void pathChanged(const QString& path);
    // What undo and redo can do changed (a step, an undo, a new history).
    void historyChanged();
    void marksChanged();

private:
    // After an edit: modified as given, no marks, and what changed told.
    void Edited(const CellRect& cells, bool texts, bool modified);
    void SetModified(bool modified);
    void SetPath(const std::string& path);
    void Record(std::unique_ptr<EditStep> step);
    // After an undo or redo: what it changed told, modified unless back at
    // the saved state. False when nothing moved.
    bool HistoryMoved(const std::optional<EditHistory::Moved>& moved);
    bool RunLong(const std::function<void()>& work) const;
    // Puts the level in place with a fresh history and tells everyone.
    void Replace(LevelData replacement, bool presentIsSaved);

    LevelData level;
    EditHistory history;
    std::optional<CellEditsStep> stroke;
    CellBitmap marks;
    FileOps* fileOps = &FileOps::Default();
    LongWorkRunner longWork;
    std::string dataFolder;
};

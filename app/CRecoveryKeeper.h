#pragma once

#include "recovery/RecoveryWriter.h"
#include "view/CLevelView.h"

#include <QObject>
#include <QTimer>

#include <memory>

class CMainFrame;

// Keeps a recovery copy of the frame's level while it has unsaved changes:
// at most kDelayMs after the first edit not yet in a copy, so that a stroke
// is copied once and the copy is never older than that; the level is copied
// on this thread (the only cost the map sees) and written on the writer's.
// Save, Open and New remove the copy, and so does the keeper's end unless a
// termination signal asked for a last copy. At start it offers the newest
// copy that an editor no longer running left behind.
class CRecoveryKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 2000;

    explicit CRecoveryKeeper(CMainFrame& frame, RecoveryStore store = RecoveryStore());
    ~CRecoveryKeeper() override;

    // Offers the newest orphaned copy (one per start) in a message box:
    // Recover installs it as the current level, Discard deletes it, Later
    // keeps it. Damaged copies met on the way are moved aside and reported.
    // True when a level was recovered.
    bool OfferAtStart();

    // A last copy of unsaved changes, kept when the editor ends; true when
    // there was nothing unsaved or the copy was written.
    bool KeepLastCopy();

    // The writer, created with the first unsaved change; nullptr before.
    RecoveryWriter* Writer() const { return writer.get(); }
    const RecoveryStore& Store() const { return store; }

private:
    // An edit (cells, texts, an undo or redo): a copy soon, while unsaved.
    void OnEdited();
    // Saved, replaced, or back at the saved state: no copy.
    void OnNothingToKeep();
    void WriteCopy();
    bool EnsureWriter();
    void CheckFailure();
    void ReportOnce(int error);
    std::shared_ptr<const RecoveryWriter::Snapshot> Snapshot() const;
    bool HasUnsavedChanges() const;

    CMainFrame& frame;
    CLevelView& view;
    RecoveryStore store;
    std::unique_ptr<RecoveryWriter> writer;
    QTimer delay;
    bool reported = false;
    // A recovered level is being installed; its copy is adopted, not removed.
    bool installing = false;
};

#pragma once

#include "recovery/RecoveryCopy.h"

#include <optional>
#include <string>
#include <vector>

// The folder of recovery copies, $XDG_STATE_HOME/tessel/recovery (by
// default ~/.local/state/tessel/recovery). Each editor that has unsaved
// changes keeps one copy there, NAME.copy, and holds an flock on NAME.lock
// for as long as it runs: a copy whose lock can be taken belongs to no
// running editor and is offered at the next start. A damaged copy is moved
// aside to NAME.damaged and never offered again. Nothing here talks to the
// user; failures come back as results.
class RecoveryStore {
public:
    // The folder the environment names (absolute XDG_STATE_HOME, else HOME);
    // "" when neither is set.
    static std::string DefaultFolder();

    explicit RecoveryStore(std::string folder = DefaultFolder());

    const std::string& Folder() const { return folder; }
    // Creates the folder (mode 0700) with its parents. False, errno set,
    // when it cannot be made.
    bool MakeFolder() const;

    std::string CopyPath(const std::string& name) const;
    std::string LockPath(const std::string& name) const;

    // A copy left behind by an editor that no longer runs, its lock held by
    // this object until it is adopted, discarded or let go.
    struct Orphan {
        std::string name;
        std::optional<RecoveryCopy> copy; // nothing when it is damaged
        std::string failure;              // why it is damaged
        int lockFd = -1;
    };

    // The orphans, newest first (by the time each copy says, damaged ones
    // by their file's time); copies of running editors are passed over.
    // Each returned orphan's lock is held; let go of those not used.
    std::vector<Orphan> FindOrphans() const;
    // Moves a damaged orphan aside (NAME.damaged) and lets go of it; the
    // path it now has, "" when the move failed.
    std::string KeepAside(Orphan& orphan) const;
    // Removes the orphan's copy and lock. False when the copy stays.
    bool Discard(Orphan& orphan) const;
    // Makes the orphan's copy the copy of name (a writer of this process
    // holding its lock), in one rename; the orphan's lock goes.
    bool Adopt(Orphan& orphan, const std::string& name) const;
    // Keeps the copy for a later start: only its lock is let go.
    static void LetGo(Orphan& orphan);

private:
    std::string folder;
};

#pragma once

#include "level/FileOps.h"
#include "level/LevelData.h"
#include "recovery/RecoveryStore.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Keeps this editor's recovery copy in a store: holds the copy's lock for
// its whole life, and writes and removes the copy on a thread of its own
// with the safe writer, so that the caller only hands over a snapshot. The
// newest request wins: a snapshot handed over while another is written
// replaces any that still waits. The copy file has mode 0600.
class RecoveryWriter {
public:
    struct Snapshot {
        LevelData level;
        std::string levelPath;

        // Makes into a snapshot of level, reusing into's cell memory when
        // it has the level's size and nobody else holds into, so that the
        // copy goes into memory already in use; a new snapshot otherwise
        // (into empty, of another size, or still held, by the writer say).
        // Large levels are copied by several threads (CopyTeam). Throws
        // std::bad_alloc when a new snapshot cannot be had.
        static void Refill(std::shared_ptr<Snapshot>& into, const LevelData& level,
                           const std::string& levelPath);
    };

    explicit RecoveryWriter(RecoveryStore store, FileOps& ops = FileOps::Default());
    // Removes the copy (unless Keep was called) and ends the thread.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // Makes the folder and takes the lock. False, with the errno, when the
    // folder cannot be used; every later request then does nothing.
    bool Start();
    int StartError() const { return startError; }
    bool Started() const { return lockFd >= 0; }
    const std::string& Name() const { return name; }
    const RecoveryStore& Store() const { return store; }
    std::string CopyPath() const { return store.CopyPath(name); }

    // Writes the snapshot as the copy, in the background.
    void Write(std::shared_ptr<const Snapshot> snapshot);
    // Removes the copy, in the background, after any write in progress.
    void Remove();
    // Writes the snapshot now and returns once it is on disk (or failed);
    // for an editor about to end. True when written.
    bool WriteNow(std::shared_ptr<const Snapshot> snapshot);
    // The copy stays when the writer ends.
    void Keep() { keep = true; }
    // Returns once every request handed over has been carried out.
    void WaitIdle();
    // The errno of the first failed write since the last call, 0 for none.
    int TakeWriteFailure();
    // How many copies have been written, for those who wait on one.
    int WrittenCount();
    // The last snapshot written, once nobody else holds it, for Refill;
    // nullptr when there is none.
    std::shared_ptr<Snapshot> TakeSpare();

private:
    enum class Request { None, Write, Remove, Stop };
    void Run();
    bool WriteCopy(const Snapshot& snapshot);

    RecoveryStore store;
    FileOps& ops;
    std::string name;
    int lockFd = -1;
    int startError = 0;
    bool keep = false;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    Request request = Request::None;
    std::shared_ptr<const Snapshot> pending;
    std::shared_ptr<const Snapshot> spare;
    bool busy = false;
    bool stopping = false;
    int writeFailure = 0;
    int written = 0;
    std::thread worker;
};

#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// Copies large blocks of memory with a few threads kept ready for it, so that
// the caller waits for less than one thread's copy: the memory bandwidth of
// several cores exceeds one core's. The blocks are cut into small pieces that
// the caller and the helpers take in turn, so a helper that the system is slow
// to run only leaves its pieces to the others, and the caller never waits for
// more than the pieces already begun. Small copies, a machine of one core, or
// a team busy with another caller's copy: the caller copies alone.
class CopyTeam {
public:
    struct Block {
        std::uint8_t* to;
        const std::uint8_t* from;
        std::size_t bytes;
    };

    // Below this many bytes in all, the caller copies alone: waking the
    // helpers would cost more than they save.
    static constexpr std::size_t kSharedFrom = std::size_t(4) << 20;
    // The pieces the blocks are cut into, counted from each block's start;
    // a helper woken late costs the caller at most one of them. One huge
    // page each (large cell blocks start on one): the first write into
    // fresh memory faults in a huge page at once, and two threads sharing
    // one would wait on each other.
    static constexpr std::size_t kPiece = std::size_t(2) << 20;
    // The most helpers: the bandwidth stops growing soon after.
    static constexpr unsigned kMostHelpers = 3;

    // The team of the process: helpers as the cores allow (none on one
    // core), started with its first shared copy and kept for the process's
    // whole life.
    static CopyTeam& Shared();

    // A team of up to helpers threads beside the caller, started with the
    // first shared copy; fewer where the system cannot start them.
    explicit CopyTeam(unsigned helpers);
    // Ends the helpers; no copy may be in progress.
    ~CopyTeam();
    CopyTeam(const CopyTeam&) = delete;
    CopyTeam& operator=(const CopyTeam&) = delete;

    // Copies every block and returns once all their bytes are in place. The
    // blocks must not overlap. Helpers missing or slow to run only leave
    // more to the caller.
    void Copy(const std::vector<Block>& blocks);

    // The helpers running, for tests.
    unsigned Helpers();

private:
    struct Job;
    void StartHelpers();
    void Help();
    static void Work(Job& job);

    const unsigned wanted;
    std::mutex copying; // one shared copy at a time
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::vector<std::thread> helpers;
    bool started = false;
    bool stopping = false;
    Job* job = nullptr;
    unsigned long generation = 0;
    unsigned working = 0; // helpers inside the current job
};

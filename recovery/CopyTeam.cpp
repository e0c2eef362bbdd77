#include "recovery/CopyTeam.h"

#include <algorithm>
#include <cstring>
#include <system_error>

// The pieces of one copy, taken in turn by whoever is free.
struct CopyTeam::Job {
    std::vector<Block> pieces;
    std::atomic<std::size_t> next{0};
};

CopyTeam& CopyTeam::Shared() {
    // Never destroyed: a copy made while the process ends (from another
    // object's destructor) still finds the team, and the end of the
    // process does not wait for its helpers.
    static CopyTeam* const team = [] {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        return new CopyTeam(std::min(cores, kMostHelpers + 1) - 1);
    }();
    return *team;
}

CopyTeam::CopyTeam(unsigned count) : wanted(count) {}

CopyTeam::~CopyTeam() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& helper : helpers)
        helper.join();
}

unsigned CopyTeam::Helpers() {
    std::lock_guard lock(mutex);
    return unsigned(helpers.size());
}

void CopyTeam::StartHelpers() {
    started = true;
    helpers.reserve(wanted);
    for (unsigned i = 0; i < wanted; ++i) {
        try {
            helpers.emplace_back([this] { Help(); });
        } catch (const std::system_error&) {
            break; // the others share the work
        }
    }
}

void CopyTeam::Work(Job& job) {
    for (;;) {
        const std::size_t index = job.next.fetch_add(1, std::memory_order_relaxed);
        if (index >= job.pieces.size())
            return;
        const Block& piece = job.pieces[index];
        std::memcpy(piece.to, piece.from, piece.bytes);
    }
}

void CopyTeam::Copy(const std::vector<Block>& blocks) {
    std::size_t total = 0;
    for (const Block& block : blocks)
        total += block.bytes;
    std::unique_lock<std::mutex> turn(copying, std::defer_lock);
    if (wanted == 0 || total < kSharedFrom || !turn.try_lock()) {
        for (const Block& block : blocks)
            if (block.bytes > 0)
                std::memcpy(block.to, block.from, block.bytes);
        return;
    }
    Job shared;
    shared.pieces.reserve(total / kPiece + blocks.size());
    for (const Block& block : blocks)
        for (std::size_t at = 0; at < block.bytes; at += kPiece)
            shared.pieces.push_back(
                {block.to + at, block.from + at, std::min(kPiece, block.bytes - at)});
    {
        std::lock_guard lock(mutex);
        if (!started)
            StartHelpers();
        job = &shared;
        ++generation;
    }
    wake.notify_all();
    Work(shared);
    // Every piece is taken: no helper joins any more, and those inside
    // finish the pieces they took.
    std::unique_lock lock(mutex);
    job = nullptr;
    done.wait(lock, [this] { return working == 0; });
}

void CopyTeam::Help() {
    unsigned long seen = 0;
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return stopping || (job && generation != seen); });
        if (stopping)
            return;
        seen = generation;
        Job& current = *job;
        ++working;
        lock.unlock();
        Work(current);
        lock.lock();
        if (--working == 0)
            done.notify_all();
    }
}

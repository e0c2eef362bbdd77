#include "DescriptorBuffer.h"

#include "level/FileOps.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// What a pipe may hold once output is long: 1 MiB, the most an unprivileged
// process may ask for by default.
constexpr int kPipeSize = 1024 * 1024;
// Blocks that may wait for the writer: 512 KiB. The writer is woken once
// half of them wait, and a filler that found no room once half of them are
// written, so that each side does several blocks in a row instead of waking
// the other for every one.
constexpr std::size_t kQueuedBlocks = 8;
constexpr std::size_t kWakeBlocks = kQueuedBlocks / 2;

// The last '\n' of the bytes, or nullptr; memrchr where the C library has it.
const void* LastLineEnd(const char* bytes, std::size_t count) {
#ifdef _WIN32
    for (std::size_t i = count; i > 0; --i)
        if (bytes[i - 1] == '\n')
            return bytes + i - 1;
    return nullptr;
#else
    return ::memrchr(bytes, '\n', count);
#endif
}

} // namespace

DescriptorBuffer::DescriptorBuffer(int descriptor, std::size_t size)
    : fd(descriptor), buffer(size) {
    setp(buffer.data(), buffer.data() + buffer.size());
}

DescriptorBuffer::~DescriptorBuffer() {
    Drain();
    if (writer.joinable()) {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        changed.notify_all();
        writer.join();
    }
}

int DescriptorBuffer::error() const {
    std::lock_guard<std::mutex> guard(lock);
    return failure;
}

bool DescriptorBuffer::WriteOut(const char* bytes, std::size_t count) {
    int error = 0;
    while (count > 0) {
        const long written = FileOps::Default().Write(fd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = written < 0 ? errno : EIO;
            break;
        }
        bytes += written;
        count -= std::size_t(written);
    }
    std::lock_guard<std::mutex> guard(lock);
    if (failure == 0)
        failure = error;
    return failure == 0;
}

void DescriptorBuffer::WaitForWriter(std::unique_lock<std::mutex>& guard) {
    fillerWaits = true;
    changed.notify_all(); // a writer waiting for more blocks writes these
    changed.wait(guard, [this] { return queued.empty() && !writerBusy; });
    fillerWaits = false;
}

void DescriptorBuffer::WriterLoop() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        if (queued.empty()) {
            // Sleeps until a few blocks wait, or a waiting filler wants the
            // ones there are written.
            writerSleeps = true;
            changed.wait(guard, [this] {
                return queued.size() >= kWakeBlocks || (fillerWaits && !queued.empty()) || stopping;
            });
            writerSleeps = false;
        }
        if (queued.empty())
            return;
        Block block = std::move(queued.front());
        queued.pop_front();
        writerBusy = true;
        const bool failed = failure != 0;
        guard.unlock();
        if (!failed)
            WriteOut(block.bytes.data(), block.count);
        guard.lock();
        spare.push_back(std::move(block.bytes));
        writerBusy = false;
        // Only a waiting filler needs waking; most blocks find it busy.
        if (fillerWaits && queued.size() <= kWakeBlocks)
            changed.notify_all();
    }
}

void DescriptorBuffer::HandOn(std::size_t count, std::size_t rest) {
    if (!writer.joinable() && !noThread) {
        // A long output into a pipe: room for a few blocks in the pipe, so
        // that writer and reader do not take turns a block at a time. Only
        // a pipe answers; where the size cannot grow, it stays.
#ifdef F_GETPIPE_SZ
        const int pipeSize = ::fcntl(fd, F_GETPIPE_SZ);
        if (pipeSize > 0 && pipeSize < kPipeSize)
            (void)::fcntl(fd, F_SETPIPE_SZ, kPipeSize);
#endif
        try {
            writer = std::thread([this] { WriterLoop(); });
        } catch (const std::exception&) {
            noThread = true; // no thread for it: write here
        }
    }
    std::vector<char> next;
    if (!noThread) {
        std::unique_lock<std::mutex> guard(lock);
        if (queued.size() >= kQueuedBlocks) {
            fillerWaits = true;
            changed.notify_all();
            changed.wait(guard, [this] { return queued.size() <= kWakeBlocks; });
            fillerWaits = false;
        }
        if (!spare.empty()) {
            next = std::move(spare.back());
            spare.pop_back();
        }
    }
    if (!noThread && next.empty()) {
        try {
            next.resize(buffer.size());
        } catch (const std::bad_alloc&) {
            next.clear(); // no memory for another block: write here
        }
    }
    if (next.empty()) {
        WriteOut(buffer.data(), count);
        std::memmove(buffer.data(), buffer.data() + count, rest);
        return;
    }
    std::memcpy(next.data(), buffer.data() + count, rest);
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        queued.push_back(Block{std::move(buffer), count});
        wake = writerSleeps && queued.size() == kWakeBlocks;
    }
    buffer = std::move(next);
    if (wake)
        changed.notify_all();
}

bool DescriptorBuffer::Drain() {
    {
        std::unique_lock<std::mutex> guard(lock);
        WaitForWriter(guard);
    }
    const std::size_t pending = std::size_t(pptr() - pbase());
    setp(buffer.data(), buffer.data() + buffer.size());
    return WriteOut(buffer.data(), pending);
}

bool DescriptorBuffer::MakeRoom() {
    const std::size_t pending = std::size_t(pptr() - pbase());
    const void* lastEnd = LastLineEnd(buffer.data(), pending);
    // With no line end at all, one line longer than the buffer goes in pieces.
    const std::size_t whole =
        lastEnd == nullptr ? pending
                           : std::size_t(static_cast<const char*>(lastEnd) - buffer.data()) + 1;
    const std::size_t rest = pending - whole;
    HandOn(whole, rest);
    setp(buffer.data(), buffer.data() + buffer.size());
    pbump(int(rest));
    return error() == 0;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (!MakeRoom())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize DescriptorBuffer::xsputn(const char* bytes, std::streamsize count) {
    // Everything goes through the buffer, so that every write ends at a line
    // end whatever the pieces the text comes in.
    std::size_t left = std::size_t(count);
    while (left > 0) {
        if (pptr() == epptr() && !MakeRoom())
            return count - std::streamsize(left);
        const std::size_t room = std::size_t(epptr() - pptr());
        const std::size_t piece = left < room ? left : room;
        traits_type::copy(pptr(), bytes, piece);
        pbump(int(piece));
        bytes += piece;
        left -= piece;
    }
    return count;
}

int DescriptorBuffer::sync() {
    return Drain() ? 0 : -1;
}

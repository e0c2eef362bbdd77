#include "DescriptorBuffer.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>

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
        const ssize_t written = ::write(fd, bytes, count);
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
    changed.wait(guard, [this] { return !writerBusy; });
}

void DescriptorBuffer::WriterLoop() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        changed.wait(guard, [this] { return writerBusy || stopping; });
        if (!writerBusy)
            return;
        const bool failed = failure != 0;
        guard.unlock();
        if (!failed)
            WriteOut(writing.data(), writingCount);
        guard.lock();
        writerBusy = false;
        changed.notify_all();
    }
}

bool DescriptorBuffer::HandOn(std::size_t count) {
    if (!writer.joinable() && !noThread) {
        try {
            writing.resize(buffer.size());
            writer = std::thread([this] { WriterLoop(); });
        } catch (const std::exception&) {
            noThread = true; // no thread or no memory for it: write here
        }
    }
    if (noThread) {
        WriteOut(buffer.data(), count);
        return false;
    }
    std::unique_lock<std::mutex> guard(lock);
    WaitForWriter(guard);
    // The filled buffer becomes the writer's block; what follows its count
    // is copied back by the caller.
    buffer.swap(writing);
    writingCount = count;
    writerBusy = true;
    guard.unlock();
    changed.notify_all();
    return true;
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
    const void* lastEnd = ::memrchr(buffer.data(), '\n', pending);
    // With no line end at all, one line longer than the buffer goes in pieces.
    const std::size_t whole =
        lastEnd == nullptr ? pending
                           : std::size_t(static_cast<const char*>(lastEnd) - buffer.data()) + 1;
    const std::size_t rest = pending - whole;
    if (HandOn(whole))
        std::memcpy(buffer.data(), writing.data() + whole, rest); // swapped
    else
        std::memmove(buffer.data(), buffer.data() + whole, rest);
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

#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <streambuf>
#include <thread>
#include <vector>

// A stream buffer that writes to a file descriptor in blocks of whole lines,
// each at most the buffer's size (64 KiB), and keeps the error of a failed
// write, so that "No space left on device" can be told to the user instead
// of a bare failure. Whole lines per write keep the lines of processes that
// share the descriptor (make -j) from mixing; only a line longer than the
// buffer goes out in pieces.
//
// Once more than a block has been written, full blocks are handed to a
// thread of the buffer's own, up to 8 of them waiting, so that making the
// next lines and writing the last ones overlap; the thread takes them a few
// at a time. A flush waits for them and writes the rest.
class DescriptorBuffer : public std::streambuf {
public:
    static constexpr std::size_t kBlockSize = 64 * 1024;

    explicit DescriptorBuffer(int fd, std::size_t size = kBlockSize);
    ~DescriptorBuffer() override;
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

    // errno of the first failed write, 0 while none failed. Complete after
    // a flush.
    int error() const;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

private:
    bool WriteOut(const char* bytes, std::size_t count);
    // Hands the buffered whole lines on and keeps the unfinished one; when
    // the buffer holds no line end at all, hands it on whole.
    bool MakeRoom();
    // Writes everything buffered, after the writer's block.
    bool Drain();
    // Gives the first count bytes to the writer thread, or writes them here
    // where it has none; the rest bytes after them are then at the front of
    // the buffer.
    void HandOn(std::size_t count, std::size_t rest);
    void WaitForWriter(std::unique_lock<std::mutex>& guard);
    void WriterLoop();

    int fd;
    struct Block {
        std::vector<char> bytes;
        std::size_t count;
    };
    std::vector<char> buffer;              // being filled
    std::deque<Block> queued;              // for the writer, oldest first
    std::vector<std::vector<char>> spare;  // written blocks to fill again
    bool writerBusy = false;
    bool writerSleeps = false; // the writer waits for blocks
    bool fillerWaits = false;  // the filling thread waits for the writer
    bool stopping = false;
    bool noThread = false; // the thread could not start: writes in place
    std::thread writer;
    mutable std::mutex lock;
    std::condition_variable changed;
    int failure = 0;
};

#pragma once

#include <streambuf>
#include <vector>

// A stream buffer that writes to a file descriptor and keeps the error of a
// failed write, so that "No space left on device" can be told to the user
// instead of a bare failure.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd, std::size_t size = 64 * 1024);
    ~DescriptorBuffer() override;
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

    // errno of the first failed write, 0 while none failed.
    int error() const { return failure; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

private:
    bool WriteOut(const char* bytes, std::size_t count);
    bool Drain();

    int fd;
    std::vector<char> buffer;
    int failure = 0;
};

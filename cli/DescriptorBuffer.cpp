#include "DescriptorBuffer.h"

#include "level/FileOps.h"

#include <cerrno>

DescriptorBuffer::DescriptorBuffer(int descriptor, std::size_t size)
    : fd(descriptor), buffer(size) {
    setp(buffer.data(), buffer.data() + buffer.size());
}

DescriptorBuffer::~DescriptorBuffer() {
    Drain();
}

bool DescriptorBuffer::WriteOut(const char* bytes, std::size_t count) {
    while (count > 0 && failure == 0) {
        const long written = FileOps::Default().Write(fd, bytes, count);
        if (written <= 0) {
            failure = written < 0 ? errno : EIO;
            break;
        }
        bytes += written;
        count -= std::size_t(written);
    }
    return failure == 0;
}

bool DescriptorBuffer::Drain() {
    const std::size_t pending = std::size_t(pptr() - pbase());
    setp(buffer.data(), buffer.data() + buffer.size());
    return WriteOut(buffer.data(), pending);
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (!Drain())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize DescriptorBuffer::xsputn(const char* bytes, std::streamsize count) {
    const std::size_t size = std::size_t(count);
    if (size <= std::size_t(epptr() - pptr())) {
        traits_type::copy(pptr(), bytes, size);
        pbump(int(count));
        return count;
    }
    // Larger than the room left: write what is buffered, then the bytes
    // themselves, without copying them through the buffer.
    if (!Drain() || !WriteOut(bytes, size))
        return 0;
    return count;
}

int DescriptorBuffer::sync() {
    return Drain() ? 0 : -1;
}

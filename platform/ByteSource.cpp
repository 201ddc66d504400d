#include "platform/ByteSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

ByteSource ByteSource::OfDescriptor(int fd)
{
    ByteSource source;
    source.fd_ = fd;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        source.error_ = errno;
    } else if (!S_ISREG(status.st_mode)) {
        source.error_ = EINVAL;
    } else {
        source.size_ = status.st_size;
    }
    return source;
}

ByteSource ByteSource::OfMemory(std::span<const std::byte> bytes)
{
    ByteSource source;
    source.memory_ = bytes.data();
    source.size_ = static_cast<std::int64_t>(bytes.size());
    return source;
}

ByteSource::ByteSource(ByteSource&& other) noexcept
    : fd_(other.fd_), memory_(other.memory_), size_(other.size_), mapped_(other.mapped_), error_(other.error_)
{
    other.mapped_ = nullptr;
}

ByteSource::~ByteSource()
{
    if (mapped_ != nullptr) {
        ::munmap(mapped_, static_cast<std::size_t>(size_));
    }
}

std::int64_t ByteSource::ReadAt(std::int64_t offset, std::byte* into, std::size_t length)
{
    if (error_ != 0) {
        return -1;
    }
    if (offset < 0 || offset >= size_ || length == 0) {
        return 0;
    }
    const auto wanted =
        static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(length), size_ - offset));
    if (memory_ != nullptr) {
        std::memcpy(into, memory_ + offset, wanted);
        return static_cast<std::int64_t>(wanted);
    }
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t count =
            ::pread(fd_, into + done, wanted - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            error_ = errno;
            return -1;
        }
        if (count == 0) {  // the file has become shorter
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    return static_cast<std::int64_t>(done);
}

const std::byte* ByteSource::Map()
{
    if (memory_ != nullptr) {
        return memory_;
    }
    if (mapped_ != nullptr) {
        return static_cast<const std::byte*>(mapped_);
    }
    if (error_ != 0 || size_ <= 0) {
        return nullptr;
    }
    void* mapped = ::mmap(nullptr, static_cast<std::size_t>(size_), PROT_READ, MAP_PRIVATE, fd_, 0);
    if (mapped == MAP_FAILED) {
        error_ = errno;
        return nullptr;
    }
    mapped_ = mapped;
    return static_cast<const std::byte*>(mapped_);
}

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
    : fd_(other.fd_), head_(std::move(other.head_)), headLength_(other.headLength_), memory_(other.memory_),
      size_(other.size_), mapped_(other.mapped_), error_(other.error_)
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
    if (!head_ && offset < static_cast<std::int64_t>(kHeadSize)) {
        // No more than the file has: asking past its end costs a call more.
        const auto headSize = static_cast<std::size_t>(std::min<std::int64_t>(kHeadSize, size_));
        head_ = std::make_unique_for_overwrite<std::byte[]>(headSize);
        const std::int64_t got = ReadFile(0, head_.get(), headSize);
        if (got < 0) {
            return -1;
        }
        headLength_ = static_cast<std::size_t>(got);
    }
    if (offset < static_cast<std::int64_t>(headLength_)) {
        const std::size_t fromHead = std::min(wanted, headLength_ - static_cast<std::size_t>(offset));
        std::memcpy(into, head_.get() + offset, fromHead);
        if (fromHead == wanted || headLength_ < kHeadSize) {  // all there is
            return static_cast<std::int64_t>(fromHead);
        }
        const std::int64_t rest =
            ReadFile(offset + static_cast<std::int64_t>(fromHead), into + fromHead, wanted - fromHead);
        return rest < 0 ? -1 : static_cast<std::int64_t>(fromHead) + rest;
    }
    return ReadFile(offset, into, wanted);
}

std::int64_t ByteSource::ReadFile(std::int64_t offset, std::byte* into, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        const ssize_t count =
            ::pread(fd_, into + done, length - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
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

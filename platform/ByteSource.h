#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// The bytes of an open regular file (read with pread, never moving the
// descriptor's offset, so threads may share a descriptor) or of memory. The
// size is taken once, when the source is made. The file's first bytes are
// read once and kept: telling the format and reading most headers then
// cost one read from the file system. Not for use by two threads at once.
class ByteSource {
public:
    // The file behind an open descriptor, which stays the caller's.
    static ByteSource OfDescriptor(int fd);
    static ByteSource OfMemory(std::span<const std::byte> bytes);

    ByteSource(ByteSource&& other) noexcept;
    ByteSource& operator=(ByteSource&&) = delete;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;
    ~ByteSource();

    // 0 for a source whose size could not be had (see Failed).
    std::int64_t Size() const { return size_; }
    // Up to `length` bytes from `offset` into `into`: the count read, fewer
    // only at the end; -1 when the system failed (see Failed).
    std::int64_t ReadAt(std::int64_t offset, std::byte* into, std::size_t length);
    // All of it in memory: a file is mapped read-only, so only the pages
    // touched are read. Null when empty or it cannot be mapped.
    const std::byte* Map();
    // The first error number the system gave, 0 while there was none.
    int Failed() const { return error_; }

private:
    ByteSource() = default;

    static constexpr std::size_t kHeadSize = 16 * 1024;

    std::int64_t ReadFile(std::int64_t offset, std::byte* into, std::size_t length);

    int fd_ = -1;
    std::unique_ptr<std::byte[]> head_;
    std::size_t headLength_ = 0;
    const std::byte* memory_ = nullptr;
    std::int64_t size_ = 0;
    void* mapped_ = nullptr;
    int error_ = 0;
};

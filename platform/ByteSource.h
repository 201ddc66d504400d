#pragma once

#include "platform/GuardedMap.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

// What reading one file may cost at most. A header a camera writes is read
// in a few hundred kilobytes and, on the slowest share, a second or two: a
// file that asks for more is refused, not read on.
struct ReadLimits {
    // Bytes handed to the readers, counted each time they are handed out:
    // a parser that reads the same bytes again pays for them again.
    std::int64_t mostBytes = std::int64_t{64} * 1024 * 1024;
    // From the source's making to its last read.
    std::chrono::milliseconds mostTime{10'000};
    // Asked before each read from the file: true to give up at once.
    bool (*stopped)(void* context) = nullptr;
    void* context = nullptr;
};

// Why a source stopped serving reads.
enum class SourceFault {
    None,
    System,   // the system failed a call (Failed() has its error number)
    Changed,  // the file became shorter than it was when the source was made
    TooMuch,  // past ReadLimits::mostBytes
    TooLong,  // past ReadLimits::mostTime
    Stopped,  // ReadLimits::stopped said so
};

// The bytes of an open regular file (read with pread, never moving the
// descriptor's offset, so threads may share a descriptor) or of memory. The
// size is taken once, when the source is made. The file's first bytes are
// read once and kept: telling the format and reading most headers then
// cost one read from the file system. Every read counts against the
// source's limits; once one is passed, or the file is found shorter, every
// later read fails. Not for use by two threads at once.
class ByteSource {
public:
    // The file behind an open descriptor, which stays the caller's.
    static ByteSource OfDescriptor(int fd, const ReadLimits& limits = {});
    static ByteSource OfMemory(std::span<const std::byte> bytes, const ReadLimits& limits = {});

    ByteSource(ByteSource&& other) noexcept = default;
    ByteSource& operator=(ByteSource&&) = delete;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;
    ~ByteSource() = default;

    // 0 for a source whose size could not be had (see Failed).
    std::int64_t Size() const { return size_; }
    // Up to `length` bytes from `offset` into `into`: the count read, fewer
    // only at the end; -1 when the system failed or a limit was passed (see
    // Fault). The bytes count against the limit.
    std::int64_t ReadAt(std::int64_t offset, std::byte* into, std::size_t length);
    // The same for a reader's own cache, which counts the bytes when it
    // hands them out (Charge): only the limits of time and stopping apply.
    std::int64_t Fetch(std::int64_t offset, std::byte* into, std::size_t length);
    // Counts bytes a reader hands out from its own cache; false once past
    // the limit.
    bool Charge(std::size_t bytes);
    // All of it in memory: a file is mapped read-only (GuardedMap), so only
    // the pages touched are read and a file cut short meanwhile reads as
    // zeros past its new end, and Fault() then says Changed. Null when empty
    // or it cannot be mapped.
    const std::byte* Map();
    // The first error number the system gave, or one standing for the fault
    // (ESTALE, EFBIG, ETIMEDOUT, ECANCELED); 0 while there was none.
    int Failed() const;
    SourceFault Fault() const;
    // Bytes handed to the readers so far.
    std::int64_t BytesServed() const { return served_; }

private:
    ByteSource() = default;

    static constexpr std::size_t kHeadSize = 16 * 1024;

    std::int64_t Read(std::int64_t offset, std::byte* into, std::size_t length);
    std::int64_t ReadFile(std::int64_t offset, std::byte* into, std::size_t length);
    bool MayRead();
    void Fail(SourceFault fault, int error);

    int fd_ = -1;
    std::unique_ptr<std::byte[]> head_;
    std::size_t headLength_ = 0;
    const std::byte* memory_ = nullptr;
    std::int64_t size_ = 0;
    std::optional<GuardedMap> map_;
    ReadLimits limits_;
    std::chrono::steady_clock::time_point deadline_;
    std::int64_t served_ = 0;
    SourceFault fault_ = SourceFault::None;
    int error_ = 0;
};

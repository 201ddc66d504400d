#pragma once

#include <cstddef>
#include <optional>

// A read-only map of a file that another program may cut short while it is
// read. A plain map would kill the process with SIGBUS at the first page
// past the file's new end; here that page, and the rest of the map after
// it, read as zeros instead, and Cut() says so: the reader's result is then
// not to be trusted. Only the pages touched are read, as with any map.
//
// A process-wide SIGBUS handler is installed on first use: faults in a
// guarded map are answered there, any other goes to the handler that was
// there before (or ends the process as it would have). At most kMostMaps
// maps are guarded at once; Of() fails past that.
class GuardedMap {
public:
    static constexpr int kMostMaps = 128;

    // The first `length` bytes of the file behind `fd`; nothing, with the
    // error number in `error`, where it cannot be mapped.
    static std::optional<GuardedMap> Of(int fd, std::size_t length, int& error);

    GuardedMap(GuardedMap&& other) noexcept;
    GuardedMap& operator=(GuardedMap&&) = delete;
    GuardedMap(const GuardedMap&) = delete;
    GuardedMap& operator=(const GuardedMap&) = delete;
    ~GuardedMap();

    const std::byte* Data() const { return data_; }
    // A page past the file's end (or one the file system could not read)
    // was touched, and read as zeros.
    bool Cut() const;

private:
    GuardedMap(const std::byte* data, std::size_t length, int slot) : data_(data), length_(length), slot_(slot) {}

    const std::byte* data_ = nullptr;
    std::size_t length_ = 0;
    int slot_ = -1;
};

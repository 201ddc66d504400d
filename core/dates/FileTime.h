#pragma once

#include <cstdint>

// A file's last-write time as the system keeps it: seconds since the epoch
// and nanoseconds. Taking a change back needs the time exactly, not the
// even-second packed form.
struct FileTime {
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;

    friend bool operator==(const FileTime&, const FileTime&) = default;
    // In time order: the nanoseconds always lie within their second.
    friend bool operator<(const FileTime& a, const FileTime& b)
    {
        return a.seconds < b.seconds || (a.seconds == b.seconds && a.nanoseconds < b.nanoseconds);
    }
};

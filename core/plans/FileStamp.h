#pragma once

#include "core/dates/FileTime.h"

#include <cstdint>

// Which file a name reached: two names of one file (a link and its target,
// two hard links) give the same identity.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What tells a file from another put under its name since: which file it
// is, its size and its last status change (which a write, a rename over it
// or a copy of its times moves). What a stamp leaves unknown (an identity or
// a change time of zero, a size below zero) is not compared.
struct FileStamp {
    FileIdentity identity;
    std::int64_t size = -1;
    FileTime changed;

    // Whether a file now stamped now is the one stamped so.
    bool SameFileAs(const FileStamp& now) const
    {
        return (identity == FileIdentity{} || identity == now.identity) && (size < 0 || size == now.size) &&
               (changed == FileTime{} || changed == now.changed);
    }
};

#pragma once

#include <cstdint>

// Handles are the platform's own: the core only passes them back. Kept in
// the lowest room that passes one: media dates are read from an open file.
using FileHandle = std::int64_t;
using DirectoryHandle = int;
inline constexpr FileHandle kInvalidFileHandle = -1;
inline constexpr DirectoryHandle kInvalidDirectoryHandle = -1;

#pragma once

#include "platform/ByteSource.h"

#include <cstdint>
#include <optional>

// Seconds from 1904-01-01 00:00:00 UTC, the QuickTime epoch, to 1970-01-01.
inline constexpr std::uint64_t kQuickTimeEpochTo1970 = 2'082'844'800;

// The creation time in a QuickTime or MP4 file's movie header (moov/mvhd),
// as the file has it: seconds since the QuickTime epoch, 32 or 64 bits by
// the header's version. libavformat reads a value below
// kQuickTimeEpochTo1970 as seconds since 1970, which makes a writer's "1950"
// or "1904-01-01 00:00:01" look like 2016 or 1970: this is the raw value, to
// tell those apart. Only box headers are read, no further than the movie
// header; nothing where the boxes do not lead to one.
std::optional<std::uint64_t> ReadMovieCreationTime(ByteSource& source);

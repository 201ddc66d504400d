#pragma once

#include "core/dates/FileTime.h"

#include <cstdint>
#include <map>
#include <optional>

// File systems keep last-write times in steps of their own: 1 ns (ext4,
// XFS), 100 ns (NTFS), 10 ms (exFAT's fraction), 1 s (sshfs, ext4 with small
// inodes, most FUSE drivers), 2 s (FAT). A set is kept when the volume reads
// back the asked time rounded to its step, down, to nearest or up, as each
// driver does.

// The time on a step at or before time; steps below a second divide it.
FileTime RoundedDown(const FileTime& time, std::int64_t stepNs);

// The finest step in which kept is wanted rounded down or up; nothing when
// no volume's rounding explains it (the set was ignored, clamped, or moved).
std::optional<std::int64_t> StepKeeping(const FileTime& wanted, const FileTime& kept);

// What a run has learned of each volume's step, by device, from what the
// volume does: its step is at least the coarsest a read-back needed, and at
// most the finest grid of a time it showed (a volume that shows 12:00:00.5
// keeps fractions). A read-back outside those bounds is not the volume's
// rounding: a volume that keeps nanoseconds and ignored a set to a time
// within a second of the old one, say.
class LearnedSteps {
public:
    // A time the device holds.
    void Saw(std::uint64_t device, const FileTime& time);
    // Whether kept is wanted as the device keeps times; learns its step.
    bool Kept(std::uint64_t device, const FileTime& wanted, const FileTime& kept);

private:
    struct Bounds {
        std::int64_t least = 1;
        std::int64_t most = 0;  // none seen yet
    };
    std::map<std::uint64_t, Bounds> steps_;
};

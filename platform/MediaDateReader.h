#pragma once

#include "core/MediaDate.h"

#include <cstddef>
#include <span>

// The time a photo or a video was taken, read from the file itself.
//
// Photos (JPEG, HEIC/HEIF, AVIF, TIFF, PNG, WebP, CR2, CR3, NEF, ARW, DNG,
// ORF, RW2, RAF) are read with exiv2, videos of the QuickTime family (MP4,
// MOV, M4V, 3GP) with libavformat; which one is told by the first bytes, not
// the name. Only the bytes a header needs are read, never a whole video.
//
// Threads: call InitializeMediaDateReaders once on the main thread before
// any other thread reads (exiv2's XMP parser must be set up first); after
// that, any number of threads may read at once, each its own file. The
// readers call it themselves too, which is enough for one thread.

void InitializeMediaDateReaders();

// The capture time of an open regular file (the descriptor stays the
// caller's, and its offset is not moved), or why there is none: NotMedia
// for any file that is no photo or video by its first bytes, whatever its
// size; NoDate for one that records none (or EXIF's "unknown" zeros and
// blanks); a photo or video that lies (a header cut short or pointing past
// its end, 2024:02:30, an offset of +99:00) gives no time and a reason
// (Unreadable, BadDate), never a guess. Never throws.
MediaDate ReadMediaDate(int fd);

// The same for a file's bytes in memory.
MediaDate ReadMediaDate(std::span<const std::byte> bytes);

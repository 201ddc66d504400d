#pragma once

#include "core/media/MediaDate.h"
#include "platform/ByteSource.h"

#include <cstddef>
#include <span>

// The time a photo or a video was taken, read from the file itself.
//
// Photos (JPEG, HEIC/HEIF, AVIF, TIFF, PNG, WebP, CR2, CR3, NEF, ARW, DNG,
// ORF, RW2, RAF) are read with exiv2, videos of the QuickTime family (MP4,
// MOV, M4V, 3GP) with libavformat; which one is told by the first bytes, not
// the name. Only the bytes a header needs are read, never a whole video,
// and never more than the limits allow (ReadLimits): a file that asks for
// more gets a reason at once (TooLarge, TooSlow), one cut short while it is
// read gets Changed, and a stop asked for ends the reading at its next read.
//
// These are the program's media module (MediaModule loads it); the program
// itself links none of exiv2, libheif or libavformat.
//
// Threads: any number of threads may read at once, each its own file; the
// libraries' shared parts are set up once, by whichever read comes first.

void InitializeMediaDateReaders();

// The capture time of an open regular file (the descriptor stays the
// caller's, and its offset is not moved), or why there is none: NotMedia
// for any file that is no photo or video by its first bytes, whatever its
// size; NoDate for one that records none (or EXIF's "unknown" zeros and
// blanks); a photo or video that lies (a header cut short or pointing past
// its end, 2024:02:30, an offset of +99:00) gives no time and a reason
// (Unreadable, BadDate), never a guess. Never throws.
MediaDate ReadMediaDate(int fd, const ReadLimits& limits = {});

// The same for a file's bytes in memory.
MediaDate ReadMediaDate(std::span<const std::byte> bytes, const ReadLimits& limits = {});

// The same through a source of the caller's (whose limits apply), which
// tells afterwards what the reading cost.
MediaDate ReadMediaDate(ByteSource& source);

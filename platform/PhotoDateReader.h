#pragma once

#include "core/media/MediaDate.h"
#include "platform/BoxOutline.h"
#include "platform/ByteSource.h"

#include <span>

// Photos through exiv2 (JPEG, HEIC/HEIF, AVIF, TIFF, PNG, WebP and raw
// formats). Call InitializePhotoDateReader once before any thread reads.

// Sets exiv2 up for several threads (its XMP parser, BMFF formats, no log
// output). Safe to call more than once and from several threads.
void InitializePhotoDateReader();

// The capture time: EXIF DateTimeOriginal with SubSecTimeOriginal and
// OffsetTimeOriginal; then DateTimeDigitized (CreateDate) with its own
// sub-seconds and offset; then XMP's exif:DateTimeOriginal,
// photoshop:DateCreated and xmp:CreateDate. A field that says "unknown" is
// passed over; one that is no real time ends the search with BadDate. The
// source is a photo by its first bytes: one exiv2 does not take, or finds
// broken where it finds no date, is Unreadable. The boxes in `passedOver`
// (OutlineBoxes) are never read. Never throws.
MediaDate ReadPhotoDate(ByteSource& source, std::span<const BoxRange> passedOver = {});

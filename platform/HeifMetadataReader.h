#pragma once

#include "core/media/MediaDate.h"
#include "platform/ByteSource.h"

// HEIF and AVIF metadata through libheif: the EXIF and XMP items of the
// primary image, decoded with exiv2 and read as DateFromMetadata does.

// Sets libheif up; called once by InitializePhotoDateReader.
void InitializeHeifMetadataReader();

// NotMedia for a file libheif does not take, Unreadable for one it cannot
// read. Safe on several threads at once, each with its own source. Never
// throws.
MediaDate ReadHeifDate(ByteSource& source);

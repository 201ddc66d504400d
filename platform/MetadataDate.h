#pragma once

#include "core/media/MediaDate.h"

#include <exiv2/exif.hpp>
#include <exiv2/xmp_exiv2.hpp>

// The capture time among a photo's EXIF and XMP fields, as exiv2 decoded
// them: EXIF DateTimeOriginal with SubSecTimeOriginal and
// OffsetTimeOriginal; then DateTimeDigitized (CreateDate) with its own
// sub-seconds and offset; then XMP's exif:DateTimeOriginal,
// photoshop:DateCreated and xmp:CreateDate. An XMP date alone
// ("2020-05-06") gives a date without a time of day. A field that says
// "unknown" is passed over; one that is no real time ends the search with
// BadDate; none gives NoDate.
MediaDate DateFromMetadata(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp);

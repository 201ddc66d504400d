#include "platform/MetadataDate.h"

#include "core/MetadataTimeText.h"

#include <array>
#include <string>

namespace {

std::string ExifText(const Exiv2::ExifData& exif, const char* key)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    return found == exif.end() ? std::string() : found->toString();
}

std::string XmpText(const Exiv2::XmpData& xmp, const char* key)
{
    const auto found = xmp.findKey(Exiv2::XmpKey(key));
    return found == xmp.end() ? std::string() : found->toString();
}

struct ExifSource {
    const char* dateTime;
    const char* subSeconds;
    const char* offset;
};

// The capture time first, then the digitising time; the offset of the last
// edit (OffsetTime) belongs to neither.
constexpr std::array<ExifSource, 3> kExifSources{{
    {"Exif.Photo.DateTimeOriginal", "Exif.Photo.SubSecTimeOriginal", "Exif.Photo.OffsetTimeOriginal"},
    // TIFF/EP raw files may keep it in the first IFD.
    {"Exif.Image.DateTimeOriginal", "Exif.Photo.SubSecTimeOriginal", "Exif.Photo.OffsetTimeOriginal"},
    {"Exif.Photo.DateTimeDigitized", "Exif.Photo.SubSecTimeDigitized", "Exif.Photo.OffsetTimeDigitized"},
}};

constexpr std::array<const char*, 3> kXmpSources{
    "Xmp.exif.DateTimeOriginal",
    "Xmp.xmp.CreateDate",
    "Xmp.photoshop.DateCreated",
};

MediaDate FromText(const TimeText& text)
{
    if (text.reading == TextReading::Found) {
        return MediaDate{text.time, MediaDateProblem::None};
    }
    return MediaDate{std::nullopt,
                     text.reading == TextReading::Bad ? MediaDateProblem::BadDate : MediaDateProblem::NoDate};
}

}  // namespace

MediaDate DateFromMetadata(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp)
{
    for (const ExifSource& source : kExifSources) {
        const TimeText text = ReadExifTime(ExifText(exif, source.dateTime), ExifText(exif, source.subSeconds),
                                           ExifText(exif, source.offset));
        if (text.reading != TextReading::Absent) {
            return FromText(text);
        }
    }
    for (const char* key : kXmpSources) {
        const TimeText text = ReadIsoTime(XmpText(xmp, key));
        if (text.reading != TextReading::Absent) {
            return FromText(text);
        }
    }
    return MediaDate{std::nullopt, MediaDateProblem::NoDate};
}

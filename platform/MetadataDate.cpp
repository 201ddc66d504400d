#include "platform/MetadataDate.h"

#include "core/media/MetadataTimeText.h"

#include <array>
#include <string>
#include <vector>

namespace {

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

// XMP's own copy of EXIF's capture time, then the capture time as Adobe's
// tools and IPTC keep it, and only then the time the file was made, which a
// scan or an export may have set long after.
constexpr std::array<const char*, 3> kXmpSources{
    "Xmp.exif.DateTimeOriginal",
    "Xmp.photoshop.DateCreated",
    "Xmp.xmp.CreateDate",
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
    // The fields wanted, as exiv2's numbers (made once, on first use), and
    // their texts in one pass: looking each up by name would build every
    // field's name for every lookup.
    static const std::vector<Exiv2::ExifKey> keys = [] {
        std::vector<Exiv2::ExifKey> made;
        for (const ExifSource& source : kExifSources) {
            for (const char* name : {source.dateTime, source.subSeconds, source.offset}) {
                made.emplace_back(name);
            }
        }
        return made;
    }();
    std::vector<std::string> texts(keys.size());
    for (const Exiv2::Exifdatum& datum : exif) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (texts[i].empty() && datum.tag() == keys[i].tag() && datum.ifdId() == keys[i].ifdId()) {
                texts[i] = datum.toString();
            }
        }
    }
    for (std::size_t i = 0; i < kExifSources.size(); ++i) {
        const TimeText text = ReadExifTime(texts[3 * i], texts[3 * i + 1], texts[3 * i + 2]);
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

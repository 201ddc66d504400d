// A date found in any name is a real date and time, and stands in the name
// where its pattern says; the metadata time texts never give an invalid time.
#include "core/media/MetadataTimeText.h"
#include "core/media/NameDate.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    if (const auto found = FindNameDate(name)) {
        FUZZ_CHECK(found->pattern < NameDatePatterns().size());
        FUZZ_CHECK(IsValidRecordedTime(found->time));
        const NameDatePattern& pattern = NameDatePatterns()[found->pattern];
        FUZZ_CHECK(found->time.zone == pattern.zone);
        FUZZ_CHECK(name.size() >= pattern.prefix.size() + pattern.layout.size());
    }
    // The same bytes as metadata texts, split in three for EXIF.
    const std::size_t third = size / 3;
    for (const TimeText& text :
         {ReadIsoTime(name), ReadExifTime(name.substr(0, third), name.substr(third, third), name.substr(2 * third))}) {
        FUZZ_CHECK(text.reading != TextReading::Found || IsValidRecordedTime(text.time));
    }
    return 0;
}

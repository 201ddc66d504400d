#pragma once

#include "platform/ByteSource.h"

#include <cstdint>
#include <vector>

// The payload of one box: where it starts in the file, and its length.
struct BoxRange {
    std::int64_t offset = 0;
    std::int64_t length = 0;

    friend bool operator==(const BoxRange&, const BoxRange&) = default;
};

// What an ISO media photo's boxes (HEIF, AVIF, CR3) are like where exiv2
// 0.27 walks them, told from box headers alone before exiv2 sees the file.
// exiv2 reads each box it enters whole and then each box inside it again: a
// file of boxes nested thousands deep costs it the file's size at every
// level, in time and in memory held at once, and nothing in exiv2 stops
// it. No camera nests those boxes more than a few deep.
struct BoxOutline {
    enum class Shape {
        Usual,     // nothing a camera would not write
        TooDeep,   // nested deeper, or more boxes, than any camera writes
        TooLarge,  // a box exiv2 enters is larger than any camera's header
    };
    Shape shape = Shape::Usual;
    // Payloads of top-level boxes that exiv2 reads whole only to pass over
    // (the media data, free space, a movie box or uuid whose boxes it reads
    // again one by one): no need to read them for it.
    std::vector<BoxRange> passedOver;
};

// A bounded walk: box headers only, each box exiv2 enters read once, at most
// 256 top-level boxes of which none it enters over 4 MiB, 16 levels and
// 65,536 boxes. A header cut short or
// pointing past its parent's end ends the walk there (exiv2 refuses it on
// its own).
BoxOutline OutlineBoxes(ByteSource& source);

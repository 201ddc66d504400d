#include "platform/MediaDateReader.h"

#include "platform/BoxOutline.h"
#include "platform/PhotoDateReader.h"
#include "platform/VideoDateReader.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// Brands of ISO media files that hold still images (HEIF, AVIF, Canon's
// CR3): exiv2 reads those. Other ftyp files are movies.
constexpr std::array<std::string_view, 11> kImageBrands{
    "heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "avif", "avis", "crx ",
};

// Atoms a QuickTime movie may begin with, when it has no ftyp.
constexpr std::array<std::string_view, 6> kMovieAtoms{"moov", "mdat", "wide", "free", "skip", "pnot"};

// The first bytes of the other photo formats read: JPEG's start of image;
// TIFF in either byte order, which CR2, NEF, ARW and DNG are built on;
// Olympus' ORF and Panasonic's RW2, TIFF with marks of their own; PNG;
// Fujifilm's RAF. WebP is told by its RIFF header.
constexpr std::array<std::string_view, 9> kPhotoMarks{
    "\xFF\xD8"sv,          "II*\0"sv,           "MM\0*"sv, "IIRO"sv, "IIRS"sv, "MMOR"sv, "IIU\0"sv,
    "\x89PNG\r\n\x1A\n"sv, "FUJIFILMCCD-RAW "sv};

// The longest of the marks above.
constexpr std::size_t kHeadSize = 16;

enum class Kind { Photo, BoxedPhoto, Movie, Other };

// What a file is by its first bytes, never by its name: a file that is
// neither a photo nor a movie may still have a date in its name, one that is
// but cannot be read has no date to be trusted.
Kind KindOf(std::string_view head)
{
    if (head.size() >= 12 && head.substr(4, 4) == "ftyp") {
        const std::string_view brand = head.substr(8, 4);
        const bool still = std::find(kImageBrands.begin(), kImageBrands.end(), brand) != kImageBrands.end();
        return still ? Kind::BoxedPhoto : Kind::Movie;
    }
    if (head.size() >= 8 && std::find(kMovieAtoms.begin(), kMovieAtoms.end(), head.substr(4, 4)) != kMovieAtoms.end()) {
        return Kind::Movie;
    }
    if (head.size() >= 12 && head.substr(0, 4) == "RIFF" && head.substr(8, 4) == "WEBP") {
        return Kind::Photo;
    }
    const bool marked = std::any_of(kPhotoMarks.begin(), kPhotoMarks.end(),
                                    [head](std::string_view mark) { return head.starts_with(mark); });
    return marked ? Kind::Photo : Kind::Other;
}

MediaDate ReadBoxedPhoto(ByteSource& source)
{
    const BoxOutline outline = OutlineBoxes(source);
    switch (outline.shape) {
    case BoxOutline::Shape::Usual:
        return ReadPhotoDate(source, outline.passedOver);
    case BoxOutline::Shape::TooDeep:
        return MediaDate{std::nullopt, MediaDateProblem::Unreadable};
    case BoxOutline::Shape::TooLarge:
        return MediaDate{std::nullopt, MediaDateProblem::TooLarge};
    }
    return MediaDate{std::nullopt, MediaDateProblem::Unreadable};
}

MediaDate ReadKind(ByteSource& source)
{
    std::array<std::byte, kHeadSize> head{};
    const std::int64_t got = source.ReadAt(0, head.data(), head.size());
    if (got < 0) {
        return MediaDate{std::nullopt, MediaDateProblem::Unreadable};
    }
    switch (KindOf(std::string_view(reinterpret_cast<const char*>(head.data()), static_cast<std::size_t>(got)))) {
    case Kind::Photo:
        return ReadPhotoDate(source);
    case Kind::BoxedPhoto:
        return ReadBoxedPhoto(source);
    case Kind::Movie:
        return ReadVideoDate(source);
    case Kind::Other:
        break;
    }
    return MediaDate{std::nullopt, MediaDateProblem::NotMedia};
}

}  // namespace

MediaDate ReadMediaDate(ByteSource& source)
{
    InitializeMediaDateReaders();
    const MediaDate date =
        source.Failed() != 0 ? MediaDate{std::nullopt, MediaDateProblem::Unreadable} : ReadKind(source);
    // Whatever the readers made of it: a file cut short, or read past a
    // limit, gives no time.
    switch (source.Fault()) {
    case SourceFault::None:
        return date;
    case SourceFault::Changed:
        return MediaDate{std::nullopt, MediaDateProblem::Changed};
    case SourceFault::TooMuch:
        return MediaDate{std::nullopt, MediaDateProblem::TooLarge};
    case SourceFault::TooLong:
        return MediaDate{std::nullopt, MediaDateProblem::TooSlow};
    case SourceFault::System:
    case SourceFault::Stopped:
        break;
    }
    return MediaDate{std::nullopt, MediaDateProblem::Unreadable};
}

void InitializeMediaDateReaders()
{
    InitializePhotoDateReader();
    InitializeVideoDateReader();
}

MediaDate ReadMediaDate(int fd, const ReadLimits& limits)
{
    ByteSource source = ByteSource::OfDescriptor(fd, limits);
    return ReadMediaDate(source);
}

MediaDate ReadMediaDate(std::span<const std::byte> bytes, const ReadLimits& limits)
{
    ByteSource source = ByteSource::OfMemory(bytes, limits);
    return ReadMediaDate(source);
}

#include "platform/MediaDateReader.h"

#include "platform/ByteSource.h"
#include "platform/PhotoDateReader.h"
#include "platform/VideoDateReader.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Brands of ISO media files that hold still images (HEIF, AVIF, Canon's
// CR3): exiv2 reads those. Other ftyp files are movies.
constexpr std::array<std::string_view, 11> kImageBrands{
    "heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "avif", "avis", "crx ",
};

// Atoms a QuickTime movie may begin with, when it has no ftyp.
constexpr std::array<std::string_view, 6> kMovieAtoms{"moov", "mdat", "wide", "free", "skip", "pnot"};

bool IsMovie(std::span<const std::byte> head)
{
    if (head.size() < 12) {
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    const std::string_view type = text.substr(4, 4);
    if (type == "ftyp") {
        const std::string_view brand = text.substr(8, 4);
        return std::find(kImageBrands.begin(), kImageBrands.end(), brand) == kImageBrands.end();
    }
    return std::find(kMovieAtoms.begin(), kMovieAtoms.end(), type) != kMovieAtoms.end();
}

MediaDate Read(ByteSource& source)
{
    if (source.Failed() != 0) {
        return MediaDate{std::nullopt, MediaDateProblem::Unreadable};
    }
    std::array<std::byte, 12> head{};
    const std::int64_t got = source.ReadAt(0, head.data(), head.size());
    if (got < 0) {
        return MediaDate{std::nullopt, MediaDateProblem::Unreadable};
    }
    // An empty file is no photo or video, not a broken one.
    if (got == 0) {
        return MediaDate{std::nullopt, MediaDateProblem::NotMedia};
    }
    if (IsMovie(std::span(head).first(static_cast<std::size_t>(got)))) {
        return ReadVideoDate(source);
    }
    return ReadPhotoDate(source);
}

}  // namespace

void InitializeMediaDateReaders()
{
    InitializePhotoDateReader();
    InitializeVideoDateReader();
}

MediaDate ReadMediaDate(int fd)
{
    ByteSource source = ByteSource::OfDescriptor(fd);
    return Read(source);
}

MediaDate ReadMediaDate(std::span<const std::byte> bytes)
{
    ByteSource source = ByteSource::OfMemory(bytes);
    return Read(source);
}

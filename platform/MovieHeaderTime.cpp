#include "platform/MovieHeaderTime.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// A movie has a few boxes at its top level and in its moov box before the
// header; a file with more than this is not walked further.
constexpr int kMostBoxes = 64;

std::uint64_t BigEndian(const std::byte* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | std::to_integer<std::uint64_t>(bytes[i]);
    }
    return value;
}

struct Box {
    std::string_view type;
    std::int64_t start = 0;
    std::int64_t bodyStart = 0;  // after the size and the type
    std::int64_t end = 0;
};

// The box at `at`, within `end`; nothing where its header is cut short or
// its size is no size.
std::optional<Box> BoxAt(ByteSource& source, std::int64_t at, std::int64_t end, std::array<std::byte, 16>& header)
{
    if (end - at < 8) {
        return std::nullopt;
    }
    const std::int64_t got = source.ReadAt(at, header.data(), header.size());
    if (got < 8) {
        return std::nullopt;
    }
    Box box;
    box.type = std::string_view(reinterpret_cast<const char*>(header.data()) + 4, 4);
    box.start = at;
    std::uint64_t size = BigEndian(header.data(), 4);
    box.bodyStart = at + 8;
    if (size == 1) {  // a 64-bit size follows the type
        if (got < 16) {
            return std::nullopt;
        }
        size = BigEndian(header.data() + 8, 8);
        box.bodyStart = at + 16;
    } else if (size == 0) {  // to the end
        size = static_cast<std::uint64_t>(end - at);
    }
    if (size < static_cast<std::uint64_t>(box.bodyStart - at) || size > static_cast<std::uint64_t>(end - at)) {
        return std::nullopt;
    }
    box.end = at + static_cast<std::int64_t>(size);
    return box;
}

// The first box of that type among those from `at` to `end`.
std::optional<Box> FindBox(ByteSource& source, std::string_view type, std::int64_t at, std::int64_t end)
{
    std::array<std::byte, 16> header{};
    for (int i = 0; i < kMostBoxes && at < end; ++i) {
        const std::optional<Box> box = BoxAt(source, at, end, header);
        if (!box) {
            return std::nullopt;
        }
        if (box->type == type) {
            return box;
        }
        at = box->end;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> ReadMovieCreationTime(ByteSource& source)
{
    const std::optional<Box> movie = FindBox(source, "moov", 0, source.Size());
    if (!movie) {
        return std::nullopt;
    }
    const std::optional<Box> header = FindBox(source, "mvhd", movie->bodyStart, movie->end);
    if (!header) {
        return std::nullopt;
    }
    // A version byte and three bytes of flags, then the creation time: 64
    // bits in version 1, else 32, as libavformat reads it.
    std::array<std::byte, 12> field{};
    const auto length = static_cast<std::size_t>(std::min<std::int64_t>(header->end - header->bodyStart, 12));
    if (length < 8 || source.ReadAt(header->bodyStart, field.data(), length) != static_cast<std::int64_t>(length)) {
        return std::nullopt;
    }
    const int width = field[0] == std::byte{1} ? 8 : 4;
    if (length < static_cast<std::size_t>(4 + width)) {
        return std::nullopt;
    }
    return BigEndian(field.data() + 4, width);
}

#include "platform/MovieHeaderTime.h"

#include <algorithm>
#include <array>
#include <cstring>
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

// Reads through one small window, so that the moov box's header, the movie
// header's and its time (next to each other in most files) cost one read
// where the file system is a share.
class Window {
public:
    explicit Window(ByteSource& source) : source_(source) {}

    // Up to `count` bytes at `at` (no more than the window), as far as the
    // file has them: the count, 0 where the system failed.
    std::size_t Read(std::int64_t at, std::byte* into, std::size_t count)
    {
        count = std::min(count, bytes_.size());
        if (start_ < 0 || at < start_ || at + static_cast<std::int64_t>(count) > start_ + length_) {
            const std::int64_t got = source_.ReadAt(at, bytes_.data(), bytes_.size());
            start_ = at;
            length_ = std::max<std::int64_t>(got, 0);
        }
        const auto have = static_cast<std::size_t>(std::min<std::int64_t>(count, start_ + length_ - at));
        std::memcpy(into, bytes_.data() + (at - start_), have);
        return have;
    }

    std::int64_t Size() const { return source_.Size(); }

private:
    ByteSource& source_;
    std::array<std::byte, 64> bytes_{};
    std::int64_t start_ = -1;
    std::int64_t length_ = 0;
};

struct Box {
    std::array<char, 4> type{};
    std::int64_t bodyStart = 0;  // after the size and the type
    std::int64_t end = 0;
};

// The box at `at`, within `end`; nothing where its header is cut short or
// its size is no size.
std::optional<Box> BoxAt(Window& window, std::int64_t at, std::int64_t end)
{
    std::array<std::byte, 16> header{};
    const std::size_t got = end - at < 8 ? 0 : window.Read(at, header.data(), header.size());
    if (got < 8) {
        return std::nullopt;
    }
    Box box;
    std::memcpy(box.type.data(), header.data() + 4, 4);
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
std::optional<Box> FindBox(Window& window, std::string_view type, std::int64_t at, std::int64_t end)
{
    for (int i = 0; i < kMostBoxes && at < end; ++i) {
        const std::optional<Box> box = BoxAt(window, at, end);
        if (!box) {
            return std::nullopt;
        }
        if (std::string_view(box->type.data(), box->type.size()) == type) {
            return box;
        }
        at = box->end;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> ReadMovieCreationTime(ByteSource& source)
{
    Window window(source);
    const std::optional<Box> movie = FindBox(window, "moov", 0, window.Size());
    if (!movie) {
        return std::nullopt;
    }
    const std::optional<Box> header = FindBox(window, "mvhd", movie->bodyStart, movie->end);
    if (!header) {
        return std::nullopt;
    }
    // A version byte and three bytes of flags, then the creation time: 64
    // bits in version 1, else 32, as libavformat reads it.
    std::array<std::byte, 12> field{};
    const auto length = static_cast<std::size_t>(std::min<std::int64_t>(header->end - header->bodyStart, 12));
    if (length < 8 || window.Read(header->bodyStart, field.data(), length) != length) {
        return std::nullopt;
    }
    const int width = field[0] == std::byte{1} ? 8 : 4;
    if (length < static_cast<std::size_t>(4 + width)) {
        return std::nullopt;
    }
    return BigEndian(field.data() + 4, width);
}

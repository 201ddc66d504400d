#include "platform/BoxOutline.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace {

// The boxes exiv2 0.27 enters, with what comes before their first child: a
// full box's version and flags, an item list's count, a uuid's 16 bytes
// (only Canon's is entered).
struct Container {
    std::string_view type;
    std::size_t skip;
};
constexpr std::array<Container, 6> kContainers{{
    {"moov", 0},
    {"iprp", 0},
    {"ipco", 0},
    {"meta", 4},
    {"iinf", 6},
    {"uuid", 16},
}};
constexpr std::array<std::uint8_t, 16> kCanonUuid{0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                                                  0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};
// Top-level boxes whose payload exiv2 reads whole and then passes over: it
// reads what it needs of them again, box by box (a movie box, a uuid), or
// nothing (the media data, free space). A CR3's preview and media data, a
// HEIF's coded image, are not read for it.
constexpr std::array<std::string_view, 5> kPassedOver{"mdat", "free", "skip", "moov", "uuid"};

constexpr int kDeepest = 16;
constexpr int kMostTopBoxes = 256;
constexpr int kMostBoxes = 65'536;
// A camera's metadata boxes (a CR3's moov with its thumbnail, a HEIF's meta
// for a grid of tiles) come to a few hundred kilobytes.
constexpr std::int64_t kLargestContainer = std::int64_t{4} * 1024 * 1024;

struct Header {
    std::string_view type;
    std::int64_t headerSize = 0;
    std::int64_t boxSize = 0;
};

std::uint64_t BigEndian(std::span<const std::byte> bytes)
{
    std::uint64_t value = 0;
    for (const std::byte b : bytes) {
        value = (value << 8) | static_cast<std::uint8_t>(b);
    }
    return value;
}

// A box's header at the start of `bytes`, which hold at most `room` bytes
// of the box's parent from there; nothing where it does not fit.
std::optional<Header> HeaderOf(std::span<const std::byte> bytes, std::int64_t room)
{
    if (bytes.size() < 8) {
        return std::nullopt;
    }
    Header header;
    header.type = std::string_view(reinterpret_cast<const char*>(bytes.data()) + 4, 4);
    std::uint64_t size = BigEndian(bytes.first(4));
    header.headerSize = 8;
    if (size == 1) {
        if (bytes.size() < 16) {
            return std::nullopt;
        }
        size = BigEndian(bytes.subspan(8, 8));
        header.headerSize = 16;
    }
    if (size < static_cast<std::uint64_t>(header.headerSize) || size > static_cast<std::uint64_t>(room)) {
        return std::nullopt;  // 0 ("to the end") included: exiv2 refuses it
    }
    header.boxSize = static_cast<std::int64_t>(size);
    return header;
}

// The container a box is, by its type and, for a uuid, the 16 bytes after
// its header (`box`: at least the header and those).
const Container* ContainerOf(const Header& header, std::span<const std::byte> box)
{
    if (header.type == "uuid") {
        const auto from = static_cast<std::size_t>(header.headerSize);
        if (box.size() < from + kCanonUuid.size()) {
            return nullptr;
        }
        for (std::size_t i = 0; i < kCanonUuid.size(); ++i) {
            if (static_cast<std::uint8_t>(box[from + i]) != kCanonUuid[i]) {
                return nullptr;
            }
        }
    }
    for (const Container& container : kContainers) {
        if (container.type == header.type) {
            return &container;
        }
    }
    return nullptr;
}

class Walk {
public:
    BoxOutline::Shape shape = BoxOutline::Shape::Usual;

    // The children in a container's payload, at `depth`.
    void Children(std::span<const std::byte> payload, const Container& container, int depth)
    {
        if (depth > kDeepest) {
            shape = BoxOutline::Shape::TooDeep;
            return;
        }
        std::size_t at = container.skip;
        while (shape == BoxOutline::Shape::Usual && at < payload.size()) {
            const std::span<const std::byte> rest = payload.subspan(at);
            const std::optional<Header> header = HeaderOf(rest, static_cast<std::int64_t>(rest.size()));
            if (!header) {
                return;
            }
            if (++boxes_ > kMostBoxes) {
                shape = BoxOutline::Shape::TooDeep;
                return;
            }
            if (const Container* inner = ContainerOf(*header, rest.first(static_cast<std::size_t>(header->boxSize)))) {
                const auto from = static_cast<std::size_t>(header->headerSize);
                Children(rest.subspan(from, static_cast<std::size_t>(header->boxSize) - from), *inner, depth + 1);
            }
            at += static_cast<std::size_t>(header->boxSize);
        }
    }

private:
    int boxes_ = 0;
};

}  // namespace

BoxOutline OutlineBoxes(ByteSource& source)
{
    BoxOutline outline;
    Walk walk;
    std::int64_t at = 0;
    for (int count = 0; at < source.Size(); ++count) {
        if (count >= kMostTopBoxes) {
            outline.shape = BoxOutline::Shape::TooDeep;
            return outline;
        }
        std::array<std::byte, 32> bytes{};  // a header and a uuid's 16 bytes
        const std::int64_t got = source.ReadAt(at, bytes.data(), bytes.size());
        if (got < 0) {
            return outline;
        }
        const std::span<const std::byte> read(bytes.data(), static_cast<std::size_t>(got));
        const std::optional<Header> header = HeaderOf(read, source.Size() - at);
        if (!header) {
            return outline;
        }
        const std::int64_t payload = at + header->headerSize;
        const std::int64_t length = header->boxSize - header->headerSize;
        if (std::find(kPassedOver.begin(), kPassedOver.end(), header->type) != kPassedOver.end()) {
            outline.passedOver.push_back({payload, length});
        }
        if (const Container* container = ContainerOf(*header, read)) {
            if (length > kLargestContainer) {
                outline.shape = BoxOutline::Shape::TooLarge;
                return outline;
            }
            const auto size = static_cast<std::size_t>(length);
            const auto content = std::make_unique_for_overwrite<std::byte[]>(size);
            if (source.ReadAt(payload, content.get(), size) != length) {
                return outline;
            }
            walk.Children(std::span(content.get(), size), *container, 1);
            if (walk.shape != BoxOutline::Shape::Usual) {
                outline.shape = walk.shape;
                return outline;
            }
        }
        at += header->boxSize;
    }
    return outline;
}

/*
 * Lets libheif parse a HEIF file through callbacks onto a ByteSource, then takes the Exif and XMP
 * blocks of the primary image, decodes them with exiv2 and has DateFromMetadata choose the date.
 * The reading position lives in a Cursor local to each call, so concurrent calls share none.
 * Failures of the source surface as library errors or empty blocks, which is why ReadHeifDate asks
 * the source itself before it trusts a result.
 */
#include "platform/HeifMetadataReader.h"

#include "platform/MetadataDate.h"

#include <libheif/heif.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Metadata larger than this is no header a camera writes.
constexpr std::size_t kLargestMetadata = 16 * 1024 * 1024;

// Bridges libheif's reads from a current position to ReadAt, which takes an offset. Every callback
// gets it as userdata.
struct Cursor {
    ByteSource* source = nullptr;
    std::int64_t position = 0;
};

std::int64_t Position(void* userdata)
{
    return static_cast<Cursor*>(userdata)->position;
}

int Read(void* into, std::size_t size, void* userdata)
{
    auto* cursor = static_cast<Cursor*>(userdata);
    const std::int64_t got = cursor->source->ReadAt(cursor->position, static_cast<std::byte*>(into), size);
    // A short read counts as a failure and leaves the position where it was, since libheif expects
    // all the bytes it asked for.
    if (got < 0 || static_cast<std::size_t>(got) != size) {
        return 1;
    }
    cursor->position += got;
    return 0;
}

int Seek(std::int64_t position, void* userdata)
{
    auto* cursor = static_cast<Cursor*>(userdata);
    // The end itself is a valid position: in a file of 1000 bytes, 1000 is accepted and 1001
    // refused.
    if (position < 0 || position > cursor->source->Size()) {
        return 1;
    }
    cursor->position = position;
    return 0;
}

// Answers at once from the source's size, without waiting for more data to arrive.
heif_reader_grow_status WaitForSize(std::int64_t size, void* userdata)
{
    return size <= static_cast<Cursor*>(userdata)->source->Size() ? heif_reader_grow_status_size_reached
                                                                  : heif_reader_grow_status_size_beyond_eof;
}

// The leading 1 is the version of libheif's reader interface, which has these four callbacks.
constexpr heif_reader kReader{1, Position, Read, Seek, WaitForSize};

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(const heif_image_handle* handle) const { heif_image_handle_release(handle); }
};

std::vector<heif_item_id> BlockIds(const heif_image_handle* handle, const char* type)
{
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle, type);
    // A negative count becomes an empty list; cast directly to size_t it would ask for an enormous
    // one.
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count > 0 ? count : 0));
    if (!ids.empty()) {
        heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids.data(), count);
    }
    return ids;
}

// Returns an empty vector for a block that is empty, over the limit or unreadable. The size comes
// from the file, so it is checked before the memory is allocated.
std::vector<std::uint8_t> Block(const heif_image_handle* handle, heif_item_id id)
{
    const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size == 0 || size > kLargestMetadata) {
        return {};
    }
    std::vector<std::uint8_t> data(size);
    if (heif_image_handle_get_metadata(handle, id, data.data()).code != heif_error_Ok) {
        return {};
    }
    return data;
}

}  // namespace

void InitializeHeifMetadataReader()
{
    heif_init(nullptr);
}

MediaDate ReadHeifDate(ByteSource& source)
{
    try {
        Cursor cursor{&source, 0};
        // Declared after cursor, and so freed before it: the context holds a pointer to the
        // cursor.
        std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
        if (!context) {
            return MediaDate{std::nullopt, MediaDateProblem::Unreadable};
        }
        if (heif_context_read_from_reader(context.get(), &kReader, &cursor, nullptr).code != heif_error_Ok) {
            // A parse also fails when the bytes could not be had, which says nothing about the
            // format; NotMedia is kept for a source that delivered.
            return MediaDate{std::nullopt,
                             source.Failed() != 0 ? MediaDateProblem::Unreadable : MediaDateProblem::NotMedia};
        }
        heif_image_handle* primary = nullptr;
        if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok) {
            return MediaDate{std::nullopt, MediaDateProblem::Unreadable};
        }
        const std::unique_ptr<const heif_image_handle, HandleRelease> handle(primary);

        Exiv2::ExifData exif;
        for (const heif_item_id id : BlockIds(handle.get(), "Exif")) {
            const std::vector<std::uint8_t> data = Block(handle.get(), id);
            // Four bytes first: how far on the TIFF header starts.
            if (data.size() < 4) {
                continue;
            }
            // A big-endian offset counted from after these four bytes: 00 00 00 06 gives 4 + 6 =
            // 10, past a six-byte prefix. In 64 bits even FF FF FF FF plus 4 does not wrap to a
            // small number.
            const std::uint64_t skip = 4 + ((std::uint64_t{data[0]} << 24) | (std::uint64_t{data[1]} << 16) |
                                            (std::uint64_t{data[2]} << 8) | data[3]);
            // An offset at or past the end moves on to the next block; the first usable one ends
            // the search. The remaining size fits 32 bits because Block caps it at 16 MiB.
            if (skip < data.size()) {
                Exiv2::ExifParser::decode(exif, data.data() + skip, static_cast<std::uint32_t>(data.size() - skip));
                break;
            }
        }
        Exiv2::XmpData xmp;
        for (const heif_item_id id : BlockIds(handle.get(), "mime")) {
            const char* type = heif_image_handle_get_metadata_content_type(handle.get(), id);
            // Items of type mime can hold any content, so the content type picks out the XMP
            // packet.
            if (type == nullptr || std::string(type) != "application/rdf+xml") {
                continue;
            }
            const std::vector<std::uint8_t> data = Block(handle.get(), id);
            Exiv2::XmpParser::decode(xmp, std::string(data.begin(), data.end()));
            break;
        }
        // Block turns a failed read into an empty block, which would otherwise pass for a photo
        // that records no date.
        if (source.Failed() != 0) {
            return MediaDate{std::nullopt, MediaDateProblem::Unreadable};
        }
        return DateFromMetadata(exif, xmp);
    } catch (...) {  // exiv2's errors, std::bad_alloc from a header that lies
        return MediaDate{std::nullopt, MediaDateProblem::Unreadable};
    }
}

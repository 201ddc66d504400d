#include "platform/VideoDateReader.h"

#include "core/MetadataTimeText.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <cerrno>
#include <climits>
#include <mutex>

namespace {

constexpr int kBufferSize = 32 * 1024;

// Where the demuxer stands in its source.
struct Cursor {
    ByteSource* source = nullptr;
    std::int64_t position = 0;
};

int ReadPacket(void* opaque, std::uint8_t* into, int size)
{
    auto* cursor = static_cast<Cursor*>(opaque);
    const std::int64_t got =
        cursor->source->ReadAt(cursor->position, reinterpret_cast<std::byte*>(into), static_cast<std::size_t>(size));
    if (got < 0) {
        return AVERROR(EIO);
    }
    if (got == 0) {
        return AVERROR_EOF;
    }
    cursor->position += got;
    return static_cast<int>(got);
}

std::int64_t Seek(void* opaque, std::int64_t offset, int whence)
{
    auto* cursor = static_cast<Cursor*>(opaque);
    const std::int64_t size = cursor->source->Size();
    std::int64_t target = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return size;
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = cursor->position + offset;
        break;
    case SEEK_END:
        target = size + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (target < 0) {
        return AVERROR(EINVAL);
    }
    cursor->position = target;
    return target;
}

// The demuxer never opens another file (a reference to other media, say).
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

std::string_view Tag(const AVDictionary* metadata, const char* key)
{
    const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, AV_DICT_MATCH_CASE);
    return entry == nullptr || entry->value == nullptr ? std::string_view() : std::string_view(entry->value);
}

MediaDate FromText(const TimeText& text)
{
    if (text.reading == TextReading::Found) {
        return MediaDate{text.time, MediaDateProblem::None};
    }
    return MediaDate{std::nullopt,
                     text.reading == TextReading::Bad ? MediaDateProblem::BadDate : MediaDateProblem::NoDate};
}

// A header time before 1970 is what a writer leaves when it has no clock.
bool IsBefore1970(std::string_view text)
{
    return text.size() >= 4 && text.substr(0, 4).find_first_not_of("0123456789") == std::string_view::npos &&
           text.substr(0, 4) < "1970";
}

MediaDate ReadDate(const AVDictionary* metadata)
{
    // Apple's own tag keeps the local time with its offset.
    const TimeText apple = ReadIsoTime(Tag(metadata, "com.apple.quicktime.creationdate"));
    if (apple.reading != TextReading::Absent) {
        return FromText(apple);
    }
    // The movie header's, which libavformat gives as UTC ("…Z"); it leaves
    // out a time of zero. One before 1970 is no real time.
    const TimeText header = ReadIsoTime(Tag(metadata, "creation_time"));
    if (header.reading == TextReading::Found && header.time.zone != RecordedZone::Utc) {
        return MediaDate{std::nullopt, MediaDateProblem::BadDate};
    }
    if (header.reading == TextReading::Bad && IsBefore1970(Tag(metadata, "creation_time"))) {
        return MediaDate{std::nullopt, MediaDateProblem::NoDate};
    }
    return FromText(header);
}

// A movie has a track at least, with its format and its samples listed:
// without one its header was cut short, and what was read of it is not taken
// at its word.
bool HasACompleteTrack(const AVFormatContext& format)
{
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream* stream = format.streams[i];
        if (stream->codecpar->codec_id != AV_CODEC_ID_NONE && avformat_index_get_entries_count(stream) > 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

void InitializeVideoDateReader()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

MediaDate ReadVideoDate(ByteSource& source)
{
    InitializeVideoDateReader();
    if (source.Failed() != 0) {
        return MediaDate{std::nullopt, MediaDateProblem::Unreadable};
    }
    Cursor cursor{&source, 0};
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    AVIOContext* io =
        buffer == nullptr ? nullptr : avio_alloc_context(buffer, kBufferSize, 0, &cursor, ReadPacket, nullptr, Seek);
    AVFormatContext* format = io == nullptr ? nullptr : avformat_alloc_context();
    if (format == nullptr) {
        if (io != nullptr) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        } else {
            av_free(buffer);
        }
        return MediaDate{std::nullopt, MediaDateProblem::Unreadable};
    }
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = RefuseOpen;
    AVDictionary* options = nullptr;
    // Chapters are samples in the media data: not needed for a date.
    av_dict_set(&options, "ignore_chapters", "1", 0);
    av_dict_set(&options, "enable_drefs", "0", 0);
    MediaDate result{std::nullopt, MediaDateProblem::Unreadable};
    // On failure it frees the context (but not our IO).
    if (avformat_open_input(&format, nullptr, av_find_input_format("mov"), &options) == 0) {
        const bool whole = source.Failed() == 0 && HasACompleteTrack(*format);
        result = whole ? ReadDate(format->metadata) : MediaDate{std::nullopt, MediaDateProblem::Unreadable};
        avformat_close_input(&format);
    } else if (source.Failed() == 0 && source.Size() == 0) {
        result.problem = MediaDateProblem::NotMedia;
    }
    av_dict_free(&options);
    av_freep(&io->buffer);
    avio_context_free(&io);
    return result;
}

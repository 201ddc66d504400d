#include "platform/VideoDateReader.h"

#include "core/media/MetadataTimeText.h"
#include "platform/MovieHeaderTime.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <cerrno>
#include <chrono>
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

// The last second the program takes: 9999-12-31 23:59:59 UTC.
constexpr std::uint64_t kLastSecond = 253'402'300'799;

// The movie header's creation time, from the file's own field: libavformat
// reads one before 1970 in the QuickTime epoch as seconds since 1970, and so
// turns a writer's 1950 into 2016. Zero, or any time before 1970, is what a
// writer without a clock leaves: none.
MediaDate HeaderDate(ByteSource& source)
{
    const std::optional<std::uint64_t> raw = ReadMovieCreationTime(source);
    if (!raw || *raw < kQuickTimeEpochTo1970) {
        return MediaDate{std::nullopt, MediaDateProblem::NoDate};
    }
    const std::uint64_t seconds = *raw - kQuickTimeEpochTo1970;
    if (seconds > kLastSecond) {
        return MediaDate{std::nullopt, MediaDateProblem::BadDate};
    }
    using namespace std::chrono;
    const sys_seconds instant{std::chrono::seconds(static_cast<std::int64_t>(seconds))};
    const sys_days day = floor<days>(instant);
    const year_month_day date(day);
    const hh_mm_ss<std::chrono::seconds> time(instant - day);
    RecordedTime recorded;
    recorded.civil = {static_cast<int>(date.year()),
                      static_cast<int>(static_cast<unsigned>(date.month())),
                      static_cast<int>(static_cast<unsigned>(date.day())),
                      static_cast<int>(time.hours().count()),
                      static_cast<int>(time.minutes().count()),
                      static_cast<int>(time.seconds().count())};
    recorded.zone = RecordedZone::Utc;
    return MediaDate{recorded, MediaDateProblem::None};
}

MediaDate ReadDate(const AVDictionary* metadata, ByteSource& source)
{
    // Apple's own tag keeps the local time with its offset.
    const TimeText apple = ReadIsoTime(Tag(metadata, "com.apple.quicktime.creationdate"));
    if (apple.reading != TextReading::Absent) {
        return FromText(apple);
    }
    return HeaderDate(source);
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
        result = whole ? ReadDate(format->metadata, source) : MediaDate{std::nullopt, MediaDateProblem::Unreadable};
        avformat_close_input(&format);
    } else if (source.Failed() == 0 && source.Size() == 0) {
        result.problem = MediaDateProblem::NotMedia;
    }
    av_dict_free(&options);
    av_freep(&io->buffer);
    avio_context_free(&io);
    return result;
}

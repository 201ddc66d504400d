#include "platform/PhotoDateReader.h"

#include "platform/HeifMetadataReader.h"
#include "platform/MetadataDate.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace {

// exiv2 reading through a ByteSource: only what the image's parser asks
// for. Small reads (a marker, a segment's length) come from one block read
// ahead, so a JPEG's header usually costs one read from the file system.
//
// Bytes handed out count against the source's limits, from the block too:
// exiv2 reads some headers again and again. Past a limit a read throws,
// since exiv2 passes over a short read in places and would go on.
class SourceIo final : public Exiv2::BasicIo {
public:
    SourceIo(ByteSource& source, std::span<const BoxRange> passedOver) : source_(source), passedOver_(passedOver) {}

    int open() override
    {
        position_ = 0;
        eof_ = false;
        return source_.Failed();
    }
    int close() override { return 0; }
    long write(const Exiv2::byte*, long) override { return 0; }
    long write(Exiv2::BasicIo&) override { return 0; }
    int putb(Exiv2::byte) override { return EOF; }
    void transfer(Exiv2::BasicIo&) override { throw Exiv2::Error(Exiv2::kerFunctionNotSupported, "transfer"); }

    Exiv2::DataBuf read(long count) override
    {
        // A header may claim any length: never more than is left.
        const std::int64_t left = std::max<std::int64_t>(0, source_.Size() - position_);
        Exiv2::DataBuf buffer(static_cast<long>(std::clamp<std::int64_t>(count, 0, left)));
        buffer.size_ = read(buffer.pData_, buffer.size_);
        return buffer;
    }

    long read(Exiv2::byte* into, long count) override
    {
        if (count <= 0) {
            return 0;
        }
        auto* out = reinterpret_cast<std::byte*>(into);
        auto wanted = static_cast<std::size_t>(count);
        if (PassOver(out, wanted)) {
            return count;
        }
        std::size_t done = 0;
        while (done < wanted) {
            if (position_ >= blockStart_ && position_ < blockStart_ + static_cast<std::int64_t>(blockLength_)) {
                const auto at = static_cast<std::size_t>(position_ - blockStart_);
                const std::size_t take = std::min(wanted - done, blockLength_ - at);
                if (!source_.Charge(take)) {
                    Refuse();
                }
                std::memcpy(out + done, block_.get() + at, take);
                done += take;
                position_ += static_cast<std::int64_t>(take);
                continue;
            }
            if (wanted - done >= blockSize_) {  // large: straight into the caller's buffer
                const std::size_t asked = wanted - done;
                const std::int64_t got = source_.ReadAt(position_, out + done, asked);
                if (got < 0) {
                    Refuse();
                }
                done += static_cast<std::size_t>(got);
                position_ += got;
                if (static_cast<std::size_t>(got) < asked) {
                    break;
                }
                continue;
            }
            // The first block is small (most photos' metadata fits in it);
            // a parser that reads on gets larger ones, so a share is asked
            // few times.
            if (blockLength_ != 0 && blockSize_ < kLargestBlock) {
                blockSize_ *= 2;
            }
            if (blockCapacity_ < blockSize_) {
                block_ = std::make_unique_for_overwrite<std::byte[]>(blockSize_);
                blockCapacity_ = blockSize_;
            }
            const std::int64_t got = source_.Fetch(position_, block_.get(), blockSize_);
            if (got < 0) {
                Refuse();
            }
            blockStart_ = position_;
            blockLength_ = static_cast<std::size_t>(got);
            if (got == 0) {
                break;
            }
        }
        if (done < wanted) {
            eof_ = true;
        }
        return static_cast<long>(done);
    }

    int getb() override
    {
        Exiv2::byte value = 0;
        return read(&value, 1) == 1 ? value : EOF;
    }

    int seek(long offset, Position from) override
    {
        std::int64_t base = 0;
        switch (from) {
        case beg:
            base = 0;
            break;
        case cur:
            base = position_;
            break;
        case end:
            base = source_.Size();
            break;
        }
        const std::int64_t target = base + offset;
        if (target < 0 || target > source_.Size()) {
            return 1;
        }
        position_ = target;
        eof_ = false;
        return 0;
    }

    Exiv2::byte* mmap(bool writeable) override
    {
        if (writeable) {
            throw Exiv2::Error(Exiv2::kerFunctionNotSupported, "mmap");
        }
        const std::byte* mapped = source_.Map();
        if (mapped == nullptr) {
            throw Exiv2::Error(Exiv2::kerCallFailed, "mmap", "", "");
        }
        // exiv2 takes the map as writable memory but only reads it here.
        return const_cast<Exiv2::byte*>(reinterpret_cast<const Exiv2::byte*>(mapped));
    }
    int munmap() override { return 0; }

    long tell() const override { return static_cast<long>(position_); }
    size_t size() const override { return static_cast<size_t>(source_.Size()); }
    bool isopen() const override { return true; }
    int error() const override { return source_.Failed(); }
    bool eof() const override { return eof_ || position_ >= source_.Size(); }
    std::string path() const override { return {}; }

private:
    [[noreturn]] static void Refuse() { throw Exiv2::Error(Exiv2::kerInputDataReadFailed); }

    // A box exiv2 reads whole only to pass over it: zeros, not its bytes.
    bool PassOver(std::byte* into, std::size_t wanted)
    {
        for (const BoxRange& range : passedOver_) {
            if (range.offset == position_ && static_cast<std::size_t>(range.length) == wanted) {
                std::memset(into, 0, wanted);
                position_ += range.length;
                return true;
            }
        }
        return false;
    }

    ByteSource& source_;
    const std::span<const BoxRange> passedOver_;
    std::int64_t position_ = 0;
    bool eof_ = false;
    static constexpr std::size_t kFirstBlock = 16 * 1024;
    static constexpr std::size_t kLargestBlock = 256 * 1024;
    std::unique_ptr<std::byte[]> block_;
    std::size_t blockCapacity_ = 0;
    std::size_t blockSize_ = kFirstBlock;
    std::int64_t blockStart_ = 0;
    std::size_t blockLength_ = 0;
};

std::mutex xmpMutex;

// exiv2 reads on past what it finds broken (a directory outside the file, a
// segment cut short) and only says so in its log: the reading of this
// thread's file is not to be trusted then.
thread_local bool exiv2FoundFault = false;

void NoteFault(int, const char*)
{
    exiv2FoundFault = true;
}

void LockXmp(void*, bool lock)
{
    if (lock) {
        xmpMutex.lock();
    } else {
        xmpMutex.unlock();
    }
}

}  // namespace

void InitializePhotoDateReader()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Its warnings and errors are noted, never printed.
        Exiv2::LogMsg::setHandler(NoteFault);
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
        Exiv2::enableBMFF(true);
        Exiv2::XmpParser::initialize(LockXmp, nullptr);
        InitializeHeifMetadataReader();
    });
}

MediaDate ReadPhotoDate(ByteSource& source, std::span<const BoxRange> passedOver)
{
    InitializePhotoDateReader();
    if (source.Failed() != 0) {
        return MediaDate{std::nullopt, MediaDateProblem::Unreadable};
    }
    exiv2FoundFault = false;
    try {
        Exiv2::BasicIo::AutoPtr io(new SourceIo(source, passedOver));
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        if (image.get() == nullptr) {
            return MediaDate{std::nullopt, MediaDateProblem::Unreadable};
        }
        image->readMetadata();
        if (source.Failed() != 0) {
            return MediaDate{std::nullopt, MediaDateProblem::Unreadable};
        }
        const bool faulty = exiv2FoundFault;
        const MediaDate date = DateFromMetadata(image->exifData(), image->xmpData());
        // exiv2 0.27 finds a HEIF item's metadata only where the item's
        // location has no base offset; libheif finds it wherever it is.
        if (date.problem == MediaDateProblem::NoDate && image->imageType() == Exiv2::ImageType::bmff) {
            const MediaDate heif = ReadHeifDate(source);
            if (heif.problem != MediaDateProblem::Unreadable && heif.problem != MediaDateProblem::NotMedia) {
                return heif;
            }
        }
        // A date found stands; "none" from a header read past its faults
        // may only be the part that could not be read.
        if (date.problem == MediaDateProblem::NoDate && faulty) {
            return MediaDate{std::nullopt, MediaDateProblem::Unreadable};
        }
        return date;
    } catch (...) {  // exiv2's errors, std::bad_alloc and the like from a header that lies
    }
    return MediaDate{std::nullopt, MediaDateProblem::Unreadable};
}

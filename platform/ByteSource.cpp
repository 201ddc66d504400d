/*
 * Serves the bytes of an open file or of a memory block under limits of bytes, time and a stop
 * callback, and keeps the first fault that ends the reading. ReadAt goes through Fetch, which asks
 * MayRead and clips the range, then Read, which picks memory, the kept head or pread, and lastly
 * Charge. The size is fixed at the making, so a later shortfall against it means the file changed.
 * Map bypasses that path, and a cut under a map is looked for when Fault or Failed is asked.
 */
#include "platform/ByteSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::chrono::steady_clock::time_point DeadlineOf(const ReadLimits& limits)
{
    return std::chrono::steady_clock::now() + limits.mostTime;
}

}  // namespace

ByteSource ByteSource::OfDescriptor(int fd, const ReadLimits& limits)
{
    ByteSource source;
    source.fd_ = fd;
    source.limits_ = limits;
    source.deadline_ = DeadlineOf(limits);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        source.Fail(SourceFault::System, errno);
    } else if (!S_ISREG(status.st_mode)) {
        // fstat succeeded, so errno says nothing here and a number is supplied. size_ stays 0, and
        // the fault makes each later read return -1.
        source.Fail(SourceFault::System, EINVAL);
    } else {
        source.size_ = status.st_size;
    }
    return source;
}

ByteSource ByteSource::OfMemory(std::span<const std::byte> bytes, const ReadLimits& limits)
{
    ByteSource source;
    // Borrowed, not copied: the bytes must outlive the source. An empty span may give a null
    // pointer; size 0 then keeps Fetch from reaching Read, and Map returns null.
    source.memory_ = bytes.data();
    source.size_ = static_cast<std::int64_t>(bytes.size());
    source.limits_ = limits;
    source.deadline_ = DeadlineOf(limits);
    return source;
}

void ByteSource::Fail(SourceFault fault, int error)
{
    // Later faults may merely follow from the first, so they do not replace it.
    if (fault_ == SourceFault::None) {
        fault_ = fault;
        error_ = error;
    }
}

SourceFault ByteSource::Fault() const
{
    // Worked out anew at each call and not stored, so it speaks for the mapped bytes touched
    // before the call: ask once they have been used.
    if (fault_ == SourceFault::None && map_) {
        // A map reads what the file holds when a page is touched: a file
        // shorter now may have been read partly before and partly after
        // the cut, or as zeros past its new end. A page that faulted in a
        // file as long as ever is one the file system could not give.
        struct stat status {};
        // Tested before Cut(), since touching pages past a new end faults too and would otherwise
        // be told as System.
        if (::fstat(fd_, &status) == 0 && status.st_size < size_) {
            return SourceFault::Changed;
        }
        if (map_->Cut()) {
            return SourceFault::System;
        }
    }
    return fault_;
}

int ByteSource::Failed() const
{
    switch (Fault()) {
    case SourceFault::None:
        return 0;
    case SourceFault::System:
        // A System fault found through the map leaves error_ at 0, hence EIO.
        return error_ != 0 ? error_ : EIO;
    case SourceFault::Changed:
        return ESTALE;
    case SourceFault::TooMuch:
        return EFBIG;
    case SourceFault::TooLong:
        return ETIMEDOUT;
    case SourceFault::Stopped:
        return ECANCELED;
    }
    return EIO;
}

bool ByteSource::MayRead()
{
    if (fault_ != SourceFault::None) {
        return false;
    }
    if (limits_.stopped != nullptr && limits_.stopped(limits_.context)) {
        Fail(SourceFault::Stopped, ECANCELED);
        return false;
    }
    if (std::chrono::steady_clock::now() > deadline_) {
        Fail(SourceFault::TooLong, ETIMEDOUT);
        return false;
    }
    return true;
}

bool ByteSource::Charge(std::size_t bytes)
{
    if (fault_ != SourceFault::None) {
        return false;
    }
    served_ += static_cast<std::int64_t>(bytes);
    // Exactly mostBytes may still be served; the byte after it fails.
    if (served_ > limits_.mostBytes) {
        Fail(SourceFault::TooMuch, EFBIG);
        return false;
    }
    return true;
}

std::int64_t ByteSource::ReadAt(std::int64_t offset, std::byte* into, std::size_t length)
{
    const std::int64_t got = Fetch(offset, into, length);
    // Charged after the read, for what was got: 100 bytes asked for 10 before the end cost 10. The
    // read that passes the limit has already filled `into`, yet returns -1.
    if (got > 0 && !Charge(static_cast<std::size_t>(got))) {
        return -1;
    }
    return got;
}

std::int64_t ByteSource::Fetch(std::int64_t offset, std::byte* into, std::size_t length)
{
    if (!MayRead()) {
        return -1;
    }
    if (offset < 0 || offset >= size_ || length == 0) {
        return 0;
    }
    // With size 1000, offset 900 and length 300, wanted is 100. Clipping first is what lets a
    // smaller count below mean a cut and not the ordinary end.
    const auto wanted =
        static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(length), size_ - offset));
    const std::int64_t got = Read(offset, into, wanted);
    if (got >= 0 && static_cast<std::size_t>(got) < wanted) {
        // Less than the size it had when the source was made: another
        // program has cut the file short, and what was read of it no longer
        // fits together.
        Fail(SourceFault::Changed, ESTALE);
        return -1;
    }
    return got;
}

std::int64_t ByteSource::Read(std::int64_t offset, std::byte* into, std::size_t wanted)
{
    if (memory_ != nullptr) {
        std::memcpy(into, memory_ + offset, wanted);
        return static_cast<std::int64_t>(wanted);
    }
    if (!head_ && offset < static_cast<std::int64_t>(kHeadSize)) {
        // No more than the file has: asking past its end costs a call more.
        const auto headSize = static_cast<std::size_t>(std::min<std::int64_t>(kHeadSize, size_));
        // Should the read fail, head_ stays set with headLength_ 0; the fault recorded by then
        // keeps MayRead from letting a later read get here.
        head_ = std::make_unique_for_overwrite<std::byte[]>(headSize);
        const std::int64_t got = ReadFile(0, head_.get(), headSize);
        if (got < 0) {
            return -1;
        }
        headLength_ = static_cast<std::size_t>(got);
    }
    if (offset < static_cast<std::int64_t>(headLength_)) {
        const std::size_t fromHead = std::min(wanted, headLength_ - static_cast<std::size_t>(offset));
        std::memcpy(into, head_.get() + offset, fromHead);
        // A full head may cover just the start: 1000 bytes from 16000 take 384 from the head and
        // 616 from the file. A head under kHeadSize ended with the file, so the count goes back as
        // it is for Fetch to judge.
        if (fromHead == wanted || headLength_ < kHeadSize) {  // all there is
            return static_cast<std::int64_t>(fromHead);
        }
        const std::int64_t rest =
            ReadFile(offset + static_cast<std::int64_t>(fromHead), into + fromHead, wanted - fromHead);
        return rest < 0 ? -1 : static_cast<std::int64_t>(fromHead) + rest;
    }
    return ReadFile(offset, into, wanted);
}

std::int64_t ByteSource::ReadFile(std::int64_t offset, std::byte* into, std::size_t length)
{
    std::size_t done = 0;
    // pread may give less than asked without being at the end, so it is asked again for the
    // remainder.
    while (done < length) {
        const ssize_t count =
            ::pread(fd_, into + done, length - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(SourceFault::System, errno);
            return -1;
        }
        if (count == 0) {  // the file has become shorter
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    return static_cast<std::int64_t>(done);
}

const std::byte* ByteSource::Map()
{
    if (memory_ != nullptr) {
        return memory_;
    }
    if (map_) {
        return map_->Data();
    }
    // Limits of time and stopping are asked once, before mapping. Nothing is charged for the map
    // itself; bytes read through it count only if the caller calls Charge.
    if (!MayRead() || size_ <= 0) {
        return nullptr;
    }
    int error = 0;
    std::optional<GuardedMap> map = GuardedMap::Of(fd_, static_cast<std::size_t>(size_), error);
    if (!map) {
        Fail(SourceFault::System, error);
        return nullptr;
    }
    map_.emplace(std::move(*map));
    return map_->Data();
}

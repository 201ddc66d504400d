// Any bytes as a photo or a video that another program cuts short while it
// is read: the file is shortened at a chosen read of the readers' byte
// source (before a read from the file, or as a map of it is made). Neither
// a crash nor a signal, a time given is valid, and a file cut short before
// the reading ended may give no time but Changed.
//
// The input's last three bytes choose the read (the first) and the length
// kept (the other two, little-endian); the rest is the file.
#include "core/media/RecordedTime.h"
#include "fuzz/FuzzCheck.h"
#include "platform/ByteSource.h"
#include "platform/MediaDateReader.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Cut {
    int fd = -1;
    int readsBefore = 0;
    off_t keep = 0;
    bool done = false;
};

bool CutNow(void* context)
{
    auto* cut = static_cast<Cut*>(context);
    if (!cut->done && cut->readsBefore-- == 0) {
        FUZZ_CHECK(::ftruncate(cut->fd, cut->keep) == 0);
        cut->done = true;
    }
    return false;
}

int file = -1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMediaDateReaders();
    file = ::memfd_create("fuzz-shrinking-source", MFD_CLOEXEC);
    FUZZ_CHECK(file >= 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) {
        return 0;
    }
    const std::size_t length = size - 3;
    FUZZ_CHECK(::ftruncate(file, 0) == 0);
    FUZZ_CHECK(::pwrite(file, data, length, 0) == static_cast<ssize_t>(length));
    Cut cut;
    cut.fd = file;
    cut.readsBefore = data[length] % 32;
    cut.keep = static_cast<off_t>((data[length + 1] | (data[length + 2] << 8)) % (length + 1));
    ReadLimits limits;
    limits.stopped = CutNow;
    limits.context = &cut;
    ByteSource source = ByteSource::OfDescriptor(file, limits);
    const MediaDate date = ReadMediaDate(source);
    FUZZ_CHECK(!date.time || (IsValidRecordedTime(*date.time) && date.problem == MediaDateProblem::None));
    FUZZ_CHECK(date.time || date.problem != MediaDateProblem::None);
    FUZZ_CHECK(date.problem != MediaDateProblem::Changed || (cut.done && cut.keep < static_cast<off_t>(length)));
    return 0;
}

// Any bytes as a photo or a video: the readers (exiv2, libheif, libavformat
// behind them) neither crash nor throw, and a time they give is valid.
#include "core/media/RecordedTime.h"
#include "fuzz/FuzzCheck.h"
#include "platform/MediaDateReader.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMediaDateReaders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const MediaDate date = ReadMediaDate(std::as_bytes(std::span(data, size)));
    FUZZ_CHECK(!date.time || (IsValidRecordedTime(*date.time) && date.problem == MediaDateProblem::None));
    FUZZ_CHECK(date.time || date.problem != MediaDateProblem::None);
    return 0;
}

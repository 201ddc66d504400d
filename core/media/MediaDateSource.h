#pragma once

#include "core/media/FileHandle.h"
#include "core/media/MediaDate.h"

#include <atomic>

// Where the capture times of photos and videos come from.
class MediaDateSource {
public:
    virtual ~MediaDateSource() = default;

    // What an open file records of when it was taken (a photo's or a
    // video's header), read from as few of its bytes as that takes, or why
    // there is nothing. A read costs a bounded number of bytes and time, and
    // gives up at its next read of the file once `stop` is set.
    virtual MediaDate ReadMediaDate(FileHandle file, const std::atomic<bool>& stop) = 0;
};

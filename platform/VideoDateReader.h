#pragma once

#include "core/media/MediaDate.h"
#include "platform/ByteSource.h"

// Videos in the QuickTime family (MP4, MOV, M4V, 3GP) through libavformat.

// Quiets libavformat's log. Safe to call more than once and from several
// threads.
void InitializeVideoDateReader();

// The capture time: Apple's com.apple.quicktime.creationdate with its offset
// where the file has it, else the movie header's creation time, which is
// UTC (a time of zero, or before 1970 in the header's own 1904 epoch, is
// none). Only the header is read: the demuxer seeks past the media data. Safe on several threads at once,
// each with its own source. Never throws.
MediaDate ReadVideoDate(ByteSource& source);

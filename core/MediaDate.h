#pragma once

#include "core/RecordedTime.h"

#include <optional>
#include <string_view>

// Why a photo or a video gave no capture time.
enum class MediaDateProblem {
    None,        // it gave one
    NoDate,      // it records none (or only EXIF's "unknown" blanks and zeros)
    BadDate,     // what it records is no real time (2024:02:30, an offset of +99:00)
    Unreadable,  // a photo or video by its first bytes that could not be read, or whose header is broken
    NotMedia,    // no photo or video format that is read, by its first bytes, whatever its size
};

// A capture time, or why there is none.
struct MediaDate {
    // Valid (IsValidRecordedTime) when there; may be a date alone (an XMP
    // capture date "2020-05-06"), which the file takes at its own time of day.
    std::optional<RecordedTime> time;
    MediaDateProblem problem = MediaDateProblem::NoDate;
};

// The reason as the preview shows it.
constexpr std::string_view MediaDateProblemText(MediaDateProblem problem)
{
    switch (problem) {
    case MediaDateProblem::None:
        return "";
    case MediaDateProblem::NoDate:
        return "撮影日時がありません";
    case MediaDateProblem::BadDate:
        return "撮影日時が正しくありません";
    case MediaDateProblem::Unreadable:
        return "読み込めません";
    case MediaDateProblem::NotMedia:
        return "写真や動画ではありません";
    }
    return "";
}

// Whether the date in a file's name may stand in for a capture time: only
// where the file has no date of its own. A header that lies or cannot be
// read is no reason to guess.
constexpr bool NameMayStandIn(MediaDateProblem problem)
{
    return problem == MediaDateProblem::NoDate || problem == MediaDateProblem::NotMedia;
}

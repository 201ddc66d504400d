#pragma once

#include "core/media/RecordedTime.h"

#include <optional>
#include <string_view>

// Why a photo or a video gave no capture time.
enum class MediaDateProblem {
    None,        // it gave one
    NoDate,      // it records none (or only EXIF's "unknown" blanks and zeros)
    BadDate,     // what it records is no real time (2024:02:30, an offset of +99:00)
    Unreadable,  // a photo or video by its first bytes that could not be read, or whose header is broken
    NotMedia,    // no photo or video format that is read, by its first bytes, whatever its size
    TooLarge,    // its header asks for more bytes than any camera's header holds
    TooSlow,     // reading it took longer than a header ever needs
    Changed,     // another program shortened or rewrote it while it was read
    NoReader,    // the program's part that reads photos and videos is not installed
    BadReader,   // that part is there but cannot be loaded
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
    case MediaDateProblem::TooLarge:
        return "ヘッダーが大きすぎます";
    case MediaDateProblem::TooSlow:
        return "読み込みに時間がかかりすぎます";
    case MediaDateProblem::Changed:
        return "読み込み中にファイルが変わりました";
    case MediaDateProblem::NoReader:
        return "写真や動画を読む部品が見つかりません";
    case MediaDateProblem::BadReader:
        return "写真や動画を読む部品を読み込めません";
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

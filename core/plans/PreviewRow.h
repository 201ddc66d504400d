#pragma once

#include "core/dates/FileTime.h"
#include "core/plans/FileStamp.h"

#include <cstdint>
#include <optional>
#include <string>

// How a preview finds each file's new time.
enum class PreviewWay {
    CaptureTime,  // the time the file records it was taken, else the date in its name
    NameTime,     // the date and time in its name only
    Shift,        // its own time moved by an offset
};

// Where a file's new time came from.
enum class PreviewSource {
    Capture,   // 撮影日時
    FileName,  // ファイル名
    Shift,     // ずらし
    None,      // no new time: the file is left as it is
};

// One file of a preview, as read: its time now and the one it would get.
struct PreviewRow {
    std::string name;  // raw bytes; a tree's file by its name alone
    // A tree's folder of the file, by which its path below the root is
    // found (PreviewJob::FolderPaths): held once a folder, however deep.
    std::uint32_t folder = 0;
    FileTime current;  // the last-write time when it was read (none where it could not be read)
    bool currentKnown = false;
    FileStamp stamp;                 // the file read, to tell it from another put in its place before the change
    std::optional<FileTime> target;  // nothing: left as it is
    PreviewSource source = PreviewSource::None;
    // Why there is no new time, shown in the preview (empty where there is
    // one, or where the file simply records none).
    std::string reason;
    // Not a file: a folder of a tree that was not read, the reason says why.
    bool isFolder = false;
};

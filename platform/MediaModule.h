#pragma once

#include "core/media/MediaDate.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <span>
#include <string>

// The program's part that reads photos and videos (exiv2, libheif and
// libavformat behind it, see platform/MediaDateReader.h) is a module of its
// own, loaded when a capture time is first read: the program starts without
// those libraries and the hundred-odd they bring. A module that is missing
// or cannot be loaded gives every file a reason (NoReader, BadReader), never
// a failed start.
//
// Each read is bounded: 64 MiB handed to the readers and 10 s a file, and it
// gives up at its next read of the file once `stop` is set.
//
// Threads: any number may read at once; the first loads the module.
class MediaModule {
public:
    // Where the module is installed with the program: the path from the
    // program's own folder (/proc/self/exe) that the build put it at, in the
    // build tree as in an installed one. Never the current folder, nor
    // anything the environment says.
    static std::string BesideProgram();

    explicit MediaModule(std::string path);
    MediaModule(const MediaModule&) = delete;
    MediaModule& operator=(const MediaModule&) = delete;
    // The module stays loaded: a reader may still be in it.
    ~MediaModule() = default;

    MediaDate Read(int fd, const std::atomic<bool>& stop);
    MediaDate Read(std::span<const std::byte> bytes, const std::atomic<bool>& stop);

private:
    // Loads the module once; false (with the reason in problem_) where it
    // cannot be.
    bool Load();

    const std::string path_;
    std::once_flag once_;
    MediaDateProblem problem_ = MediaDateProblem::None;
    void* readFd_ = nullptr;
    void* readBytes_ = nullptr;
};

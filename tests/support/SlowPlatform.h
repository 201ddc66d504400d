#pragma once

#include "core/Platform.h"

#include <atomic>
#include <chrono>
#include <thread>

// Another platform made slow, like a share that answers each open after a
// few milliseconds: long enough runs to watch, stop and time.
class SlowPlatform final : public Platform {
public:
    SlowPlatform(Platform& inner, std::chrono::milliseconds delay) : inner_(inner), delay_(delay) {}

    // Opens for writing so far, for tests that stop a run part-way.
    std::atomic<int> writeOpens{0};

    FileHandle OpenForReading(const std::string& path) override { return inner_.OpenForReading(path); }
    FileHandle OpenForReadingAndWriting(const std::string& path) override
    {
        std::this_thread::sleep_for(delay_);
        ++writeOpens;
        return inner_.OpenForReadingAndWriting(path);
    }
    PackedFileDate FileGetDate(FileHandle handle) override { return inner_.FileGetDate(handle); }
    int FileSetDate(FileHandle handle, PackedFileDate date) override { return inner_.FileSetDate(handle, date); }
    bool FileGetTime(FileHandle handle, FileTime& time) override { return inner_.FileGetTime(handle, time); }
    int FileSetTime(FileHandle handle, const FileTime& time) override { return inner_.FileSetTime(handle, time); }
    void FileClose(FileHandle handle) override { inner_.FileClose(handle); }
    DateTime Now() override { return inner_.Now(); }
    void EnterDirectory(const std::string& directory) override { inner_.EnterDirectory(directory); }
    void LeaveDirectory() override { inner_.LeaveDirectory(); }

private:
    Platform& inner_;
    std::chrono::milliseconds delay_;
};

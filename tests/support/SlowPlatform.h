#pragma once

#include "core/Platform.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Another platform made slow, like a share that answers each open after a
// few milliseconds: long enough runs to watch, stop and time.
class SlowPlatform final : public Platform {
public:
    SlowPlatform(Platform& inner, std::chrono::milliseconds delay) : inner_(inner), delay_(delay) {}

    // Opens for writing begun so far, for tests that stop a run part-way.
    std::atomic<int> writeOpens{0};
    // Opens for reading begun, and those that have come back.
    std::atomic<int> readOpens{0};
    std::atomic<int> readOpensEnded{0};

    // While held, opens wait: a file in hand (or a start value) that takes
    // as long as a test likes.
    void Hold()
    {
        const std::lock_guard<std::mutex> lock(holdMutex_);
        held_ = true;
    }
    void Release()
    {
        {
            const std::lock_guard<std::mutex> lock(holdMutex_);
            held_ = false;
        }
        released_.notify_all();
    }

    FileHandle OpenForReading(const std::string& path) override
    {
        ++readOpens;
        WhileHeld();
        const FileHandle handle = inner_.OpenForReading(path);
        ++readOpensEnded;
        return handle;
    }
    FileHandle OpenForReadingAndWriting(const std::string& path) override
    {
        std::this_thread::sleep_for(delay_);
        ++writeOpens;
        WhileHeld();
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
    void WhileHeld()
    {
        std::unique_lock<std::mutex> lock(holdMutex_);
        released_.wait(lock, [this] { return !held_; });
    }

    Platform& inner_;
    std::chrono::milliseconds delay_;
    std::mutex holdMutex_;
    std::condition_variable released_;
    bool held_ = false;
};

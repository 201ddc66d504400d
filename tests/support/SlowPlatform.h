#pragma once

#include "tests/support/ForwardingPlatform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// Another platform made slow, like a share that answers each open, each set
// and each folder read after a few milliseconds: long enough runs to watch,
// stop and time.
class SlowPlatform final : public ForwardingPlatform {
public:
    SlowPlatform(Platform& inner, std::chrono::milliseconds delay) : ForwardingPlatform(inner), delay_(delay) {}

    // Opens for writing begun so far, and sets done, for tests that stop a
    // run part-way.
    std::atomic<int> writeOpens{0};
    // Opens for reading begun, and those that have come back.
    std::atomic<int> readOpens{0};
    std::atomic<int> readOpensEnded{0};
    std::atomic<int> sets{0};
    std::atomic<int> folderReads{0};

    // Opens of this name alone wait while held, when it is set; a set of
    // failingSet fails as a share's can (EIO).
    std::string heldName;
    std::string failingSet;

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

    OpenedFile OpenFile(DirectoryHandle directory, std::string_view name, FileAccess access, LinkRule links) override
    {
        OpenedFile file;
        OpenFiles(directory, {&name, 1}, {&links, 1}, access, {&file, 1});
        return file;
    }
    // Slow as one call a file, and then the inner platform's own batch, so
    // that what it does with a batch is what the program does.
    void OpenFiles(DirectoryHandle directory, std::span<const std::string_view> names, std::span<const LinkRule> links,
                   FileAccess access, std::span<OpenedFile> opened) override
    {
        const auto count = static_cast<int>(names.size());
        if (access == FileAccess::Read) {
            readOpens += count;
            WhileHeld();
            ForwardingPlatform::OpenFiles(directory, names, links, access, opened);
            readOpensEnded += count;
            return;
        }
        std::this_thread::sleep_for(delay_ * count);
        writeOpens += count;
        if (heldName.empty() || std::find(names.begin(), names.end(), heldName) != names.end()) {
            WhileHeld();
        }
        ForwardingPlatform::OpenFiles(directory, names, links, access, opened);
        const std::lock_guard<std::mutex> lock(holdMutex_);
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (opened[i].IsOpen()) {
                names_[opened[i].handle] = std::string(names[i]);
            }
        }
    }
    SetOutcome SetModifiedTime(FileHandle file, const FileTime& modified, const FileTimes& seen) override
    {
        std::this_thread::sleep_for(delay_);
        if (!failingSet.empty()) {
            const std::lock_guard<std::mutex> lock(holdMutex_);
            if (names_[file] == failingSet) {
                return {EIO, {}};
            }
        }
        const SetOutcome outcome = ForwardingPlatform::SetModifiedTime(file, modified, seen);
        ++sets;
        return outcome;
    }

    FolderEntries ReadFolderEntries(const std::string& path, const FolderRead& how,
                                    const std::atomic<bool>& stop) override
    {
        std::this_thread::sleep_for(delay_);
        ++folderReads;
        return ForwardingPlatform::ReadFolderEntries(path, how, stop);
    }

private:
    void WhileHeld()
    {
        std::unique_lock<std::mutex> lock(holdMutex_);
        released_.wait(lock, [this] { return !held_; });
    }

    std::chrono::milliseconds delay_;
    std::mutex holdMutex_;
    std::condition_variable released_;
    bool held_ = false;
    std::map<FileHandle, std::string> names_;  // guarded by holdMutex_
};

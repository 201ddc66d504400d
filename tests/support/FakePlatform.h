#pragma once

#include "core/Platform.h"

#include <map>
#include <string>
#include <vector>

// Everything the doubles see, in order, so tests can check sequences such as
// "closed before the message".
using EventLog = std::vector<std::string>;

struct FakeFile {
    PackedFileDate date = 0x58A6645C;  // 2024-05-06 12:34:56
    FileTime time{1'700'000'000, 123'456'789};
    bool readable = true;
    bool writable = true;
    bool dateReadable = true;
    bool setFails = false;
};

// Files in a map, keyed by full path. Setting a packed date sets the exact
// time to the packed value (seconds) so that tests can tell runs apart.
class FakePlatform final : public Platform {
public:
    explicit FakePlatform(EventLog& log) : log_(log) {}

    std::map<std::string, FakeFile> files;
    DateTime now{2026, 12, 15, 9, 8, 7, 654};
    // The directory entered at each open, in order.
    std::vector<std::string> scopes;

    FileHandle OpenForReading(const std::string& path) override { return Open(path, "open-r ", &FakeFile::readable); }
    FileHandle OpenForReadingAndWriting(const std::string& path) override
    {
        return Open(path, "open-rw ", &FakeFile::writable);
    }
    PackedFileDate FileGetDate(FileHandle handle) override
    {
        const FakeFile& file = files.at(open_.at(handle));
        return file.dateReadable ? file.date : kFileDateError;
    }
    int FileSetDate(FileHandle handle, PackedFileDate date) override
    {
        FakeFile& file = files.at(open_.at(handle));
        if (date == kNoFileDate || file.setFails) {
            return 22;
        }
        file.date = date;
        file.time = {date, 0};
        log_.push_back("set " + open_.at(handle));
        return 0;
    }
    bool FileGetTime(FileHandle handle, FileTime& time) override
    {
        time = files.at(open_.at(handle)).time;
        return true;
    }
    int FileSetTime(FileHandle handle, const FileTime& time) override
    {
        FakeFile& file = files.at(open_.at(handle));
        if (file.setFails) {
            return 22;
        }
        file.time = time;
        log_.push_back("restore " + open_.at(handle));
        return 0;
    }
    void FileClose(FileHandle handle) override
    {
        log_.push_back("close " + open_.at(handle));
        open_.erase(handle);
    }
    DateTime Now() override { return now; }
    void EnterDirectory(const std::string& directory) override { entered_ = directory; }
    void LeaveDirectory() override { entered_.clear(); }

    bool AllClosed() const { return open_.empty(); }
    // The directory entered while files are opened, empty outside a scope.
    const std::string& Entered() const { return entered_; }

private:
    FileHandle Open(const std::string& path, const char* event, bool FakeFile::*allowed)
    {
        log_.push_back(event + path);
        scopes.push_back(entered_);
        const auto found = files.find(path);
        if (found == files.end() || !(found->second.*allowed)) {
            return kInvalidFileHandle;
        }
        open_[nextHandle_] = path;
        return nextHandle_++;
    }

    EventLog& log_;
    std::map<FileHandle, std::string> open_;
    FileHandle nextHandle_ = 3;
    std::string entered_;
};

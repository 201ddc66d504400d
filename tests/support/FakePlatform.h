#pragma once

#include "core/dates/Clock.h"
#include "core/dates/TimeStep.h"
#include "core/plans/Plan.h"
#include "core/plans/Platform.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

// Everything the doubles see, in order, so tests can check sequences such as
// "closed before the message".
using EventLog = std::vector<std::string>;

struct FakeFile {
    FileTime time{0x58A6645C, 0};  // 2024-05-06 12:34:56 as the fake's local time
    FileTime accessed{1'600'000'000, 1};
    bool readable = true;
    bool writable = true;
    bool setFails = false;
    bool link = false;  // a symbolic link to a file
    std::int64_t size = 0;
    FileTime changed{};
    std::uint64_t inode = 0;  // 0: its place in the map
    // How the file's volume keeps a time set: rounded down to a step,
    // clamped to a latest time, moved, or not at all.
    std::int64_t stepNs = 1;
    std::optional<FileTime> latest;
    std::int64_t movedNs = 0;
    bool ignoresSets = false;
};

// Files in a map, keyed by full path. The fake's local time is the packed
// date itself: a packed date D is the instant {D, 0}, so tests can tell runs
// apart. Runs call it from several threads; a lock keeps it whole.
class FakePlatform final : public Platform, public Clock {
public:
    explicit FakePlatform(EventLog& log) : log_(log) {}

    static FileTime TimeOf(PackedFileDate date) { return {date, 0}; }

    std::map<std::string, FakeFile> files;
    DateTime now{2026, 12, 15, 9, 8, 7, 654};
    // The directory each file was opened in, in order.
    std::vector<std::string> scopes;

    DirectoryHandle OpenDirectory(const std::string& path) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        directories_[static_cast<DirectoryHandle>(nextHandle_)] = path;
        return static_cast<DirectoryHandle>(nextHandle_++);
    }
    void CloseDirectory(DirectoryHandle directory) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        directories_.erase(directory);
    }
    OpenedFile OpenFile(DirectoryHandle directory, std::string_view name, FileAccess access, LinkRule links) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const std::string& in = directories_.at(directory);
        const std::string path = in + std::string(name);
        log_.push_back((access == FileAccess::Read ? "open-r " : "open-rw ") + path);
        scopes.push_back(in);
        OpenedFile opened;
        const auto found = files.find(path);
        if (found == files.end() || !(access == FileAccess::Read ? found->second.readable : found->second.writable)) {
            opened.error = 2;
            return opened;
        }
        if (found->second.link && links == LinkRule::NoFollow) {
            opened.error = 40;  // ELOOP
            return opened;
        }
        open_[nextHandle_] = path;
        opened.handle = nextHandle_++;
        opened.times = {found->second.time, found->second.accessed};
        const FakeFile& file = found->second;
        opened.identity = {1, file.inode != 0 ? file.inode
                                              : static_cast<std::uint64_t>(std::distance(files.begin(), found))};
        opened.size = file.size;
        opened.changed = file.changed;
        return opened;
    }
    SetOutcome SetModifiedTime(FileHandle handle, const FileTime& modified, const FileTimes&) override
    {
        if (beforeSet) {
            beforeSet(PathOf(handle));
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        const std::string& path = open_.at(handle);
        FakeFile& file = files.at(path);
        if (file.setFails) {
            return {22, {}};
        }
        if (!file.ignoresSets) {
            file.time = KeptOnVolume(file, modified);
        }
        log_.push_back("set " + path);
        return {0, {file.time, file.accessed}, true};
    }
    void CloseFile(FileHandle handle) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back("close " + open_.at(handle));
        open_.erase(handle);
    }
    std::optional<FileTime> LocalDateToTime(PackedFileDate date) override
    {
        if (!IsValidFileDate(date)) {
            return std::nullopt;
        }
        return TimeOf(date);
    }
    std::optional<PackedFileDate> TimeToLocalDate(const FileTime& time) override
    {
        const auto date = static_cast<PackedFileDate>(time.seconds);
        if (time.nanoseconds != 0 || date != time.seconds || !IsValidFileDate(date)) {
            return std::nullopt;
        }
        return date;
    }
    DateTime Now() override { return now; }
    // What files record of their capture, by full path; local time is UTC.
    std::map<std::string, MediaDate> media;
    // Run by each ReadMediaDate before it answers, with the stop it was
    // given: a read that takes its time.
    std::function<void(const std::atomic<bool>& stop)> whileReading;
    MediaDate ReadMediaDate(FileHandle handle, const std::atomic<bool>& stop) override
    {
        if (whileReading) {
            whileReading(stop);
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = media.find(open_.at(handle));
        return found != media.end() ? found->second : MediaDate{std::nullopt, MediaDateProblem::NotMedia};
    }
    // What each directory's volume tells of the times it can hold.
    std::map<std::string, TimeLimits> limits;
    // Folders are the paths the files lie below, and these (full paths with
    // their trailing "/"): more of them, or how one reads. Each has its own
    // inode on device 1 unless it is given an identity.
    struct FakeFolder {
        int error = 0;  // the read fails so
        FileIdentity identity;
    };
    std::map<std::string, FakeFolder> folders;
    // Run by each ReadFolderEntries before it answers: a read that takes
    // its time, or one that comes back after others.
    std::function<void(const std::string& folder, const std::atomic<bool>& stop)> whileReadingFolder;
    FolderEntries ReadFolderEntries(const std::string& path, const FolderRead& how,
                                    const std::atomic<bool>& stop) override
    {
        const std::string folder = path.ends_with('/') ? path : path + '/';
        if (whileReadingFolder) {
            whileReadingFolder(folder, stop);
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        FolderEntries entries;
        const auto own = folders.find(folder);
        if (stop || (own != folders.end() && own->second.error != 0)) {
            entries.error = stop ? ECANCELED : own->second.error;
            return entries;
        }
        bool exists = own != folders.end();
        std::set<std::string, std::less<>> below;
        const auto list = [&](const auto& map) {
            for (auto it = map.lower_bound(folder); it != map.end() && it->first.starts_with(folder); ++it) {
                exists = true;
                const std::string_view rest = std::string_view(it->first).substr(folder.size());
                const std::size_t slash = rest.find('/');
                if (slash != std::string_view::npos) {
                    below.emplace(rest.substr(0, slash));
                } else if constexpr (std::is_same_v<std::decay_t<decltype(it->second)>, FakeFile>) {
                    if (!it->second.link) {
                        entries.files.Add(rest);
                    }
                }
            }
        };
        list(files);
        list(folders);
        if (!exists) {
            entries.error = ENOENT;
            return entries;
        }
        for (const std::string& name : below) {
            entries.folders.Add(name);
        }
        entries.identity = own != folders.end() && own->second.identity != FileIdentity{}
                               ? own->second.identity
                               : FileIdentity{1, std::hash<std::string>()(folder)};
        // Another volume's folder is known, not read.
        if (how.device != 0 && entries.identity.device != how.device) {
            return {0, entries.identity, {}, {}};
        }
        return entries;
    }
    std::optional<TimeLimits> TimeLimitsOf(DirectoryHandle directory) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = limits.find(directories_.at(directory));
        return found != limits.end() ? std::optional<TimeLimits>(found->second) : std::nullopt;
    }
    std::optional<std::int64_t> LocalCivilToInstant(const DateTime& civil) override
    {
        RecordedTime utc;
        utc.civil = civil;
        utc.zone = RecordedZone::Utc;
        const std::optional<FileTime> instant = RecordedInstant(utc, nullptr);
        return instant ? std::optional<std::int64_t>(instant->seconds) : std::nullopt;
    }
    std::optional<DateTime> InstantToLocalCivil(std::int64_t seconds) override
    {
        // Years 1..9999, as the calendar types hold them.
        if (seconds < -62'135'596'800 || seconds > 253'402'300'799) {
            return std::nullopt;
        }
        const auto days =
            std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds(std::chrono::seconds(seconds)));
        const std::chrono::year_month_day date(days);
        const std::chrono::hh_mm_ss time(std::chrono::seconds(seconds) - days.time_since_epoch());
        return DateTime{static_cast<int>(date.year()),
                        static_cast<int>(static_cast<unsigned>(date.month())),
                        static_cast<int>(static_cast<unsigned>(date.day())),
                        static_cast<int>(time.hours().count()),
                        static_cast<int>(time.minutes().count()),
                        static_cast<int>(time.seconds().count())};
    }

    static FileTime KeptOnVolume(const FakeFile& file, const FileTime& wanted)
    {
        const FileTime kept = RoundedDown(Shifted(wanted, file.movedNs).value_or(wanted), file.stepNs);
        return file.latest && *file.latest < kept ? *file.latest : kept;
    }

    // A file's time as the platform keeps it, under its lock: for a test
    // that looks while a run is still calling.
    FileTime ModifiedTimeOf(const std::string& path) const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = files.find(path);
        return found != files.end() ? found->second.time : FileTime{};
    }

    // Run before each set, with the file's path, with no lock held.
    std::function<void(const std::string& path)> beforeSet;
    std::string PathOf(FileHandle handle) const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return open_.at(handle);
    }
    // How many files whose paths start with prefix are open.
    std::size_t OpenBelow(const std::string& prefix) const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<std::size_t>(std::count_if(
            open_.begin(), open_.end(), [&](const auto& file) { return file.second.rfind(prefix, 0) == 0; }));
    }
    bool AllClosed() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return open_.empty() && directories_.empty();
    }
    // Only the events starting with one of the prefixes, in order.
    EventLog Events(std::initializer_list<const char*> prefixes) const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        EventLog kept;
        for (const std::string& event : log_) {
            for (const char* prefix : prefixes) {
                if (event.rfind(prefix, 0) == 0) {
                    kept.push_back(event);
                    break;
                }
            }
        }
        return kept;
    }

private:
    EventLog& log_;
    mutable std::mutex mutex_;
    std::map<FileHandle, std::string> open_;
    std::map<DirectoryHandle, std::string> directories_;
    FileHandle nextHandle_ = 3;
};

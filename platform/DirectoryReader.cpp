#include "platform/DirectoryReader.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// What an entry is in itself, a link not followed: readdir says, or where
// the file system does not (DT_UNKNOWN), the entry's own status.
enum class EntryType { File, Directory, Link, Other };

EntryType OwnTypeOf(int dirFd, const dirent& entry)
{
    switch (entry.d_type) {
    case DT_REG:
        return EntryType::File;
    case DT_DIR:
        return EntryType::Directory;
    case DT_LNK:
        return EntryType::Link;
    case DT_UNKNOWN:
        break;
    default:
        return EntryType::Other;
    }
    struct stat own {};
    if (::fstatat(dirFd, entry.d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) {
        return EntryType::Other;
    }
    return S_ISREG(own.st_mode)   ? EntryType::File
           : S_ISDIR(own.st_mode) ? EntryType::Directory
           : S_ISLNK(own.st_mode) ? EntryType::Link
                                  : EntryType::Other;
}

// Other also takes entries whose stat failed, such as dangling links or files just removed;
// ReadDirectory leaves them out without an error.
enum class EntryKind { File, LinkToFile, Directory, Other };

// What an entry counts as where links are followed.
EntryKind KindOf(int dirFd, const dirent& entry)
{
    const EntryType own = OwnTypeOf(dirFd, entry);
    if (own != EntryType::Link) {
        return own == EntryType::File        ? EntryKind::File
               : own == EntryType::Directory ? EntryKind::Directory
                                             : EntryKind::Other;
    }
    struct stat status {};
    if (::fstatat(dirFd, entry.d_name, &status, 0) != 0) {
        return EntryKind::Other;
    }
    if (S_ISREG(status.st_mode)) {
        return EntryKind::LinkToFile;
    }
    return S_ISDIR(status.st_mode) ? EntryKind::Directory : EntryKind::Other;
}

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A directory's own size is about what its names take (a record per name
// on ext4): room reserved for that is never copied to grow, and what stays
// unused is never touched, so it costs no memory.
void ReserveForNames(NameList& names, const struct stat& directory)
{
    if (directory.st_size > 0) {
        const auto bytes = static_cast<std::size_t>(std::min<off_t>(directory.st_size, off_t(1) << 30));
        names.Reserve(bytes / 8, bytes);
    }
}

// Hands every entry but "." and ".." to take(entry) until the end, a stop
// or take refusing one; the errno of the read then (0 at its end,
// ECANCELED when stopped, EOVERFLOW when take refused).
template <class Stopped, class Take> int ForEachEntry(DIR* dir, Stopped stopped, Take take)
{
    while (true) {
        if (stopped()) {
            return ECANCELED;
        }
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            return errno;
        }
        if (!IsDotOrDotDot(entry->d_name) && !take(*entry)) {
            return EOVERFLOW;
        }
    }
}

// Opens the directory at path as a stream; errno set when it cannot.
std::unique_ptr<DIR, DirCloser> OpenStream(const std::string& path, int flags, struct stat& own)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    if (fd < 0) {
        return nullptr;
    }
    if (::fstat(fd, &own) != 0) {
        own = {};
    }
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return dir;
}

}  // namespace

DirectoryListing ReadDirectory(const std::string& path, DirectoryContent wanted, std::stop_token stop)
{
    DirectoryListing listing;
    struct stat own {};
    const std::unique_ptr<DIR, DirCloser> dir = OpenStream(path, 0, own);
    if (!dir) {
        listing.error = errno;
        return listing;
    }
    listing.device = static_cast<std::uint64_t>(own.st_dev);
    const bool wantFiles = wanted != DirectoryContent::Directories;
    const bool wantDirectories = wanted != DirectoryContent::Files;
    ReserveForNames(wantFiles ? listing.files : listing.directories, own);
    const int fd = ::dirfd(dir.get());
    listing.error = ForEachEntry(
        dir.get(), [&stop] { return stop.stop_requested(); },
        [&](const dirent& entry) {
            const EntryKind kind = KindOf(fd, entry);
            switch (kind) {
            case EntryKind::File:
            case EntryKind::LinkToFile:
                return !wantFiles || (listing.files.Add(entry.d_name) &&
                                      (kind != EntryKind::LinkToFile || listing.fileLinks.Add(entry.d_name)));
            case EntryKind::Directory:
                return !wantDirectories || listing.directories.Add(entry.d_name);
            case EntryKind::Other:
                break;
            }
            return true;
        });
    return listing;
}

FolderEntries ReadWithoutLinks(const std::string& path, const FolderRead& how, const std::atomic<bool>& stop)
{
    FolderEntries entries;
    struct stat own {};
    const std::unique_ptr<DIR, DirCloser> dir = OpenStream(path, how.followLink ? 0 : O_NOFOLLOW, own);
    if (!dir) {
        entries.error = errno;
        return entries;
    }
    entries.identity = {static_cast<std::uint64_t>(own.st_dev), static_cast<std::uint64_t>(own.st_ino)};
    // Another volume mounted inside the tree: known, never read, however
    // large or slow it is.
    if (how.device != 0 && entries.identity.device != how.device) {
        return entries;
    }
    ReserveForNames(entries.files, own);
    const int fd = ::dirfd(dir.get());
    entries.error = ForEachEntry(
        dir.get(), [&stop] { return stop.load(std::memory_order_relaxed); },
        [&](const dirent& entry) {
            switch (OwnTypeOf(fd, entry)) {
            case EntryType::File:
                return entries.files.Add(entry.d_name);
            case EntryType::Directory:
                return entries.folders.Add(entry.d_name);
            case EntryType::Link:
            case EntryType::Other:
                break;
            }
            return true;
        });
    return entries;
}

int OpenDirectoryHandle(const std::string& path)
{
    // The caller closes the handle; -1 means failure, with errno set.
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool LastWriteTimeAt(int directoryHandle, const std::string& name, std::int64_t& seconds)
{
    struct stat status {};
    // A name starting with a slash would make fstatat ignore the handle. Links are followed, so
    // the time is the target's, and on false `seconds` is untouched.
    if (name.find('/') != std::string::npos || ::fstatat(directoryHandle, name.c_str(), &status, 0) != 0) {
        return false;
    }
    seconds = status.st_mtim.tv_sec;
    return true;
}

bool IsDirectory(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

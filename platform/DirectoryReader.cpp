/*
 * Splits a directory's names into files and directories, noting which files are links, and answers
 * small questions about paths. ReadDirectory reserves room from the directory's size, then reads
 * entry by entry, and KindOf tells each one's kind from d_type, or from fstatat where that is not
 * enough. Entries are looked up against the open descriptor, so renaming the path midway does not
 * mix two directories. A listing that ends early keeps the names read so far beside its error
 * number.
 */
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

// Other also takes entries whose stat failed, such as dangling links or files just removed;
// ReadDirectory leaves them out without an error.
enum class EntryKind { File, LinkToFile, Directory, Other };

EntryKind KindOf(int dirFd, const dirent& entry)
{
    bool link = entry.d_type == DT_LNK;
    switch (entry.d_type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Directory;
    case DT_LNK:
        break;  // only a stat tells what it points to
    case DT_UNKNOWN: {
        // Some file systems do not say: the entry itself first.
        struct stat own {};
        if (::fstatat(dirFd, entry.d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) {
            return EntryKind::Other;
        }
        link = S_ISLNK(own.st_mode);
        if (!link) {
            return S_ISREG(own.st_mode)   ? EntryKind::File
                   : S_ISDIR(own.st_mode) ? EntryKind::Directory
                                          : EntryKind::Other;
        }
        break;
    }
    default:
        return EntryKind::Other;
    }
    // Flags of 0 follow the link: one to a directory becomes a plain Directory, and a dangling one
    // fails here.
    struct stat status {};
    if (::fstatat(dirFd, entry.d_name, &status, 0) != 0) {
        return EntryKind::Other;
    }
    if (S_ISREG(status.st_mode)) {
        return link ? EntryKind::LinkToFile : EntryKind::File;
    }
    return S_ISDIR(status.st_mode) ? EntryKind::Directory : EntryKind::Other;
}

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

DirectoryListing ReadDirectory(const std::string& path, DirectoryContent wanted, std::stop_token stop)
{
    DirectoryListing listing;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        listing.error = errno;
        return listing;
    }
    // On success the stream owns the descriptor and closes it, while fd stays usable for the stats
    // below.
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        // Saved before close, which may set errno itself.
        listing.error = errno;
        ::close(fd);
        return listing;
    }
    const bool wantFiles = wanted != DirectoryContent::Directories;
    const bool wantDirectories = wanted != DirectoryContent::Files;
    // A directory's own size is about what its names take (a record per
    // name on ext4): room reserved for that is never copied to grow, and
    // what stays unused is never touched, so it costs no memory.
    struct stat own {};
    if (::fstat(fd, &own) == 0) {
        listing.device = static_cast<std::uint64_t>(own.st_dev);
    }
    if (own.st_size > 0) {
        // A directory of 4096 bytes gives 512 and 4096; the size is capped at 1 GiB. When both
        // kinds are wanted, the room goes to files.
        const auto bytes = static_cast<std::size_t>(std::min<off_t>(own.st_size, off_t(1) << 30));
        (wantFiles ? listing.files : listing.directories).Reserve(bytes / 8, bytes);
    }
    while (true) {
        if (stop.stop_requested()) {
            listing.error = ECANCELED;
            break;
        }
        // readdir returns null both at the end and on failure, and errno alone tells them apart; a
        // stat in KindOf may have left it set.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            listing.error = errno;
            break;
        }
        if (IsDotOrDotDot(entry->d_name)) {
            continue;
        }
        const EntryKind kind = KindOf(fd, *entry);
        switch (kind) {
        case EntryKind::File:
        case EntryKind::LinkToFile:
            // A link's name goes into files first and then into fileLinks too; a plain file stops
            // at the first Add.
            if (wantFiles && (!listing.files.Add(entry->d_name) ||
                              (kind == EntryKind::LinkToFile && !listing.fileLinks.Add(entry->d_name)))) {
                listing.error = EOVERFLOW;
                return listing;
            }
            break;
        case EntryKind::Directory:
            if (wantDirectories && !listing.directories.Add(entry->d_name)) {
                listing.error = EOVERFLOW;
                return listing;
            }
            break;
        case EntryKind::Other:
            break;
        }
    }
    return listing;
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

/*
 * Makes a uniquely named directory on construction and removes the whole tree on destruction;
 * files created in between go under the one stored path.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, or the pattern would begin at the root. mkdtemp overwrites
    // the X's in place, so path_ is taken only after it succeeds.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/fdc-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

namespace {

// Removes a tree relative to directory handles, so that trees deeper than
// PATH_MAX go too.
void RemoveTree(int parentFd, const char* name)
{
    ::fchmodat(parentFd, name, 0700, 0);
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        if (DIR* dir = ::fdopendir(fd)) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string child = entry->d_name;
                if (child == "." || child == "..") {
                    continue;
                }
                // Everything is first tried as a non-directory, which also removes a symbolic link
                // itself; a directory refuses flag 0, and that failure leads into the recursion.
                if (::unlinkat(fd, child.c_str(), 0) != 0) {
                    RemoveTree(fd, child.c_str());
                }
            }
            ::closedir(dir);
        } else {
            ::close(fd);
        }
    }
    ::unlinkat(parentFd, name, AT_REMOVEDIR);
}

}  // namespace

TempDir::~TempDir()
{
    RemoveTree(AT_FDCWD, path_.c_str());
}

std::string TempDir::CreateFile(const std::string& name, const std::string& content) const
{
    const std::string path = path_ + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out) {
        throw std::runtime_error("cannot create " + path);
    }
    return path;
}

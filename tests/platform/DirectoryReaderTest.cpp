/*
 * Builds small trees in a temporary folder and checks how they are listed and how single entries
 * are read through an open folder handle. The listing tests compare whole sets of names, so an
 * entry wrongly added fails them just as a lost one does. The last test opens the folder once,
 * passes that handle to each timestamp lookup by name, and closes it afterwards.
 */
#include "platform/DirectoryReader.h"
#include "platform/MountTable.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The file system promises no order for directory entries, so expected and actual names are both
// sorted before they are compared.
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> SortedNames(const NameList& names)
{
    return Sorted(names.ToStrings());
}

TEST(ReadDirectory, SortsEntriesIntoFilesAndDirectoriesFollowingLinks)
{
    TempDir dir;
    // These bytes are not valid UTF-8 (0x93 cannot start a character), so the name matches only if
    // it comes back byte for byte.
    const std::string shiftJis = "\x93\xfa\x95\x74.txt";
    const std::string withNewline = "two\nlines";
    // 255 bytes is the longest name common Linux file systems accept.
    for (const std::string& name : {std::string("plain"), std::string(".hidden"), shiftJis, withNewline,
                                    std::string(" spaced "), std::string(255, 'n')}) {
        dir.CreateFile(name);
    }
    ASSERT_EQ(::mkdir((dir.Path() + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo((dir.Path() + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("plain", (dir.Path() + "/to-file").c_str()), 0);
    ASSERT_EQ(::symlink("sub", (dir.Path() + "/to-dir").c_str()), 0);
    ASSERT_EQ(::symlink("missing", (dir.Path() + "/dangling").c_str()), 0);
    // A link to itself cannot be resolved (ELOOP), just as "dangling" cannot (ENOENT); both must
    // stay out of every list.
    ASSERT_EQ(::symlink("loop", (dir.Path() + "/loop").c_str()), 0);

    const int unixSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.Path() + "/sock";
    // Strictly less, so that a zero byte from the cleared struct still ends the path; copy() adds
    // none.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(unixSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // The FIFO and the socket are neither regular files nor directories, so the expected lists
    // below leave them out.
    const DirectoryListing both = ReadDirectory(dir.Path(), DirectoryContent::Both);
    ::close(unixSocket);
    EXPECT_EQ(both.error, 0);
    EXPECT_EQ(SortedNames(both.files),
              Sorted({"plain", ".hidden", shiftJis, withNewline, " spaced ", std::string(255, 'n'), "to-file"}));
    EXPECT_EQ(SortedNames(both.directories), Sorted({"sub", "to-dir"}));
    // Which files are links: only those are followed when their date changes.
    EXPECT_EQ(SortedNames(both.fileLinks), Sorted({"to-file"}));

    EXPECT_TRUE(ReadDirectory(dir.Path(), DirectoryContent::Files).directories.Empty());
    EXPECT_TRUE(ReadDirectory(dir.Path(), DirectoryContent::Directories).files.Empty());
}

TEST(ReadDirectory, StopsWhenAskedTo)
{
    TempDir dir;
    dir.CreateFile("a");
    // Stopped before the call, so the outcome does not depend on timing.
    std::stop_source stop;
    stop.request_stop();
    const DirectoryListing listing = ReadDirectory(dir.Path(), DirectoryContent::Both, stop.get_token());
    EXPECT_EQ(listing.error, ECANCELED);
    EXPECT_TRUE(listing.files.Empty());
}

TEST(ReadDirectory, SaysWhichVolumeItReadOn)
{
    TempDir dir;
    struct stat own {};
    ASSERT_EQ(::stat(dir.Path().c_str(), &own), 0);
    EXPECT_EQ(ReadDirectory(dir.Path(), DirectoryContent::Files).device, static_cast<std::uint64_t>(own.st_dev));
}

TEST(ReadDirectory, ReportsWhyADirectoryCannotBeRead)
{
    TempDir dir;
    const std::string file = dir.CreateFile("file");
    EXPECT_EQ(ReadDirectory(dir.Path() + "/missing", DirectoryContent::Both).error, ENOENT);
    EXPECT_EQ(ReadDirectory(file, DirectoryContent::Both).error, ENOTDIR);
}

TEST(LastWriteTimeAt, ReadsByRawNameRelativeToTheFolderFollowingLinks)
{
    TempDir dir;
    const std::string shiftJis = "\x93\xfa\x95\x74.txt";
    const std::string path = dir.CreateFile(shiftJis);
    // The first entry is the access time, the second the modification time. They differ so that
    // reading the wrong one would give 1000000000; the 5 nanoseconds must not alter the whole
    // seconds.
    const timespec times[2] = {{1000000000, 0}, {1234567890, 5}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    ASSERT_EQ(::symlink(shiftJis.c_str(), (dir.Path() + "/link").c_str()), 0);
    ASSERT_EQ(::symlink("missing", (dir.Path() + "/dangling").c_str()), 0);
    ASSERT_EQ(::mkdir((dir.Path() + "/sub").c_str(), 0755), 0);
    dir.CreateFile("sub/inner");

    const int handle = OpenDirectoryHandle(dir.Path());
    ASSERT_GE(handle, 0);
    std::int64_t seconds = 0;
    EXPECT_TRUE(LastWriteTimeAt(handle, shiftJis, seconds));
    EXPECT_EQ(seconds, 1234567890);
    // Cleared so that the value left by the first lookup cannot satisfy the check on the link.
    seconds = 0;
    EXPECT_TRUE(LastWriteTimeAt(handle, "link", seconds));
    EXPECT_EQ(seconds, 1234567890);
    EXPECT_FALSE(LastWriteTimeAt(handle, "dangling", seconds));
    EXPECT_FALSE(LastWriteTimeAt(handle, "gone", seconds));
    // A name is one entry of the folder, never a path below it.
    EXPECT_FALSE(LastWriteTimeAt(handle, "sub/inner", seconds));
    ::close(handle);

    // A regular file must be refused here, not opened as a handle.
    EXPECT_LT(OpenDirectoryHandle(path), 0);
    EXPECT_TRUE(IsDirectory(dir.Path() + "/sub"));
    EXPECT_FALSE(IsDirectory(path));
    EXPECT_FALSE(IsDirectory(dir.Path() + "/gone"));
}

}  // namespace

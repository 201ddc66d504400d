// Sets one file's date through the platform layer in a process of its own:
//   set-file-date ABSOLUTE-PATH YEAR MONTH DAY HOUR MINUTE SECOND
// A summer-time case is set as a fresh program sets it, with no conversion
// made before.
#include "core/dates/PackedFileDate.h"
#include "core/plans/ScopedFile.h"
#include "platform/PosixPlatform.h"

#include <cerrno>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 8) {
        return 2;
    }
    const DateTime value{std::atoi(argv[2]),
                         std::atoi(argv[3]),
                         std::atoi(argv[4]),
                         std::atoi(argv[5]),
                         std::atoi(argv[6]),
                         std::atoi(argv[7]),
                         0};
    PosixPlatform platform;
    const DirectorySession directory(platform, "/");
    const OpenedFile file = directory.Open(argv[1] + 1, FileAccess::ReadWrite, LinkRule::Follow);
    if (!file.IsOpen()) {
        return 1;
    }
    const std::optional<PackedFileDate> date = PackFileDate(value);
    const std::optional<FileTime> time = date ? platform.LocalDateToTime(*date) : std::nullopt;
    const int error = time ? platform.SetModifiedTime(file.handle, *time, file.times).error : EINVAL;
    platform.CloseFile(file.handle);
    return error == 0 ? 0 : 1;
}

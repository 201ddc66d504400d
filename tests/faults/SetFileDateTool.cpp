// Sets one file's date through the platform layer in a process of its own:
//   set-file-date PATH YEAR MONTH DAY HOUR MINUTE SECOND
// glibc's mktime starts from the offset its previous call found, so a time
// in a summer-time overlap resolves the way a fresh program resolves it only
// in a fresh process.
#include "core/PackedFileDate.h"
#include "platform/PosixPlatform.h"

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
    const FileHandle handle = platform.OpenForReadingAndWriting(argv[1]);
    if (handle < 0) {
        return 1;
    }
    const int error = platform.FileSetDate(handle, PackFileDate(value));
    platform.FileClose(handle);
    return error == 0 ? 0 : 1;
}

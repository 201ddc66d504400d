// The media module as the program loads it: found, missing or broken.
#include "platform/MediaModule.h"
#include "tests/support/BuiltMediaModule.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The descriptor belongs to this helper: it is opened here, lent to Read and closed once Read has
// returned. A stop of true is set before the read begins, so stopping can be tested without a
// second thread.
MediaDate ReadWith(MediaModule& module, const std::string& path, bool stop = false)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    const std::atomic<bool> stopped{stop};
    const MediaDate date = module.Read(fd, stopped);
    ::close(fd);
    return date;
}

TEST(MediaModule, IsLookedForBesideTheProgramOnly)
{
    const std::string path = MediaModule::BesideProgram();
    char self[4096];
    // readlink writes no terminator, so the string below is built from the length it returns.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    std::string folder(self, static_cast<std::size_t>(length));
    // Keeps the slash: "/opt/x/prog" becomes "/opt/x/", and the path must then begin with
    // "/opt/x/../".
    folder.erase(folder.rfind('/') + 1);
    EXPECT_TRUE(path.starts_with(folder + "../")) << path;
    EXPECT_TRUE(path.ends_with("/file-date-changer/file-date-changer-media.so")) << path;
}

struct ModuleCase {
    const char* name;
    const char* content;  // of the file at the module's path; null: none there
    MediaDateProblem problem;
};

TEST(MediaModule, AMissingOrBrokenModuleGivesEveryFileAReason)
{
    TempDir dir;
    const std::string note = dir.CreateFile("IMG_20240203_123456.txt", "a note");
    const ModuleCase cases[] = {
        {"missing", nullptr, MediaDateProblem::NoReader},
        {"not a library", "no ELF here", MediaDateProblem::BadReader},
    };
    for (const ModuleCase& c : cases) {
        const std::string path = dir.Path() + "/" + c.name + ".so";
        if (c.content != nullptr) {
            dir.CreateFile(std::string(c.name) + ".so", c.content);
        }
        // One module object serves both reads of a case, so the second read meets whatever state
        // the failed first one left and must give the same reason.
        MediaModule module(path);
        for (int i = 0; i < 2; ++i) {  // the second read without trying again
            const MediaDate date = ReadWith(module, note);
            EXPECT_FALSE(date.time) << c.name;
            EXPECT_EQ(date.problem, c.problem) << c.name;
        }
    }
    // A library, but not the module: none of its entry points.
    Dl_info libc{};
    // dladdr names the loaded object that holds this address, which gives a real library's path
    // without assuming where the system keeps it. It returns 0 on failure, unlike most calls here.
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&::getpid), &libc), 0);
    MediaModule other(libc.dli_fname);
    EXPECT_EQ(ReadWith(other, note).problem, MediaDateProblem::BadReader) << libc.dli_fname;
}

TEST(MediaModule, TheBuiltModuleReadsAndStopsWhenAsked)
{
    if (!ShellHas("ffmpeg") || !ShellHas("exiftool")) {
        GTEST_SKIP() << "ffmpeg and exiftool make the test photo: not installed here";
    }
    TempDir dir;
    const std::string photo = dir.Path() + "/photo.jpg";
    // The && matters: exiftool needs the picture ffmpeg has just written.
    ASSERT_TRUE(ShellSucceeds("ffmpeg -v error -y -f lavfi -i color=c=red:s=16x16 -frames:v 1 " + ShellQuote(photo) +
                              " && exiftool -q -overwrite_original '-DateTimeOriginal=2024:02:03 12:34:56' "
                              "-SubSecTimeOriginal=5 -OffsetTimeOriginal=+09:00 " +
                              ShellQuote(photo)));
    MediaModule module(BuiltMediaModule());
    const MediaDate date = ReadWith(module, photo);
    ASSERT_TRUE(date.time) << MediaDateProblemText(date.problem);
    EXPECT_EQ(date.time->civil, (DateTime{2024, 2, 3, 12, 34, 56}));
    // The subsecond tag is a decimal fraction: "5" means .5 s, so 500,000,000 ns and not 5.
    EXPECT_EQ(date.time->nanoseconds, 500'000'000);
    EXPECT_EQ(date.time->zone, RecordedZone::Offset);
    // +09:00 is 540 minutes. The civil time above stays as written in the photo, not shifted to
    // UTC.
    EXPECT_EQ(date.time->offsetMinutes, 9 * 60);
    // The same photo was read without trouble above, so only the stop flag can cause this answer.
    EXPECT_EQ(ReadWith(module, photo, true).problem, MediaDateProblem::Unreadable);
    EXPECT_EQ(ReadWith(module, dir.CreateFile("note.txt", "a note")).problem, MediaDateProblem::NotMedia);
}

}  // namespace

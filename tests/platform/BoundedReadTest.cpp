// Files that would cost the readers without bound, or that another program
// cuts short while they are read: each gets a reason, within the limits,
// and never a signal. The files are made by other programs (ffmpeg,
// exiftool, heif-enc, python for the structural junk).
#include "platform/ByteSource.h"
#include "platform/MediaDateReader.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kDate = "2024:02:03 12:34:56";
constexpr DateTime kCivil{2024, 2, 3, 12, 34, 56};

// An ISO media file branded HEIC whose only box after the file type holds
// `levels` item property boxes, each inside the one before.
constexpr const char* kNestedBoxes =
    "import struct,sys; n=int(sys.argv[2]); "
    "open(sys.argv[1],'wb').write(struct.pack('>I4s4sI4s4s',24,b'ftyp',b'heic',0,b'mif1',b'heic')"
    "+b''.join(struct.pack('>I4s',8*(n-i),b'iprp') for i in range(n)))";

std::int64_t SizeOf(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

// The process's peak resident memory in KiB, from /proc/self/status.
long PeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "VmHWM:" && status >> value) {
            return value;
        }
    }
    return -1;
}

// Starts the peak over from the memory held now.
bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

struct Read {
    MediaDate date;
    std::int64_t served = 0;
};

Read ReadThroughSource(const std::string& path, const ReadLimits& limits = {})
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    ByteSource source = ByteSource::OfDescriptor(fd, limits);
    Read read{ReadMediaDate(source), source.BytesServed()};
    ::close(fd);
    return read;
}

class BoundedReads : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"ffmpeg", "exiftool", "python3"}) {
            if (!ShellHas(tool)) {
                GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)";
            }
        }
    }

    std::string Path(const std::string& name) const { return dir_.Path() + "/" + name; }

    // A photo of ffmpeg's (or heif-enc's) with exiftool's capture time.
    std::string Photo(const std::string& name, int side = 16)
    {
        const std::string path = Path(name);
        const std::string png = Path(name + ".png");
        EXPECT_TRUE(ShellSucceeds("ffmpeg -v error -y -f lavfi -i testsrc=s=" + std::to_string(side) + "x" +
                                  std::to_string(side) + " -frames:v 1 " + ShellQuote(png)));
        if (name.ends_with(".heic")) {
            EXPECT_TRUE(ShellSucceeds("heif-enc -q 50 -o " + ShellQuote(path) + " " + ShellQuote(png)));
        } else {
            EXPECT_TRUE(ShellSucceeds("ffmpeg -v error -y -i " + ShellQuote(png) + " " + ShellQuote(path)));
        }
        EXPECT_TRUE(ShellSucceeds("exiftool -q -overwrite_original " +
                                  ShellQuote(std::string("-DateTimeOriginal=") + kDate) + " " + ShellQuote(path)));
        return path;
    }

    std::string Nested(const std::string& name, int levels)
    {
        const std::string path = Path(name);
        EXPECT_TRUE(ShellSucceeds("python3 -c " + ShellQuote(kNestedBoxes) + " " + ShellQuote(path) + " " +
                                  std::to_string(levels)));
        return path;
    }

    TempDir dir_;
};

// exiv2 0.27 reads each box it enters whole at every level: 25,000 levels
// cost it 1.4 GB and as much memory, 100,000 levels tens of gigabytes. The
// boxes are looked at first: the file is refused after one read of it.
TEST_F(BoundedReads, BoxesNestedThousandsDeepAreRefusedAmongPhotosThatAreRead)
{
    std::vector<std::string> photos{Photo("a.jpg"), Photo("b.tif")};
    if (ShellHas("heif-enc")) {
        photos.push_back(Photo("c.heic", 64));
    } else {
        std::printf("heif-enc is not installed: no HEIC among the photos\n");
    }
    const std::vector<std::pair<std::string, int>> nested{{"nested25k.heic", 25'000}, {"nested100k.heic", 100'000}};
    const bool peakKnown = ResetPeak() && PeakKiB() > 0;
    const long peakBefore = PeakKiB();
    for (const auto& [name, levels] : nested) {
        const std::string path = Nested(name, levels);
        ASSERT_EQ(SizeOf(path), 24 + 8 * std::int64_t{levels});
        for (const std::string& photo : photos) {
            const Read read = ReadThroughSource(photo);
            ASSERT_TRUE(read.date.time) << photo << ": " << MediaDateProblemText(read.date.problem);
            EXPECT_EQ(read.date.time->civil, kCivil) << photo;
            EXPECT_LT(read.served, 1024 * 1024) << photo;
        }
        const Read read = ReadThroughSource(path);
        EXPECT_FALSE(read.date.time) << name;
        EXPECT_EQ(read.date.problem, MediaDateProblem::Unreadable) << name;
        // The file once, to look at its boxes, and nothing more.
        EXPECT_LE(read.served, SizeOf(path) + 1024) << name;
    }
    if (peakKnown) {
        EXPECT_LT(PeakKiB() - peakBefore, 32 * 1024) << "KiB more at the peak";
    }
}

struct LimitCase {
    const char* name;
    ReadLimits limits;
    MediaDateProblem problem;
};

bool AlwaysStopped(void*)
{
    return true;
}

TEST_F(BoundedReads, PastALimitAFileGetsAReasonAtOnce)
{
    const std::string photo = Photo("photo.jpg");
    ASSERT_TRUE(ReadThroughSource(photo).date.time);
    const LimitCase cases[] = {
        {"a hundred bytes", ReadLimits{100, std::chrono::milliseconds(10'000), nullptr, nullptr},
         MediaDateProblem::TooLarge},
        {"no time left", ReadLimits{1 << 20, std::chrono::milliseconds(-1), nullptr, nullptr},
         MediaDateProblem::TooSlow},
        {"stopped", ReadLimits{1 << 20, std::chrono::milliseconds(10'000), AlwaysStopped, nullptr},
         MediaDateProblem::Unreadable},
    };
    for (const LimitCase& c : cases) {
        const Read read = ReadThroughSource(photo, c.limits);
        EXPECT_FALSE(read.date.time) << c.name;
        EXPECT_EQ(read.date.problem, c.problem) << c.name << ": " << MediaDateProblemText(read.date.problem);
        EXPECT_LT(read.served, 64 * 1024) << c.name;
    }
}

struct CutCase {
    const char* name;
    std::int64_t keep;  // bytes left; negative: half the file
};

// Another program shortens the file between the reader's first read and the
// rest: TIFFs, read through a map, and a movie whose header is at its end,
// read with pread. ffmpeg writes a TIFF's directory at its end, where a cut
// leaves it past the file's end: without a guard the map would end the
// process there (SIGBUS). exiftool moves it to the start, where the map
// reads the file's first page alone.
TEST_F(BoundedReads, AFileCutShortWhileItIsReadGivesAReasonAndNoSignal)
{
    const std::string tiff = Photo("big.tif", 512);
    const std::string plainTiff = Path("plain.tif");
    ASSERT_TRUE(ShellSucceeds("ffmpeg -v error -y -i " + ShellQuote(tiff + ".png") + " " + ShellQuote(plainTiff)));
    const std::string movie = Path("movie.mp4");
    ASSERT_TRUE(ShellSucceeds("ffmpeg -v error -y -f lavfi -i testsrc=s=320x240:d=1 -c:v mpeg4 "
                              "-metadata creation_time=2024-02-03T12:34:56Z " +
                              ShellQuote(movie)));
    ASSERT_GT(SizeOf(movie), 32 * 1024);
    const CutCase cuts[] = {{"to 16 bytes", 16}, {"to 5000 bytes", 5000}, {"to half", -1}};
    for (const std::string& original : {plainTiff, tiff, movie}) {
        const MediaDate whole = ReadThroughSource(original).date;
        ASSERT_TRUE(whole.problem == MediaDateProblem::None || whole.problem == MediaDateProblem::NoDate)
            << original << ": " << MediaDateProblemText(whole.problem);
        for (const CutCase& cut : cuts) {
            const std::string path = original + ".cut";
            ASSERT_TRUE(ShellSucceeds("cp " + ShellQuote(original) + " " + ShellQuote(path)));
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ByteSource source = ByteSource::OfDescriptor(fd);
            std::byte first[16];
            ASSERT_EQ(source.ReadAt(0, first, sizeof first), 16);
            const int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(writer, 0);
            ASSERT_EQ(::ftruncate(writer, cut.keep >= 0 ? cut.keep : source.Size() / 2), 0);
            ::close(writer);
            const MediaDate date = ReadMediaDate(source);
            ::close(fd);
            EXPECT_FALSE(date.time) << original << ' ' << cut.name;
            EXPECT_EQ(date.problem, MediaDateProblem::Changed)
                << original << ' ' << cut.name << ": " << MediaDateProblemText(date.problem);
        }
    }
}

}  // namespace

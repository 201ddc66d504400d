// Capture times of photos and videos made at test time by other programs
// (ffmpeg, exiftool, heif-enc), checked against the instant an independent
// reader gives: exiftool's own reading of the tag, turned into an instant by
// GNU date. Skipped, with the reason, where a tool is missing.
#include "platform/MediaDateReader.h"
#include "platform/LocalTime.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A shell command's standard output, or nothing when it failed.
std::optional<std::string> Output(const std::string& command)
{
    // The redirect is appended to the end of the text, so in a pipeline or list it would silence
    // just the last command. The callers pass single commands.
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    std::string out;
    std::array<char, 4096> buffer{};
    // fread returns 0 at end of output or on an error, which ends the loop. A shorter last block
    // is appended by its real length, so the buffer needs no terminator.
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        out.append(buffer.data(), got);
    }
    // pclose waits for the child and gives its wait status, which is nonzero for a failing exit
    // code and for a death by signal alike. The output is drained first, since closing early could
    // kill a command that is still writing.
    const int status = ::pclose(pipe);
    if (status != 0) {
        return std::nullopt;
    }
    // Callers measure, slice and pass on the text, so the line end the tools print must go: a bare
    // date has to be exactly 10 characters long.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

// Success is the exit status alone. A command that prints nothing still yields an engaged, empty
// string and counts as succeeded.
bool Succeeds(const std::string& command)
{
    return Output(command).has_value();
}

// Makes one shell word of any text by wrapping it in single quotes, inside which the shell expands
// nothing. A single quote in the text closes the word, adds an escaped quote and opens it again:
// it's becomes 'it'\''s'.
std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// command -v is built into the shell that popen starts and fails when the name is not found. The
// name goes in unquoted, so it must be a plain word.
bool Have(const char* tool)
{
    return Succeeds(std::string("command -v ") + tool);
}

// exiftool's reading of a date tag ("2024:02:03 12:34:56.789+09:00") as an
// instant, by GNU date in the test's zone.
std::optional<FileTime> ExiftoolInstant(const std::string& path, const std::string& tag,
                                        const std::string& options = "")
{
    // With -s3 exiftool prints the bare value without the tag's name. The options go in unquoted
    // so that one string can carry several arguments, with shell quotes of its own where needed.
    std::optional<std::string> text = Output("exiftool -s3 " + options + " " + Quote("-" + tag) + " " + Quote(path));
    // "2024:02:03 12:34:56" has 19 characters. Anything shorter, such as a date alone, is no
    // instant here, and the check also makes positions 4 and 7 valid for the two writes below.
    if (!text || text->size() < 19) {
        return std::nullopt;
    }
    (*text)[4] = '-';
    (*text)[7] = '-';
    // GNU date wants dashes in the date, hence the two replaced colons. "2024-02-03
    // 12:34:56.789+09:00" comes back as "1706931296.789000000".
    const std::optional<std::string> instant = Output("date -d " + Quote(*text) + " +%s.%N");
    if (!instant) {
        return std::nullopt;
    }
    const std::size_t dot = instant->find('.');
    // %N prints nine digits, so the part after the dot is already a count of nanoseconds. A
    // fraction of .05 arrives as "050000000", which stoi reads in base ten as 50000000.
    return FileTime{std::stoll(instant->substr(0, dot)), std::stoi(instant->substr(dot + 1))};
}

MediaDate ReadFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // An EXPECT, because googletest's ASSERT macros return without a value and so cannot stand in
    // a function that returns one. Jpeg and Mp4 use EXPECT for the same reason.
    EXPECT_GE(fd, 0) << path;
    const MediaDate date = ReadMediaDate(fd);
    ::close(fd);
    return date;
}

// Hands RecordedInstant the platform's own local conversion, so a time recorded without a zone is
// compared as the zone in force reads it. Without a recorded time there is nothing to convert, and
// the result is empty.
std::optional<FileTime> Instant(const MediaDate& date)
{
    return date.time ? RecordedInstant(*date.time, LocalCivilToInstant) : std::nullopt;
}

// Text for failure messages: the problem's wording, then the instant if there is one. The
// nanoseconds are not padded, so .05 s prints as ".50000000"; read that part as a count, not as a
// decimal fraction.
std::string Describe(const MediaDate& date)
{
    std::ostringstream out;
    out << MediaDateProblemText(date.problem);
    if (const auto instant = Instant(date)) {
        out << instant->seconds << '.' << instant->nanoseconds;
    }
    return out.str();
}

class MediaFiles : public testing::Test {
protected:
    // googletest runs this once for each suite, and the parameterized suites derived from this
    // class are suites of their own. A full run in one process therefore calls the initializer
    // several times. It has run before any test body, and so before the threads of the last test
    // start.
    static void SetUpTestSuite() { InitializeMediaDateReaders(); }

    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running at all. GTEST_SKIP returns at once,
        // so the message names the first tool that is missing.
        for (const char* tool : {"ffmpeg", "exiftool"}) {
            if (!Have(tool)) {
                GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)";
            }
        }
    }

    // A tiny JPEG from ffmpeg, then exiftool's changes.
    std::string Jpeg(const std::string& name, const std::string& exiftoolArguments)
    {
        const std::string path = dir_.Path() + "/" + name;
        // The picture comes from ffmpeg's synthetic colour source, so no sample file is needed. -y
        // lets ffmpeg replace a file of that name without asking.
        EXPECT_TRUE(Succeeds("ffmpeg -v error -y -f lavfi -i color=c=red:s=16x16 -frames:v 1 " + Quote(path)));
        if (!exiftoolArguments.empty()) {
            // The arguments reach the shell as they are, so the cases quote those that contain
            // spaces. -overwrite_original keeps exiftool from leaving a backup copy beside the
            // file. With no arguments exiftool is not run, and the JPEG stays without a date.
            EXPECT_TRUE(Succeeds("exiftool -q -overwrite_original " + exiftoolArguments + " " + Quote(path)));
        }
        return path;
    }

    // A short MP4 from ffmpeg.
    std::string Mp4(const std::string& name, const std::string& ffmpegArguments)
    {
        const std::string path = dir_.Path() + "/" + name;
        // The caller's arguments stand before the output path, which makes them output options:
        // metadata, or where the header goes. mpeg4 is an encoder of ffmpeg's own, so no extra
        // codec library has to be installed.
        EXPECT_TRUE(Succeeds("ffmpeg -v error -y -f lavfi -i color=c=black:s=16x16:d=0.2 -c:v mpeg4 " +
                             ffmpegArguments + " " + Quote(path)));
        return path;
    }

    // Holds for the reader and for the tools' readings alike. Berlin is ahead of UTC all year, so
    // a local time mistaken for UTC is off by one or two hours: 2024-02-03 12:34:56 is 1706960096
    // as local time and 1706963696 as UTC.
    ScopedTimeZone zone_{"Europe/Berlin"};
    TempDir dir_;
};

// One JPEG and what must be read from it. An empty tag goes with a problem other than None; the
// zone is compared just for the cases that name a tag.
struct PhotoCase {
    const char* name;
    const char* exiftool;  // what exiftool writes into a plain JPEG
    const char* tag;       // the tag exiftool reads for the instant; empty for none
    MediaDateProblem problem;
    RecordedZone zone = RecordedZone::Local;
};

// googletest finds this by argument-dependent lookup and prints the name in its messages instead
// of the bytes of the struct.
void PrintTo(const PhotoCase& c, std::ostream* out)
{
    *out << c.name;
}

// MediaFiles already is a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class PhotoDates : public MediaFiles, public testing::WithParamInterface<PhotoCase> {};

TEST_P(PhotoDates, GiveTheInstantExiftoolReadsOrNone)
{
    const PhotoCase& c = GetParam();
    const std::string path = Jpeg(std::string(c.name) + ".jpg", c.exiftool);
    const MediaDate date = ReadFile(path);
    EXPECT_EQ(date.problem, c.problem) << Describe(date);
    // The lying cases end here: with no time there is no instant to set against exiftool's.
    if (*c.tag == '\0') {
        EXPECT_FALSE(date.time) << Describe(date);
        return;
    }
    ASSERT_TRUE(date.time);
    // The instant alone would not show whether the offset was used: "+01:00" on a February date is
    // Berlin's own offset, and ignoring it would give the same seconds.
    EXPECT_EQ(date.time->zone, c.zone);
    const std::optional<FileTime> expected = ExiftoolInstant(path, c.tag);
    ASSERT_TRUE(expected) << "exiftool gave no " << c.tag;
    EXPECT_EQ(Instant(date), expected);
}

// Where a file holds two dates or two offsets they differ, so picking the wrong one changes the
// instant. -03:30 makes 12:34:56 into 16:04:56 UTC, while +05:00 would make it 07:34:56.
// Subseconds are digits after the point: "05" is 50 ms, not 5. A # after a tag's name makes
// exiftool write the raw value without converting it, which is how the all-zero date gets into the
// file.
INSTANTIATE_TEST_SUITE_P(
    Exif, PhotoDates,
    testing::Values(
        PhotoCase{"original_local", "'-DateTimeOriginal=2024:02:03 12:34:56'", "DateTimeOriginal",
                  MediaDateProblem::None},
        PhotoCase{"original_subseconds_offset",
                  "'-DateTimeOriginal=2024:02:03 12:34:56' -SubSecTimeOriginal=789 -OffsetTimeOriginal=+09:00",
                  "SubSecDateTimeOriginal", MediaDateProblem::None, RecordedZone::Offset},
        PhotoCase{"original_subseconds_local", "'-DateTimeOriginal=2024:07:03 12:34:56' -SubSecTimeOriginal=05",
                  "SubSecDateTimeOriginal", MediaDateProblem::None},
        // OffsetTime is the offset of the last edit, not of the capture.
        PhotoCase{"edit_offset_only", "'-DateTimeOriginal=2024:02:03 12:34:56' -OffsetTime=+05:00", "DateTimeOriginal",
                  MediaDateProblem::None},
        PhotoCase{"edit_and_capture_offsets",
                  "'-DateTimeOriginal=2024:02:03 12:34:56' -OffsetTime=+05:00 -OffsetTimeOriginal=-03:30",
                  "SubSecDateTimeOriginal", MediaDateProblem::None, RecordedZone::Offset},
        PhotoCase{"original_before_create", "'-DateTimeOriginal=2024:02:03 12:34:56' '-CreateDate=2025:01:01 00:00:00'",
                  "DateTimeOriginal", MediaDateProblem::None},
        PhotoCase{"create_date_only",
                  "'-CreateDate=2024:02:03 12:34:56' -SubSecTimeDigitized=25 -OffsetTimeDigitized=+01:00",
                  "SubSecCreateDate", MediaDateProblem::None, RecordedZone::Offset},
        PhotoCase{"unknown_original_then_create",
                  "'-DateTimeOriginal#=0000:00:00 00:00:00' '-CreateDate=2024:02:03 12:34:56'", "CreateDate",
                  MediaDateProblem::None}));

// The tag names the date that must win where there are two. EXIF goes before XMP, even when EXIF
// has just its CreateDate, and within XMP photoshop:DateCreated goes before xmp:CreateDate. The
// competing dates lie months or years apart, so a wrong choice cannot pass by chance.
INSTANTIATE_TEST_SUITE_P(
    Xmp, PhotoDates,
    testing::Values(PhotoCase{"xmp_original", "'-XMP-exif:DateTimeOriginal=2024:02:03 12:34:56.5+01:00'",
                              "XMP-exif:DateTimeOriginal", MediaDateProblem::None, RecordedZone::Offset},
                    PhotoCase{"xmp_create_date", "'-XMP-xmp:CreateDate=2024:02:03 12:34:56'", "XMP-xmp:CreateDate",
                              MediaDateProblem::None},
                    PhotoCase{"xmp_photoshop", "'-XMP-photoshop:DateCreated=2024:02:03 12:34:56Z'",
                              "XMP-photoshop:DateCreated", MediaDateProblem::None, RecordedZone::Utc},
                    // The capture date before the time the file was made.
                    PhotoCase{"xmp_photoshop_before_create_date",
                              "'-XMP-photoshop:DateCreated=2014:01:01 08:00:00' "
                              "'-XMP-xmp:CreateDate=2014:06:01 10:00:00'",
                              "XMP-photoshop:DateCreated", MediaDateProblem::None},
                    PhotoCase{"exif_create_date_before_xmp",
                              "'-CreateDate=2024:02:03 12:34:56' '-XMP-photoshop:DateCreated=2014:01:01 08:00:00'",
                              "CreateDate", MediaDateProblem::None},
                    PhotoCase{
                        "exif_before_xmp",
                        "'-DateTimeOriginal=2024:02:03 12:34:56' '-XMP-exif:DateTimeOriginal=2020:01:01 00:00:00'",
                        "DateTimeOriginal", MediaDateProblem::None}));

// An XMP capture date may be a date alone: it is one, not a bad time.
TEST_F(MediaFiles, AnXmpDateAloneIsADateWithoutATimeOfDay)
{
    // These do not fit PhotoDates: ExiftoolInstant refuses a text under 19 characters, so the
    // civil fields are compared instead. In the second case the bare date must win over a
    // later-ranked one that has a time of day.
    struct {
        const char* exiftool;
        const char* tag;  // the date exiftool reads, "2014:01:01"
    } const cases[] = {
        {"'-XMP-photoshop:DateCreated=2020:05:06'", "XMP-photoshop:DateCreated"},
        {"'-XMP-photoshop:DateCreated=2014:01:01' '-XMP-xmp:CreateDate=2014:06:01 10:00:00'",
         "XMP-photoshop:DateCreated"},
        {"'-XMP-xmp:CreateDate=2019:12:31'", "XMP-xmp:CreateDate"},
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::string path = Jpeg("date_alone" + std::to_string(index++) + ".jpg", c.exiftool);
        const std::optional<std::string> written =
            Output("exiftool -s3 " + Quote(std::string("-") + c.tag) + " " + Quote(path));
        // Makes sure that exiftool stored a bare date and did not add a time, and that the slices
        // below stay within the text.
        ASSERT_TRUE(written && written->size() == 10) << c.exiftool;
        const MediaDate date = ReadFile(path);
        EXPECT_EQ(date.problem, MediaDateProblem::None) << c.exiftool << ": " << Describe(date);
        ASSERT_TRUE(date.time) << c.exiftool;
        // The clock fields are zero here, as they would be at midnight. This flag is what tells a
        // missing time of day from a real 00:00:00.
        EXPECT_FALSE(date.time->hasTimeOfDay) << c.exiftool;
        // "2014:01:01" is cut at 0, 5 and 8 into year, month and day. The parentheses around the
        // DateTime are needed because the macro would split its arguments at the commas inside the
        // braces.
        EXPECT_EQ(date.time->civil, (DateTime{std::stoi(written->substr(0, 4)), std::stoi(written->substr(5, 2)),
                                              std::stoi(written->substr(8, 2)), 0, 0, 0}))
            << c.exiftool;
    }
}

// Files that lie get no time and a reason, never a guess.
INSTANTIATE_TEST_SUITE_P(
    Lying, PhotoDates,
    testing::Values(
        PhotoCase{"no_date", "", "", MediaDateProblem::NoDate},
        // EXIF's "unknown": no date, and the name may speak.
        PhotoCase{"zero_date", "'-DateTimeOriginal#=0000:00:00 00:00:00'", "", MediaDateProblem::NoDate},
        PhotoCase{"blank_date", "'-DateTimeOriginal#=                   ' '-CreateDate#=    :  :     :  :  '", "",
                  MediaDateProblem::NoDate},
        PhotoCase{"february_30", "'-DateTimeOriginal#=2024:02:30 12:34:56' '-CreateDate=2024:02:03 12:34:56'", "",
                  MediaDateProblem::BadDate},
        PhotoCase{"offset_99", "'-DateTimeOriginal=2024:02:03 12:34:56' '-OffsetTimeOriginal#=+99:00'", "",
                  MediaDateProblem::BadDate},
        PhotoCase{"before_1970", "'-DateTimeOriginal#=1969:12:31 23:59:59'", "", MediaDateProblem::BadDate}));

TEST_F(MediaFiles, ATruncatedHeaderGivesNoTime)
{
    const std::string path =
        Jpeg("whole.jpg", "'-DateTimeOriginal=2024:02:03 12:34:56' -SubSecTimeOriginal=5 -OffsetTimeOriginal=+09:00");
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Cut inside the EXIF segment, at a few places.
    for (const std::size_t size : {std::size_t{2}, std::size_t{30}, std::size_t{100}, std::size_t{200}}) {
        const std::string cut = dir_.CreateFile("cut" + std::to_string(size) + ".jpg", bytes.substr(0, size));
        const MediaDate date = ReadFile(cut);
        EXPECT_FALSE(date.time) << size << ": " << Describe(date);
        // Two bytes are just the JPEG start marker, yet even that must be reported as a broken
        // photo and not as NotMedia or NoDate.
        EXPECT_EQ(date.problem, MediaDateProblem::Unreadable) << size;
    }
}

TEST_F(MediaFiles, AVideoWithItsHeaderCutShortGivesNoTime)
{
    // The header first, so that a cut falls inside it.
    const std::string path = Mp4("whole.mp4", "-metadata creation_time=2024-02-03T12:34:56Z -movflags +faststart");
    // Shows that the whole file does give a time, so the missing times below come from the cuts.
    ASSERT_TRUE(ReadFile(path).time);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Just past the movie header's creation time, then further in.
    for (const std::size_t size : {std::size_t{60}, std::size_t{120}, std::size_t{300}}) {
        const std::string cut = dir_.CreateFile("cut" + std::to_string(size) + ".mp4", bytes.substr(0, size));
        const MediaDate date = ReadFile(cut);
        EXPECT_FALSE(date.time) << size << ": " << Describe(date);
        // The shortest piece still holds the creation time in full. A time from a header that
        // breaks off later must not be taken.
        EXPECT_EQ(date.problem, MediaDateProblem::Unreadable) << size;
    }
}

// Whatever its size: a file that is no photo or video by its first bytes
// may have a date in its name.
TEST_F(MediaFiles, NotAPhotoNorAVideo)
{
    // Among these are near misses: a RIFF container that holds sound, and the first three bytes of
    // TIFF's four-byte signature. The RIFF text needs its length of 16 spelled out, since a plain
    // literal would end at the first zero byte.
    for (const std::string& content :
         {std::string(), std::string("x"), std::string("plain text\n"), std::string("a note of thirty bytes, or so\n"),
          std::string(5000, '\0'), std::string("RIFF\x10\0\0\0WAVEfmt ", 16), std::string("II*")}) {
        // The name carries a date on purpose. The reader is handed a descriptor and no name, so
        // the answer has to come from the content.
        const MediaDate date = ReadFile(dir_.CreateFile("IMG_20240203_123456.txt", content));
        EXPECT_FALSE(date.time) << content;
        EXPECT_EQ(date.problem, MediaDateProblem::NotMedia) << content;
    }
}

// A photo by its first bytes whose header is broken or lies: a reason, never
// "no date", which would let the name guess.
TEST_F(MediaFiles, APhotoWithABrokenHeaderIsUnreadable)
{
    const auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // The trailing space lets this be joined directly to a quoted path further down.
    const std::string date = "'-DateTimeOriginal=2024:02:03 12:34:56' ";
    // ffmpeg's JPEG begins with its JFIF segment; exiftool puts EXIF after it.
    const std::string jpeg = bytesOf(Jpeg("whole.jpg", date));
    ASSERT_GT(jpeg.size(), 6u);
    // After the two-byte start marker and the two-byte segment marker comes a big-endian length
    // that counts itself but not the marker, so the segment ends at 4 + length: a length of 16
    // ends at byte 20. The casts to unsigned char stop bytes of 0x80 and above from turning
    // negative.
    const std::size_t firstSegment =
        4 + ((std::size_t{static_cast<unsigned char>(jpeg[4])} << 8) | static_cast<unsigned char>(jpeg[5]));
    const std::string png = dir_.Path() + "/whole.png";
    ASSERT_TRUE(Succeeds("ffmpeg -v error -y -f lavfi -i color=c=blue:s=64x64 -frames:v 1 " + Quote(png)));
    const std::string tiffPath = dir_.Path() + "/whole.tif";
    // Made from the PNG before either file has a date. The exiftool call after it then writes the
    // same date into both.
    ASSERT_TRUE(Succeeds("ffmpeg -v error -y -i " + Quote(png) + " " + Quote(tiffPath)));
    ASSERT_TRUE(Succeeds("exiftool -q -overwrite_original " + date + Quote(tiffPath) + " " + Quote(png)));
    const std::string tiff = bytesOf(tiffPath);
    // "II" marks little-endian order, which the patch below relies on. The length is given because
    // the fourth byte is zero and would end a plain literal.
    ASSERT_EQ(tiff.substr(0, 4), std::string("II*\0", 4));
    ASSERT_TRUE(ReadFile(tiffPath).time);
    // The first directory's offset, little-endian as ffmpeg writes it, past the end.
    std::string pastEnd = tiff;
    const std::uint32_t offset = static_cast<std::uint32_t>(tiff.size()) + 1000;
    for (int i = 0; i < 4; ++i) {
        // Bytes 4 to 7 of a TIFF hold the offset of its first directory, lowest byte first: 5000,
        // which is 0x1388, becomes 88 13 00 00.
        pastEnd[4 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
    }
    // The second JPEG ends exactly between two segments, so no segment is damaged, but the picture
    // never starts; that must not pass for a photo without a date. The PNG's signature and first
    // chunk take 33 bytes, so a cut at 40 falls one byte short of the end of the next chunk's
    // 8-byte head.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"jpeg_start_only.jpg", jpeg.substr(0, 2)},
        {"jpeg_first_segment_only.jpg", jpeg.substr(0, firstSegment)},
        {"tiff_cut_at_200.tif", tiff.substr(0, 200)},
        {"tiff_directory_past_its_end.tif", pastEnd},
        {"png_cut_at_40.png", bytesOf(png).substr(0, 40)},
    };
    for (const auto& c : cases) {
        const MediaDate read = ReadFile(dir_.CreateFile(c.name, c.bytes));
        EXPECT_FALSE(read.time) << c.name << ": " << Describe(read);
        EXPECT_EQ(read.problem, MediaDateProblem::Unreadable) << c.name << ": " << Describe(read);
    }
}

TEST_F(MediaFiles, HeicTiffAndPngAreReadToo)
{
    const std::string png = dir_.Path() + "/source.png";
    ASSERT_TRUE(Succeeds("ffmpeg -v error -y -f lavfi -i color=c=blue:s=64x64 -frames:v 1 " + Quote(png)));
    std::vector<std::string> files;
    const std::string tiff = dir_.Path() + "/raw-like.tif";
    ASSERT_TRUE(Succeeds("ffmpeg -v error -y -i " + Quote(png) + " " + Quote(tiff)));
    files.push_back(tiff);
    const std::string pngWithDate = dir_.Path() + "/photo.png";
    // The date goes into a copy, so source.png stays undated and the HEIC made from it below gets
    // its date from exiftool alone.
    ASSERT_TRUE(Succeeds("cp " + Quote(png) + " " + Quote(pngWithDate)));
    files.push_back(pngWithDate);
    if (Have("heif-enc")) {
        const std::string heic = dir_.Path() + "/photo.heic";
        ASSERT_TRUE(Succeeds("heif-enc -q 50 -o " + Quote(heic) + " " + Quote(png)));
        files.push_back(heic);
    } else {
        // A message and not a skip, so that TIFF and PNG are still checked without the HEIC
        // encoder.
        std::printf("heif-enc is not installed: HEIC not checked\n");
    }
    for (const std::string& path : files) {
        // Berlin's clocks skip 02:59:58 on this day, so the offset has to be honoured: with +02:00
        // it is 1711846798, while the local reading of the gap gives 1711850398, an hour later.
        // The six subsecond digits stand for 123456000 ns.
        ASSERT_TRUE(Succeeds("exiftool -q -overwrite_original '-DateTimeOriginal=2024:03:31 02:59:58' "
                             "-SubSecTimeOriginal=123456 -OffsetTimeOriginal=+02:00 " +
                             Quote(path)))
            << path;
        const MediaDate date = ReadFile(path);
        ASSERT_TRUE(date.time) << path << ": " << Describe(date);
        EXPECT_EQ(Instant(date), ExiftoolInstant(path, "SubSecDateTimeOriginal")) << path;
    }
}

TEST_F(MediaFiles, VideosGiveTheHeaderTimeAsUtcAndApplesWithItsOffset)
{
    const std::string utc = Mp4("header.mp4", "-metadata creation_time=2024-02-03T12:34:56Z");
    MediaDate date = ReadFile(utc);
    ASSERT_TRUE(date.time) << Describe(date);
    EXPECT_EQ(date.time->zone, RecordedZone::Utc);
    // QuickTimeUTC makes exiftool take the stored time as UTC and show it in local time, and %z
    // adds the offset for GNU date: "2024:02:03 13:34:56+0100". Without them the UTC digits would
    // be read as Berlin time, an hour too early.
    EXPECT_EQ(Instant(date),
              ExiftoolInstant(utc, "QuickTime:CreateDate", "-api QuickTimeUTC -d '%Y:%m:%d %H:%M:%S%z'"));
    EXPECT_EQ(Instant(date), (FileTime{1706963696, 0}));

    // The header says 2020 and Apple's key 2024, so the instant shows which of the two was used:
    // the key has to win.
    const std::string apple = Mp4("apple.mov", "-metadata creation_time=2020-01-01T00:00:00Z");
    ASSERT_TRUE(
        Succeeds("exiftool -q -overwrite_original '-Keys:CreationDate=2024:02:03 12:34:56+09:00' " + Quote(apple)));
    date = ReadFile(apple);
    ASSERT_TRUE(date.time) << Describe(date);
    EXPECT_EQ(date.time->zone, RecordedZone::Offset);
    EXPECT_EQ(Instant(date), ExiftoolInstant(apple, "Keys:CreationDate"));
    // 12:34:56 at +09:00 is 03:34:56 UTC. Written out as a number, it also catches a mistake that
    // the reader and the tools would share.
    EXPECT_EQ(Instant(date), (FileTime{1706931296, 0}));

    // ffmpeg writes a header time of zero when it is given none.
    date = ReadFile(Mp4("zero.mp4", ""));
    EXPECT_EQ(date.problem, MediaDateProblem::NoDate) << Describe(date);
    EXPECT_FALSE(date.time);
}

// Makes the movie header of an MP4 from ffmpeg (moov last, version 0) a
// version-1 header, whose times are 64 bits, with the given creation time.
constexpr const char* kVersion1Header = R"(
import struct, sys
path, created = sys.argv[1], int(sys.argv[2])
data = open(path, 'rb').read()
movie = data.rfind(b'moov') - 4
header = data.find(b'mvhd', movie) - 4
size = struct.unpack('>I', data[header:header + 4])[0]
body = data[header + 8:header + size]
assert body[0] == 0
duration = struct.unpack('>I', body[16:20])[0]
body = b'\x01' + body[1:4] + struct.pack('>QQ', created, created) + body[12:16] + struct.pack('>Q', duration) + body[20:]
data = data[:header] + struct.pack('>I', len(body) + 8) + b'mvhd' + body + data[header + size:]
data = data[:movie] + struct.pack('>I', struct.unpack('>I', data[movie:movie + 4])[0] + 12) + data[movie + 4:]
open(path, 'wb').write(data)
)";

// A movie whose header time is set in one of two ways, by exiftool or by the script above; no case
// uses both. The instant counts just where the problem is None.
struct HeaderCase {
    const char* name;                       // with the extension that picks ffmpeg's muxer
    const char* createDate;                 // what exiftool writes as the header's time (UTC); empty: ffmpeg's zero
    std::optional<std::uint64_t> version1;  // the header made version 1 with this raw time
    MediaDateProblem problem;
    std::int64_t instant = 0;  // with a time
};

void PrintTo(const HeaderCase& c, std::ostream* out)
{
    *out << c.name;
}

class MovieHeaderTimes : public MediaFiles, public testing::WithParamInterface<HeaderCase> {};

// The header counts from 1904. A time before 1970 there, which libavformat
// would take as seconds since 1970 (1950 as 2016), is none.
TEST_P(MovieHeaderTimes, BeforeNineteenSeventyInTheHeadersOwnEpochIsNone)
{
    const HeaderCase& c = GetParam();
    const std::string path = Mp4(c.name, "");
    if (*c.createDate != '\0') {
        ASSERT_TRUE(Succeeds("exiftool -q -overwrite_original -api QuickTimeUTC " +
                             Quote(std::string("-QuickTime:CreateDate=") + c.createDate) + " " + Quote(path)));
    }
    if (c.version1) {
        // Asked here and not in SetUp, so that the cases without a version-1 header run without
        // Python.
        if (!Have("python3")) {
            GTEST_SKIP() << "python3 is not installed";
        }
        // The script has line breaks and single quotes of its own; Quote turns it into one
        // argument. The time goes in as decimal text, and even 2^63 fits the script's unsigned
        // 64-bit field.
        ASSERT_TRUE(
            Succeeds("python3 -c " + Quote(kVersion1Header) + " " + Quote(path) + " " + std::to_string(*c.version1)));
    }
    const MediaDate date = ReadFile(path);
    EXPECT_EQ(date.problem, c.problem) << Describe(date);
    if (c.problem != MediaDateProblem::None) {
        EXPECT_FALSE(date.time) << Describe(date);
        return;
    }
    ASSERT_TRUE(date.time);
    EXPECT_EQ(date.time->zone, RecordedZone::Utc);
    EXPECT_EQ(Instant(date), (FileTime{c.instant, 0}));
    EXPECT_EQ(Instant(date),
              ExiftoolInstant(path, "QuickTime:CreateDate", "-api QuickTimeUTC -d '%Y:%m:%d %H:%M:%S%z'"));
}

// 1904 to 1970 is 2082844800 seconds, so the raw 3703129689 is 1620284889, the same instant as the
// exiftool-written 2021 case. The raw 1464782400 falls in June 1950 and is below that distance,
// hence NoDate; 1969:12:31 23:59:59 misses it by one second. 2^63 is a time, but beyond year 9999,
// so it is BadDate and not NoDate.
INSTANTIATE_TEST_SUITE_P(
    Epoch, MovieHeaderTimes,
    testing::Values(HeaderCase{"zero.mp4", "", std::nullopt, MediaDateProblem::NoDate},
                    HeaderCase{"first_second.mp4", "1904:01:01 00:00:01+00:00", std::nullopt, MediaDateProblem::NoDate},
                    HeaderCase{"in_1950.mov", "1950:06:01 12:00:00+00:00", std::nullopt, MediaDateProblem::NoDate},
                    HeaderCase{"in_1969.mp4", "1969:12:31 23:59:59+00:00", std::nullopt, MediaDateProblem::NoDate},
                    HeaderCase{"in_2021.mov", "2021:05:06 07:08:09+00:00", std::nullopt, MediaDateProblem::None,
                               1'620'284'889},
                    HeaderCase{"version1_1950.mp4", "", 1'464'782'400, MediaDateProblem::NoDate},
                    HeaderCase{"version1_2021.mp4", "", 3'703'129'689, MediaDateProblem::None, 1'620'284'889},
                    HeaderCase{"version1_past_9999.mp4", "", std::uint64_t{1} << 63, MediaDateProblem::BadDate}));

// A counter of this process's reads from /proc/self/io ("rchar:" bytes,
// "syscr:" calls); -1 where it cannot be read.
long long ReadCounter(const std::string& name)
{
    // Opened afresh for each reading to get current numbers. The counters cover the whole process,
    // so a read on another thread in between would be counted too.
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        // The stream splits at white space, so the key keeps its colon and the name must be given
        // with it.
        if (key == name) {
            return value;
        }
    }
    return -1;
}

TEST_F(MediaFiles, AVideoIsReadOnlyAsFarAsItsHeader)
{
    // Some 45 MB of media data, the header after it, as ffmpeg writes a MOV.
    const std::string path = dir_.Path() + "/big.mov";
    // 50 raw frames of 640 x 480 x 3 bytes are 46080000 bytes. Without +faststart ffmpeg writes
    // the header last, so the reader has to seek past the frames to reach it.
    ASSERT_TRUE(Succeeds("ffmpeg -v error -y -f lavfi -i testsrc=s=640x480:d=2:r=25 -c:v rawvideo -pix_fmt rgb24 "
                         "-metadata creation_time=2024-02-03T12:34:56Z " +
                         Quote(path)));
    const auto readSoFar = [] { return ReadCounter("rchar:"); };
    const long long before = readSoFar();
    if (before < 0) {
        GTEST_SKIP() << "/proc/self/io cannot be read here";
    }
    const MediaDate date = ReadFile(path);
    const long long read = readSoFar() - before;
    ASSERT_TRUE(date.time) << Describe(date);
    EXPECT_EQ(Instant(date), (FileTime{1706963696, 0}));
    // rchar counts the bytes that read calls return, whether from disk or cache, and seeking adds
    // nothing. The limit is about 1% of the file, with room for the counter's own small reading.
    EXPECT_LT(read, 512 * 1024) << "bytes read of a 45 MB movie";
}

// On a share every call waits for the server: a photo's header, format
// told and all, is one read.
TEST_F(MediaFiles, APhotoIsOneReadFromTheFileSystem)
{
    const std::string path =
        Jpeg("one.jpg", "'-DateTimeOriginal=2024:02:03 12:34:56' -SubSecTimeOriginal=5 -OffsetTimeOriginal=+09:00");
    // Opened here and not through ReadFile, so that just the ReadMediaDate call lies between the
    // second and third readings.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // What reading the counter costs itself, between two readings.
    const long long first = ReadCounter("syscr:");
    const long long second = ReadCounter("syscr:");
    if (first < 0) {
        ::close(fd);
        GTEST_SKIP() << "/proc/self/io cannot be read here";
    }
    const MediaDate date = ReadMediaDate(fd);
    const long long third = ReadCounter("syscr:");
    ::close(fd);
    ASSERT_TRUE(date.time) << Describe(date);
    // One reading of the counter costs second - first, and the last interval holds that cost plus
    // the photo's reads. With 40, 42 and 45 that is 3 - 2 = 1.
    EXPECT_EQ((third - second) - (second - first), 1);
}

TEST_F(MediaFiles, AFifoIsNeverRead)
{
    // The write end stays open and nothing is written, so a read would see neither data nor end of
    // file. The answer must come from the kind of descriptor.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const MediaDate date = ReadMediaDate(ends[0]);  // would wait for ever if it read
    EXPECT_EQ(date.problem, MediaDateProblem::Unreadable);
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST_F(MediaFiles, SeveralThreadsAtOnceReadWhatOneReadsAndMemoryTheSame)
{
    // Different paths through the reader: EXIF, XMP, a date that is refused, and a video.
    std::vector<std::string> files{
        Jpeg("a.jpg", "'-DateTimeOriginal=2024:02:03 12:34:56' -SubSecTimeOriginal=1 -OffsetTimeOriginal=+09:00"),
        Jpeg("b.jpg", "'-XMP-exif:DateTimeOriginal=2024:02:03 12:34:56.5+01:00'"),
        Jpeg("c.jpg", "'-DateTimeOriginal#=2024:02:30 12:34:56'"),
        Mp4("d.mp4", "-metadata creation_time=2024-02-03T12:34:56Z"),
    };
    std::vector<MediaDate> alone;
    for (const std::string& path : files) {
        alone.push_back(ReadFile(path));
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The overload for bytes in memory must agree with the one for a descriptor, in the time
        // as well as in the problem.
        const MediaDate fromMemory = ReadMediaDate(std::as_bytes(std::span(bytes.data(), bytes.size())));
        EXPECT_EQ(fromMemory.time, alone.back().time) << path;
        EXPECT_EQ(fromMemory.problem, alone.back().problem) << path;
    }
    // One counter for each thread, so no two threads write the same element and no lock is needed.
    // They are read after the joins.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference and outlives the threads, which are joined before the function ends.
        threads.emplace_back([&, t] {
            // 4 threads with 50 rounds over 4 files make 800 reads, all set against the results
            // found before the threads started.
            for (int round = 0; round < 50; ++round) {
                for (std::size_t i = 0; i < files.size(); ++i) {
                    const int fd = ::open(files[i].c_str(), O_RDONLY | O_CLOEXEC);
                    const MediaDate date = ReadMediaDate(fd);
                    ::close(fd);
                    if (date.time != alone[i].time || date.problem != alone[i].problem) {
                        ++mismatches[t];
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace

// Measures the program against standard tools, side by side in one run:
// each row alternates ours and the reference, several rounds, and compares
// medians. Prints a Markdown table. Data is generated in a temporary
// directory and removed afterwards.
//
//   usage: bench_runner [ROUNDS] [startup]   (needs an X display for the start-up rows)
//   "startup": only the start-up and memory rows of 100 and 100,000 files.
#include "bench/BenchSupport.h"
#include "core/dates/PackedFileDate.h"
#include "core/plans/PlanJob.h"
#include "platform/PosixPlatform.h"
#include "ui/browse/BrowserItems.h"
#include "ui/browse/BrowsingSession.h"
#include "ui/browse/TDirectoryListBox.h"
#include "ui/browse/TFileListBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Generates folders of empty files and directories, times the program's own widgets and change run
// on them in process, and starts standard tools and whole programs as children for comparison.
// Results meet in one vector of rows in main, which is printed at the very end, after the
// generated folders are removed. Order matters: the folder of 100,000 files serves several
// sections, and the time to list it must be known before the start-up rows, which add it to their
// allowance. A failed command or a wrong count ends the process with 1 before any table appears; a
// missed target gives 3.
extern char** environ;

namespace {

using bench::Median;
using bench::MillisecondsSince;
using bench::SteadyClock;
using bench::Unstopped;

// Runs a command with its output discarded; returns wall milliseconds.
double TimeProcess(const std::vector<std::string>& args, const std::string& directory, std::string* output = nullptr)
{
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr) {
        if (::pipe(pipeFds) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        // The child's standard output becomes the pipe's write end. These actions run in the child
        // in the order they were added, so the parent's own descriptors stay as they are.
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // Changes the working directory of the child alone. The touch row depends on it, since it
    // passes bare file names.
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    std::vector<char*> argv;
    for (const auto& arg : args) {
        // The spawn call takes pointers to non-const char but does not write through them. They
        // point into args, which outlives the call.
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    // The clock starts before the spawn, so creating and loading the process count towards the
    // tool's time.
    const auto start = SteadyClock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    // The parent's write end has to be closed first, because read reports the end only when no
    // write end is open. The output is drained before the wait; a child that filled the pipe would
    // otherwise block while the parent waited for it.
    if (output != nullptr) {
        ::close(pipeFds[1]);
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
            output->append(buffer, static_cast<std::size_t>(got));
        }
        ::close(pipeFds[0]);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const double elapsed = MillisecondsSince(start);
    posix_spawn_file_actions_destroy(&actions);
    // A command that failed or was killed gives no usable time, so the whole benchmark ends here
    // instead of recording it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", args[0].c_str());
        std::exit(1);
    }
    return elapsed;
}

std::string MakeTempDir()
{
    const char* base = std::getenv("TMPDIR");
    // mkdtemp replaces the six X characters in place, which is why the pattern is a mutable string
    // and is itself the result. An empty TMPDIR counts as unset.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/fdc-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

// count files named like "file-000123.ext"; a quarter .txt, a quarter .doc, half .dat.
std::vector<std::string> MakeFiles(const std::string& directory, int count)
{
    // Picked by i % 4, so of 100,000 files 25,000 end in .txt and 25,000 in .doc. Together they
    // are the 50,000 rows that the check on the "*.txt;*.doc" mask expects.
    static const char* kExtensions[] = {".txt", ".dat", ".doc", ".dat"};
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    char name[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "file-%06d%s", (i * 7919) % count, kExtensions[i % 4]);
        const int fd = ::open((directory + "/" + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror(name);
            std::exit(1);
        }
        ::close(fd);
        names.emplace_back(name);
    }
    return names;
}

// count empty directories named like "dir-000123".
void MakeDirectories(const std::string& directory, int count)
{
    char name[64];
    for (int i = 0; i < count; ++i) {
        // The multiplier scatters the numbers so that creation order differs from name order: with
        // 200,000 directories, i = 1 gives 7919 and i = 26 gives 205894 - 200000 = 5894. It shares
        // no factor with that count, so no number comes twice; a repeated name would make mkdir
        // fail.
        std::snprintf(name, sizeof name, "dir-%06d", (i * 7919) % count);
        if (::mkdir((directory + "/" + name).c_str(), 0755) != 0) {
            std::perror(name);
            std::exit(1);
        }
    }
}

// The longest the window's thread went without turning its event loop: a
// timer due every 2 ms notes the longest gap between two of its turns.
class StallWatch {
public:
    StallWatch()
    {
        timer_.setInterval(2);
        // The callback holds this, so the watch must stay where it was built. Destroying it
        // destroys the timer and with it the connection.
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        last_ = SteadyClock::now();
        timer_.start();
    }
    double Longest()
    {
        // Counts the stretch since the last tick as well, so a block that has just ended is seen
        // even if the timer has not fired since.
        Tick();
        return longest_;
    }

private:
    void Tick()
    {
        const auto now = SteadyClock::now();
        // A blocked event loop shows up as a late tick: turns at 2 ms and then at 45 ms record a
        // gap of 43 ms. An idle loop still reports about the timer's own interval.
        longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
        last_ = now;
    }

    QTimer timer_;
    SteadyClock::time_point last_;
    double longest_ = 0;
};

// Turns the event loop until the signal comes (at once when done() already holds).
template <class Sender, class Signal> void WaitFor(Sender* sender, Signal signal, const std::function<bool()>& done)
{
    QEventLoop loop;
    // Connected before done() is asked, so a signal cannot slip by between the check and the wait.
    // If the work has already finished, the loop is not entered, as it would wait for a signal
    // that was already sent.
    const auto connection = QObject::connect(sender, signal, &loop, &QEventLoop::quit);
    if (!done()) {
        loop.exec();
    }
    QObject::disconnect(connection);
}

// Lets posted layout and paint work run, as a shown window would.
void Settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// A file list with a browsing session of its own, as the main window has.
struct SessionList {
    // Declared before the list, which is constructed from it. Members are destroyed in reverse, so
    // the session outlives the list.
    BrowsingSession session;
    TFileListBox list{session};
};

// Milliseconds from asking for the directory until the list holds its entries.
double ListAndWait(SessionList& shown, const std::string& directory)
{
    const auto start = SteadyClock::now();
    shown.session.Open({directory});
    WaitFor(&shown.list, &TFileListBox::ListCompleted, [&] { return shown.list.IsListComplete(); });
    return MillisecondsSince(start);
}

int RowsOf(const TFileListBox& list)
{
    return list.model()->rowCount();
}

// Milliseconds until every row the list shows has its date, turning the event loop.
double DatesOfTheFirstScreen(TFileListBox& list)
{
    const auto start = SteadyClock::now();
    // The extra row covers one that is partly visible at the bottom: a viewport 100 high with rows
    // of 30 would give 3 + 1 = 4. The minimum keeps short lists in range, and an empty list counts
    // as dated at once.
    const int rows = std::min(list.model()->rowCount(), list.viewport()->height() / BrowserItems::kRowHeight + 1);
    auto dated = [&] {
        for (int row = 0; row < rows; ++row) {
            if (list.model()->index(row, 0).data(BrowserItems::LastWriteTextRole).toString().isEmpty()) {
                return false;
            }
        }
        return true;
    };
    // There is no time limit: this returns when each of those rows has a non-empty date text, so
    // the caller must have a listing whose dates will arrive.
    while (!dated()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return MillisecondsSince(start);
}

// One comparison. Both figures share the unit, and whether the target is met is decided by whoever
// builds the row, since the target itself is just text. Rows given for reference carry true, so
// they cannot fail the run.
struct Row {
    std::string what;
    double ours;
    std::string reference;
    double theirs;
    std::string unit;
    std::string target;
    bool met;
};

void PrintTable(const std::vector<Row>& rows)
{
    std::printf("| What | Ours | Reference (same run) | Ratio | Target | Met |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Row& row : rows) {
        // The ratio is ours divided by the reference, 30 against 20 printing 1.50. A reference of
        // zero prints 0.00 instead of dividing by it.
        std::printf("| %s | %.1f %s | %s: %.1f %s | %.2f | %s | %s |\n", row.what.c_str(), row.ours, row.unit.c_str(),
                    row.reference.c_str(), row.theirs, row.unit.c_str(), row.theirs > 0 ? row.ours / row.theirs : 0.0,
                    row.target.c_str(), bench::Met(row.met));
    }
}

struct StartUp {
    double milliseconds;
    double mebibytes;
};

// The figures come from what the timer program prints. The time TimeProcess returns is ignored,
// because it would also include starting and ending the timer itself.
StartUp TimeStartUp(const std::string& program, const std::string& directory, const char* argument = nullptr)
{
    std::string output;
    std::vector<std::string> args = {FDC_MAP_TIMER, directory, program};
    if (argument != nullptr) {
        args.emplace_back(argument);
    }
    TimeProcess(args, directory, &output);
    long long microseconds = 0;
    long kibibytes = 0;
    // Both numbers must be there, microseconds first and then KiB. An output of "250000 51200"
    // becomes 250.0 ms and 50.0 MiB.
    if (std::sscanf(output.c_str(), "%lld %ld", &microseconds, &kibibytes) != 2) {
        std::fprintf(stderr, "map timer said: %s\n", output.c_str());
        std::exit(1);
    }
    return {static_cast<double>(microseconds) / 1000.0, static_cast<double>(kibibytes) / 1024.0};
}

}  // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to one round. The word "startup" is
    // looked for in the second argument alone, so a round count has to come before it.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const bool all = argc <= 2 || std::string(argv[2]) != "startup";
    const bool haveDisplay = std::getenv("DISPLAY") != nullptr;
    // The runner itself never shows a window; the programs it starts do.
    int qtArgc = 3;
    // Qt takes its arguments as writable strings and keeps referring to them, so the arrays and
    // the count must live as long as the application object. Choosing the platform here and not in
    // the environment leaves the started programs on their own default.
    char platformFlag[] = "-platform";
    char offscreen[] = "offscreen";
    char* qtArgv[] = {argv[0], platformFlag, offscreen, nullptr};
    QApplication app(qtArgc, qtArgv);

    std::vector<Row> rows;
    const std::string big = MakeTempDir();
    const std::string few = MakeTempDir();
    const std::string touched = MakeTempDir();
    std::fprintf(stderr, "generating 100,000 + 100 + 10,000 files...\n");
    MakeFiles(big, 100000);
    MakeFiles(few, 100);
    const std::vector<std::string> changeNames = MakeFiles(touched, 10000);

    double listEverything = 0;
    // These stay empty in the short mode, and the removal at the end skips empty names.
    std::string million, folders, files200k;
    if (all) {
        // Listing: read, filter, sort, model ready.
        for (const char* mask : {"*.*", "*.txt;*.doc"}) {
            std::vector<double> ours, raw, sorted;
            for (int round = 0; round < rounds; ++round) {
                SessionList shown;
                shown.session.SetMask(mask);
                ours.push_back(ListAndWait(shown, big));
                // A listing that is short or too long would make the time meaningless, so the row
                // count is checked before the reference is run.
                if (RowsOf(shown.list) != (std::string(mask) == "*.*" ? 100000 : 50000)) {
                    std::fprintf(stderr, "listed %d files\n", RowsOf(shown.list));
                    return 1;
                }
                raw.push_back(TimeProcess({"ls", "-1", "-f", big}, big));
                sorted.push_back(TimeProcess({"ls", "-1", big}, big));
            }
            const double o = Median(ours), r = Median(raw), s = Median(sorted);
            if (std::string(mask) == "*.*") {
                listEverything = o;
            }
            // The same median is held to two references: at most twice the unsorted read, and
            // below the sorted one. With 30 ms for ls -1 -f and 70 ms for ls -1, 50 ms of ours
            // meets both.
            rows.push_back({std::string("List 100,000 files, mask \"") + mask + "\"", o, "ls -1 -f", r, "ms",
                            "≤ 2× ls -1 -f", o <= 2 * r});
            rows.push_back({std::string("List 100,000 files, mask \"") + mask + "\"", o, "ls -1 (sorted)", s, "ms",
                            "< ls -1", o < s});
        }

        // The change loop with the real POSIX layer over 10,000 selected files.
        {
            std::vector<double> ours, theirs;
            PosixPlatform platform;
            FileSet files(touched);
            for (const std::string& name : changeNames) {
                files.Add(name, false);
            }
            for (int round = 0; round < rounds; ++round) {
                // Another even second each round, so that every file really changes.
                const int second = 2 * (round % 30);
                const std::optional<FileTime> time =
                    platform.LocalDateToTime(*PackFileDate({2024, 5, 6, 12, 34, second, 0}, kLastSettableYear));
                PlanJob job(std::make_shared<const Plan>(Plan::SetAll(files, time, kPackedSecondStepNs)));
                Unstopped observer;
                // The plan and the job are built before the clock starts, so this times the
                // execution alone.
                auto start = SteadyClock::now();
                job.Exec(platform, observer);
                ours.push_back(MillisecondsSince(start));
                if (job.TakeResult().done != files.Size()) {
                    std::fprintf(stderr, "the change stopped early\n");
                    return 1;
                }
                // The date is a day later than ours, so each side finds the other's date on the
                // files and has a real change to make. The seconds run from 10 to 39 as second
                // goes from 0 to 58, and so keep two digits.
                std::vector<std::string> touchArgs = {"touch", "-m", "-d",
                                                      "2024-05-07 12:34:" + std::to_string(10 + second / 2)};
                touchArgs.insert(touchArgs.end(), changeNames.begin(), changeNames.end());
                theirs.push_back(TimeProcess(touchArgs, touched));
            }
            const double o = Median(ours), t = Median(theirs);
            rows.push_back(
                {"Change the date of 10,000 files", o, "touch -m -d", t, "ms", "≤ 1.2× touch", o <= 1.2 * t});
        }

        // The selection walk stays linear: every other entry selected, 50,000 vs 100,000 entries.
        {
            SessionList shown;
            TFileListBox& list = shown.list;
            ListAndWait(shown, big);
            // Selecting every other row leaves no neighbours to join, so each selected row is a
            // range of its own. Building the selection is not timed; counting and walking it is.
            auto walk = [&](int entries) {
                QItemSelection selection;
                for (int row = 0; row < entries; row += 2) {
                    const QModelIndex index = list.model()->index(row, 0);
                    selection.select(index, index);
                }
                list.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
                std::vector<double> times;
                for (int round = 0; round < rounds; ++round) {
                    auto start = SteadyClock::now();
                    const int count = list.SelectedCount();
                    const std::vector<int> indices = list.SelectedIndices();
                    times.push_back(MillisecondsSince(start));
                    if (count != entries / 2 || static_cast<int>(indices.size()) != count) {
                        std::fprintf(stderr, "selection walk miscounted\n");
                        std::exit(1);
                    }
                }
                return Median(times);
            };
            const double half = walk(50000), full = walk(100000);
            // Twice the entries should take about twice the time, while quadratic work would take
            // four times. The limit of 3 lies between the two and leaves room for noise.
            rows.push_back({"Selection walk, every other of 100,000 (scale check)", full, "same walk, 50,000", half,
                            "ms", "ratio near 2", full / half < 3.0});
        }

        // A million files: listed in the background while the window keeps
        // answering, then all selected; and the folder tree against the file
        // list, each filled from 200,000 entries.
        million = MakeTempDir();
        folders = MakeTempDir();
        files200k = MakeTempDir();
        std::fprintf(stderr, "generating 1,000,000 files, 200,000 folders and 200,000 files...\n");
        MakeFiles(million, 1000000);
        MakeDirectories(folders, 200000);
        MakeFiles(files200k, 200000);
        {
            std::vector<double> ours, raw, select, selectSmall, dates;
            double stall = 0;
            // Capped at three, since each round lists a million files.
            const int bigRounds = std::max(1, std::min(rounds, 3));
            for (int round = 0; round < bigRounds; ++round) {
                SessionList shown;
                TFileListBox& list = shown.list;
                list.resize(263, 378);
                list.show();
                Settle(50);
                // Started after the first layout has settled, so showing the window does not count
                // as a stall.
                StallWatch watch;
                const auto asked = SteadyClock::now();
                ours.push_back(ListAndWait(shown, million));
                DatesOfTheFirstScreen(list);
                dates.push_back(MillisecondsSince(asked));
                Settle(200);  // the view lays out and paints the new rows
                auto start = SteadyClock::now();
                list.selectAll();
                const int count = list.SelectedCount();
                const std::size_t indices = list.SelectedIndices().size();
                select.push_back(MillisecondsSince(start));
                Settle(100);
                // Must be read before ls is run below: TimeProcess blocks this thread, and that
                // wait would be recorded as a stall of the window.
                stall = std::max(stall, watch.Longest());
                if (RowsOf(list) != 1000000 || count != 1000000 || indices != 1000000) {
                    std::fprintf(stderr, "listed %d, selected %d\n", RowsOf(list), count);
                    return 1;
                }
                raw.push_back(TimeProcess({"ls", "-1", "-f", million}, million));

                SessionList smallShown;
                TFileListBox& small = smallShown.list;
                ListAndWait(smallShown, big);
                start = SteadyClock::now();
                small.selectAll();
                (void)small.SelectedCount();
                (void)small.SelectedIndices();
                selectSmall.push_back(MillisecondsSince(start));
            }
            const double o = Median(ours), r = Median(raw);
            rows.push_back({"List 1,000,000 files, mask \"*.*\", window answering", o, "ls -1 -f", r, "ms",
                            "≤ 2× ls -1 -f", o <= 2 * r});
            const double d = Median(dates);
            rows.push_back({"Asked for 1,000,000 files until the first screen shows their dates", d, "the list alone",
                            o, "ms", "(for reference)", true});
            const double sa = Median(select), ss = Median(selectSmall);
            // Ten times the files should cost about ten times as much, where quadratic work would
            // cost a hundred.
            rows.push_back({"Select all of 1,000,000 listed files, count and walk them", sa, "same, 100,000 files", ss,
                            "ms", "ratio near 10 (scale check)", sa / ss < 15.0});
            // The worst round counts here and not the median, so a single long freeze misses the
            // target. With the limit as reference, the ratio column shows the share used: 40 ms
            // prints 0.40.
            rows.push_back({"Longest window stall, listing and selecting all of 1,000,000", stall, "limit", 100.0, "ms",
                            "≤ 100 ms", stall <= 100.0});
        }
        {
            std::vector<double> tree, list;
            double stall = 0;
            for (int round = 0; round < rounds; ++round) {
                BrowsingSession session;
                TDirectoryListBox folderTree(session);
                folderTree.resize(183, 241);
                folderTree.show();
                Settle(50);
                StallWatch watch;
                auto start = SteadyClock::now();
                folderTree.SetDirectory(std::string(folders));
                WaitFor(&folderTree, &TDirectoryListBox::ReadFinished, [&] { return !folderTree.IsReading(); });
                tree.push_back(MillisecondsSince(start));
                Settle(200);
                // Taken before the file list is built and filled, so the stall belongs to the tree
                // alone.
                stall = std::max(stall, watch.Longest());
                // The folder just opened is the tree's current item, so its children are the
                // subfolders that were read.
                if (folderTree.model()->rowCount(folderTree.currentIndex()) != 200000) {
                    std::fprintf(stderr, "the tree shows %d folders\n",
                                 folderTree.model()->rowCount(folderTree.currentIndex()));
                    return 1;
                }
                SessionList shownList;
                TFileListBox& fileList = shownList.list;
                fileList.resize(263, 378);
                fileList.show();
                Settle(50);
                list.push_back(ListAndWait(shownList, files200k));
            }
            const double t = Median(tree), l = Median(list);
            rows.push_back({"Fill the folder tree, 200,000 subfolders", t, "file list, 200,000 files", l, "ms",
                            "≤ 1.5×", t <= 1.5 * l});
            rows.push_back({"Longest window stall, filling the tree with 200,000 subfolders", stall, "limit", 100.0,
                            "ms", "≤ 100 ms", stall <= 100.0});
        }
    }

    if (!all) {  // the list time the 100,000-file start-up row allows for
        std::vector<double> times;
        for (int round = 0; round < rounds; ++round) {
            SessionList shown;
            times.push_back(ListAndWait(shown, big));
        }
        listEverything = Median(times);
    }
    if (haveDisplay) {
        std::vector<double> oursFew, minimalFew, textFew, oursBig, minimalBig, oursMemory, minimalMemory;
        for (int round = 0; round < rounds; ++round) {
            oursFew.push_back(TimeStartUp(FDC_PROGRAM, few).milliseconds);
            minimalFew.push_back(TimeStartUp(FDC_MINIMAL_QT, few).milliseconds);
            textFew.push_back(TimeStartUp(FDC_MINIMAL_QT, few, "--text").milliseconds);
            // Kept whole because the large folder supplies both time and memory from the same run;
            // the small one is used for time only.
            const StartUp ours = TimeStartUp(FDC_PROGRAM, big);
            const StartUp minimal = TimeStartUp(FDC_MINIMAL_QT, big);
            oursBig.push_back(ours.milliseconds);
            minimalBig.push_back(minimal.milliseconds);
            oursMemory.push_back(ours.mebibytes);
            minimalMemory.push_back(minimal.mebibytes);
        }
        const double of = Median(oursFew), mf = Median(minimalFew);
        const double tf = Median(textFew);
        rows.push_back({"Start-up to mapped window, 100 files", of, "minimal Qt window with one Japanese line", tf,
                        "ms", "≤ 1.3× (goal 1.1×)", of <= 1.3 * tf});
        rows.push_back({"Start-up to mapped window, 100 files", of, "minimal Qt window, no text", mf, "ms",
                        "(for reference)", true});
        const double ob = Median(oursBig), mb = Median(minimalBig);
        // Listing time is added on top of the factor: a minimal window at 100 ms and a listing of
        // 60 ms allow 130 + 60 = 190 ms.
        rows.push_back({"Start-up to mapped window, 100,000 files", ob, "minimal Qt window", mb, "ms",
                        "≤ 1.3× + list time", ob <= 1.3 * mb + listEverything});
        const double om = Median(oursMemory), mm = Median(minimalMemory);
        rows.push_back(
            {"Peak RSS, 100,000 files listed", om, "minimal Qt window", mm, "MiB", "≤ +20 MiB", om <= mm + 20});

        // Memory a name costs: the real program listing a million files
        // against the same program showing a hundred, given time to finish.
        std::vector<double> millionMemory, fewMemory;
        ::setenv("FDC_SETTLE_MS", "8000", 1);
        // Does nothing in the short mode, where the million files were not generated. The variable
        // set above reaches the programs through the environment that TimeProcess passes on, and
        // is removed again after the loop.
        for (int round = 0; all && round < std::max(1, std::min(rounds, 3)); ++round) {
            millionMemory.push_back(TimeStartUp(FDC_PROGRAM, million).mebibytes);
            fewMemory.push_back(TimeStartUp(FDC_PROGRAM, few).mebibytes);
        }
        ::unsetenv("FDC_SETTLE_MS");
        // The median of an empty vector would index outside it, so it is not asked for when no
        // round ran.
        const double pm = all ? Median(millionMemory) : 0, pf = all ? Median(fewMemory) : 0;
        if (all) {
            // The allowance is 64 bytes for each of 1,000,000 names, 64,000,000 / 1,048,576 or
            // about 61 MiB. The next row states the same limit per name: a difference of 50 MiB
            // comes to about 52.4 bytes.
            rows.push_back({"Peak RSS, 1,000,000 files listed", pm, "same program, 100 files", pf, "MiB",
                            "≤ +61 MiB (64 B a name)", pm <= pf + 64.0 * 1e6 / 1048576.0});
            const double perName = (pm - pf) * 1048576.0 / 1e6;
            rows.push_back({"Peak RSS a name above the 100-file folder, 1,000,000 files", perName, "limit", 64.0, "B",
                            "≤ 64 B", perName <= 64.0});
        }
    } else {
        std::fprintf(stderr, "no DISPLAY: start-up and memory rows skipped\n");
    }

    for (const std::string& directory : {big, few, touched, million, folders, files200k}) {
        if (directory.empty()) {
            continue;
        }
        // Run from the root, so that rm does not stand inside the tree it removes.
        TimeProcess({"rm", "-rf", directory}, "/");
    }
    PrintTable(rows);
    // With no rows at all, as in the short mode without a display, this holds and the exit status
    // is 0.
    const bool allMet = std::all_of(rows.begin(), rows.end(), [](const Row& row) { return row.met; });
    return allMet ? 0 : 3;
}

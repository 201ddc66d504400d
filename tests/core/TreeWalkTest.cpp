// The walk of a folder tree over the fake's folders: what it lists, in what
// order however the reads finish, and what it says of folders it leaves out.
#include "core/plans/TreeWalk.h"
#include "core/plans/PipelineDepth.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TreeLines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The reasons a folder may carry instead of its files. The expected lines put one after "!", as in
// "card/: !" plus the text, so the wording has to match to the byte.
constexpr const char* kUnreadable = "このフォルダは読み込めません";
constexpr const char* kNoAccess = "アクセス権がないため読み込めません";
constexpr const char* kOtherVolume = "別のドライブのため含めません";
constexpr const char* kReachedAlready = "同じフォルダをすでに含めています";

// Waits, without a time limit, until the walk has read so many folders.
void AwaitRead(const TreeWalk& walk, std::size_t folders)
{
    // With no time limit, a count that cannot be reached hangs the test. A hook may therefore ask
    // only for folders that can be found and read while its own folder is held up.
    while (walk.FoldersRead() < folders) {
        std::this_thread::yield();
    }
}

// hardware_concurrency() may return 0 when the number is unknown. That counts as no helpers, so
// the tests that hold one read back for others do not run on a guess.
bool HasHelpers()
{
    return std::thread::hardware_concurrency() >= 2;
}

class TreeWalkTest : public ::testing::Test {
protected:
    void AddFiles(std::initializer_list<const char*> paths)
    {
        for (const char* path : paths) {
            // The subscript alone puts the file in the fake; the entry keeps its default values
            // unless a test sets them afterwards.
            platform.files[path];
        }
    }
    FolderTree Walk(TreeWalk& walk)
    {
        // The fixture's own flag is passed, and nothing here clears it: once a test has set it,
        // each later walk in that test starts out stopped.
        walk.Exec(platform, stop);
        return walk.TakeTree();
    }
    // Walks "/r" to its end and returns the tree as lines, checking on the way that both counters
    // agree with the tree. Tests that use a hook to hold up reads, or set the stop flag, build
    // their own TreeWalk instead, since they need the object itself.
    std::vector<std::string> Walked(const char* mask = "*.*", bool hiddenFolders = false)
    {
        TreeWalk walk("/r", mask, hiddenFolders);
        const FolderTree tree = Walk(walk);
        EXPECT_TRUE(walk.Complete());
        // Folders kept only with a reason count too: four folders of which one is unreadable still
        // give 4 here.
        EXPECT_EQ(walk.FoldersRead(), tree.folders.size());
        EXPECT_EQ(walk.FilesFound(), tree.FileCount());
        return TreeLines(tree);
    }

    // Declared before the platform, which takes a reference to it on construction; members are
    // built in this order.
    EventLog log;
    FakePlatform platform{log};
    std::atomic<bool> stop{false};
};

TEST_F(TreeWalkTest, ComesOutInTreeOrderHoweverTheReadsFinish)
{
    // The hook below spins until other threads have read five folders; with nobody else reading it
    // would never return.
    if (!HasHelpers()) {
        GTEST_SKIP() << "one processor: the reads cannot finish out of order";
    }
    AddFiles({"/r/top.jpg", "/r/a/1.jpg", "/r/a/x/2.jpg", "/r/b/3.jpg", "/r/C/4.jpg", "/r/b/y/z/5.jpg"});
    TreeWalk walk("/r", "*.*", false);
    // "a" is read last of all, once everything else is.
    platform.whileReadingFolder = [&](const std::string& folder, const std::atomic<bool>&) {
        if (folder == "/r/a/") {
            // The five are the root, "b", "C", "b/y" and "b/y/z". "a/x" cannot be among them,
            // because it is found only by reading "a", and "a" itself is still being read; asking
            // for 6 would hang.
            AwaitRead(walk, 5);
        }
    };
    const FolderTree tree = Walk(walk);
    EXPECT_EQ(tree.root, "/r/");
    // "b" comes before "C", so case does not count in the order; by bytes "C" would lead. "b/y"
    // has no files of its own but keeps its line, and each folder is followed by everything below
    // it before its next sibling.
    EXPECT_EQ(TreeLines(tree), (std::vector<std::string>{": top.jpg", "a/: 1.jpg", "a/x/: 2.jpg", "b/: 3.jpg",
                                                         "b/y/:", "b/y/z/: 5.jpg", "C/: 4.jpg"}));
    EXPECT_TRUE(walk.Complete());
    EXPECT_EQ(walk.FoldersRead(), 7u);
    EXPECT_EQ(walk.FilesFound(), 6u);
    // Index 2 is the third line, "a/x". Its file list holds the full path with the closing slash,
    // not the path relative to the root.
    EXPECT_EQ(tree.folders[2].files.Folder(), "/r/a/x/");
}

TEST_F(TreeWalkTest, ListsFilesAsTheFileListDoesAndHiddenFoldersOnlyWhenAsked)
{
    AddFiles({"/r/b.JPG", "/r/a.jpg", "/r/c.txt", "/r/.h.jpg", "/r/.thumbs/t.jpg", "/r/sub/d.jpg", "/r/sub/.e.jpg",
              "/r/sub/.deeper/f.jpg", "/r/link.jpg"});
    // The name fits "*.jpg", so only its being a link keeps it out of both expected lists.
    platform.files["/r/link.jpg"].link = true;
    const struct {
        bool hiddenFolders;
        std::vector<std::string> lines;
    } cases[] = {
        {false, {": a.jpg b.JPG", "sub/: d.jpg"}},
        {true, {": a.jpg b.JPG", ".thumbs/: t.jpg", "sub/: d.jpg", "sub/.deeper/: f.jpg"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Walked("*.jpg", c.hiddenFolders), c.lines) << c.hiddenFolders;
    }
}

TEST_F(TreeWalkTest, AFolderThatCannotBeReadKeepsItsReasonAndTheRestGoesOn)
{
    AddFiles({"/r/a/1.jpg", "/r/b/2.jpg", "/r/b/deep/3.jpg", "/r/c/4.jpg"});
    // Both permission errors share one text, the other errors get the general one. "b/deep" is in
    // no expected line, since a folder below "b" can be found only by reading "b".
    const struct {
        int error;
        const char* problem;
    } cases[] = {{EACCES, kNoAccess}, {EPERM, kNoAccess}, {EIO, kUnreadable}, {ENAMETOOLONG, kUnreadable}};
    for (const auto& c : cases) {
        // Folder keys end in a slash, unlike the root handed to the walk. Each pass overwrites the
        // error of the pass before.
        platform.folders["/r/b/"].error = c.error;
        EXPECT_EQ(Walked(), (std::vector<std::string>{":", "a/: 1.jpg", std::string("b/: !") + c.problem, "c/: 4.jpg"}))
            << c.error;
    }
}

TEST_F(TreeWalkTest, ARootThatCannotBeReadIsTheWholeTree)
{
    AddFiles({"/r/a/1.jpg"});
    platform.folders["/r/"].error = EACCES;
    // An unreadable root still gives a finished walk, since Walked() expects Complete(): one
    // folder, with its reason, and no "a".
    EXPECT_EQ(Walked(), std::vector<std::string>{std::string(": !") + kNoAccess});

    // Nothing was ever added under this path. Walked() is tied to "/r", so this walk is made by
    // hand.
    TreeWalk missing("/missing", "*.*", false);
    const FolderTree tree = Walk(missing);
    EXPECT_EQ(TreeLines(tree), std::vector<std::string>{std::string(": !") + kUnreadable});
    EXPECT_EQ(tree.folders[0].files.Folder(), "/missing/");
}

TEST_F(TreeWalkTest, AnotherVolumeInsideTheTreeIsNotEntered)
{
    AddFiles({"/r/card/x.jpg", "/r/card/sub/y.jpg", "/r/z/k.jpg"});
    // The folder keeps its line and gets the reason, but neither "x.jpg" nor "sub" shows up, while
    // its sibling "z" is listed as usual.
    platform.folders["/r/card/"].identity = {2, 9};
    EXPECT_EQ(Walked(), (std::vector<std::string>{":", std::string("card/: !") + kOtherVolume, "z/: k.jpg"}));
}

TEST_F(TreeWalkTest, AFolderReachedTwiceIsKeptOnlyFirstInTreeOrder)
{
    // A bind mount of the root inside itself, and of "a" inside "b".
    AddFiles({"/r/a/1.jpg", "/r/a/in/2.jpg", "/r/a/loop/3.jpg", "/r/b/twin/1.jpg", "/r/b/twin/in/2.jpg"});
    // Equal identities mean the same folder under two paths: "a/loop" is the root again, and
    // "b/twin" is "a" again.
    platform.folders["/r/"].identity = {1, 5};
    platform.folders["/r/a/loop/"].identity = {1, 5};
    platform.folders["/r/a/"].identity = {1, 7};
    platform.folders["/r/b/twin/"].identity = {1, 7};
    // The later path in tree order keeps a line with the reason, without its files or subfolders:
    // "3.jpg" and "b/twin/in" are gone. "a" comes before "b/twin", so "a" is the one that stays.
    const std::vector<std::string> expected{":",
                                            "a/: 1.jpg",
                                            "a/in/: 2.jpg",
                                            std::string("a/loop/: !") + kReachedAlready,
                                            "b/:",
                                            std::string("b/twin/: !") + kReachedAlready};
    EXPECT_EQ(Walked(), expected);
    if (HasHelpers()) {
        // The twin read first: the same tree comes out.
        TreeWalk walk("/r", "*.*", false);
        platform.whileReadingFolder = [&](const std::string& folder, const std::atomic<bool>&) {
            if (folder == "/r/a/") {
                // "a" is now the last of the pair to be read, yet it must still win. So who was
                // first is settled by tree order and not by arrival, and what was already read
                // below the twin has to be dropped again.
                AwaitRead(walk, 4);  // the root, "b", its twin and what is below that
            }
        };
        EXPECT_EQ(TreeLines(Walk(walk)), expected);
        EXPECT_TRUE(walk.Complete());
    }
}

TEST_F(TreeWalkTest, AStopEndsTheWalkWithTheFoldersReadInTreeOrder)
{
    AddFiles({"/r/a/1.jpg", "/r/a/x/2.jpg", "/r/b/3.jpg", "/r/b/y/4.jpg", "/r/c/5.jpg"});
    const std::vector<std::string> all{":", "a/: 1.jpg", "a/x/: 2.jpg", "b/: 3.jpg", "b/y/: 4.jpg", "c/: 5.jpg"};
    platform.whileReadingFolder = [&](const std::string& folder, const std::atomic<bool>&) {
        if (folder == "/r/b/") {
            // Set while "b" is being read, so that read is under way but not finished; the walk
            // must not keep its result.
            stop = true;
        }
    };
    TreeWalk walk("/r", "*.*", false);
    const FolderTree tree = Walk(walk);
    EXPECT_FALSE(walk.Complete());
    EXPECT_EQ(walk.FoldersRead(), tree.folders.size());
    // What was read before the stop, in tree order; "b" itself was not.
    const std::vector<std::string> lines = TreeLines(tree);
    // The root at least is there: "b" can only be found once the root has been read.
    ASSERT_FALSE(lines.empty());
    auto next = all.begin();
    for (const std::string& line : lines) {
        // The prefix covers "b/y" as well, which nobody can know of without the result of "b".
        EXPECT_NE(line.substr(0, 2), "b/");
        // Each search starts at the last hit, so the lines must follow the order of `all` but may
        // leave some out: ":", "a/: 1.jpg", "c/: 5.jpg" passes, while "c" before "a" runs to the
        // end and fails.
        next = std::find(next, all.end(), line);
        ASSERT_NE(next, all.end()) << line;
    }

    // The flag is still set from the walk above, so this one ends before it reads even its root.
    TreeWalk stopped("/r", "*.*", false);
    EXPECT_TRUE(Walk(stopped).folders.empty());
    EXPECT_FALSE(stopped.Complete());
}

TEST_F(TreeWalkTest, ReadsMoreFoldersAtOnceWhereEachReadWaitsOnAServer)
{
    // An unknown processor count comes back as 0 and is taken as 1.
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    // At or above that limit no thread could be added beyond the processors, and the crowd the
    // hook waits for would never form.
    if (processors >= kMostThreadsOnSlowVolume) {
        GTEST_SKIP() << "as many processors as a share gets threads";
    }
    // Far more folders than the crowd needs: with 4 processors there are 20, and 5 at once are
    // enough.
    for (std::size_t i = 0; i < 4 * processors + 4; ++i) {
        platform.files["/r/" + std::to_string(i) + "/f.jpg"];
    }
    // The root answers as late as a share would; every folder below waits
    // until more are read at once than there are processors, which only
    // threads added for a slow volume can do.
    std::mutex mutex;
    std::condition_variable crowded;
    // Guarded by the mutex, as is the flag below; the hook runs on several threads at the same
    // time.
    std::size_t reading = 0;
    bool wereCrowded = false;
    platform.whileReadingFolder = [&](const std::string& folder, const std::atomic<bool>&) {
        // Returns before the counting, so the root is never one of the crowd.
        if (folder == "/r/") {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return;
        }
        std::unique_lock<std::mutex> lock(mutex);
        // With 4 processors the fifth reader to be inside at once opens the gate. The flag then
        // stays true, so the folders after it pass without waiting even when fewer are being read.
        if (++reading > processors) {
            wereCrowded = true;
            crowded.notify_all();
        }
        // Bounded only so that a walk that never adds threads fails instead of hanging.
        crowded.wait_for(lock, std::chrono::seconds(60), [&] { return wereCrowded; });
        --reading;
    };
    TreeWalk walk("/r", "*.*", false);
    EXPECT_EQ(Walk(walk).FileCount(), 4 * processors + 4);
    EXPECT_TRUE(wereCrowded);
}

}  // namespace

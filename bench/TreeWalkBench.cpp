// Times the walk of a folder tree against `find FOLDER -type f` over the
// same tree, alternately, in one run:
//
//   usage: bench_tree_walk [FOLDER] [ROUNDS]
//
// Without FOLDER, a tree like a camera card's is made in a temporary folder
// and removed afterwards: 10 folders of 100 folders of 100 empty files each
// (100,000 files in 1,000 folders). One round of each warms the cache
// first. Prints one Markdown row, medians of ROUNDS (default 7), and the
// ratio to find.
#include "bench/BenchSupport.h"
#include "core/plans/TreeWalk.h"
#include "platform/PosixPlatform.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::Median;
using bench::MillisecondsSince;
using bench::SteadyClock;

constexpr int kTop = 10;
constexpr int kBelow = 100;
constexpr int kFiles = 100;

// find itself, started without a shell in between, its output dropped.
bool RunFind(const std::string& folder)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"find", folder.c_str(), "-type", "f", nullptr};
    pid_t child = 0;
    const int error = ::posix_spawnp(&child, "find", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return error == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool MakeTree(const std::string& root)
{
    for (int top = 0; top < kTop; ++top) {
        const std::string upper = root + "/" + std::to_string(100 + top) + "CANON";
        if (::mkdir(upper.c_str(), 0755) != 0) {
            return false;
        }
        for (int below = 0; below < kBelow; ++below) {
            const std::string folder = upper + "/" + std::to_string(below);
            if (::mkdir(folder.c_str(), 0755) != 0) {
                return false;
            }
            if (!bench::MakeEmptyFiles(
                    folder, kFiles, [](std::size_t file) { return "IMG_" + std::to_string(1000 + file) + ".JPG"; })) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    std::string folder = argc > 1 ? argv[1] : "";
    const bool made = folder.empty();
    if (made) {
        folder = bench::MakeTempFolder("fdc-walk");
        if (folder.empty() || !MakeTree(folder)) {
            std::fprintf(stderr, "cannot make the tree in %s\n", folder.c_str());
            bench::RemoveTree(folder);
            return 1;
        }
    }
    PosixPlatform platform;
    const std::atomic<bool> stop{false};
    std::vector<double> walks, finds;
    std::size_t files = 0, folders = 0;
    int failed = 0;
    for (int round = 0; round <= rounds && failed == 0; ++round) {
        auto start = SteadyClock::now();
        TreeWalk walk(folder, "*.*", false);
        walk.Exec(platform, stop);
        const FolderTree tree = walk.TakeTree();
        const double walked = MillisecondsSince(start);
        files = tree.FileCount();
        folders = tree.folders.size();
        start = SteadyClock::now();
        const bool findRan = RunFind(folder);
        const double found = MillisecondsSince(start);
        if (!walk.Complete() || !findRan) {
            std::fprintf(stderr, "the walk or find failed\n");
            failed = 1;
            break;
        }
        if (round == 0) {
            continue;  // the cache warmed
        }
        walks.push_back(walked);
        finds.push_back(found);
        std::fprintf(stderr, "round %d: walk %.1f ms, find %.1f ms\n", round, walked, found);
    }
    if (made) {
        bench::RemoveTree(folder);
    }
    if (failed != 0) {
        return failed;
    }
    const double walk = Median(walks), found = Median(finds);
    std::printf("| Walk of %zu files in %zu folders | %.1f ms | find -type f: %.1f ms | %.2f | ≤ 1.2× find | %s |\n",
                files, folders, walk, found, walk / found, bench::Met(walk <= 1.2 * found));
    return 0;
}

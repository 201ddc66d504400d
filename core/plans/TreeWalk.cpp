#include "core/plans/TreeWalk.h"

#include "core/names/NameSorter.h"
#include "core/plans/FileSystem.h"
#include "core/plans/PipelineDepth.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <set>
#include <system_error>
#include <thread>

namespace {

constexpr const char* kUnreadable = "このフォルダは読み込めません";
constexpr const char* kNoAccess = "アクセス権がないため読み込めません";
constexpr const char* kOtherVolume = "別のドライブのため含めません";
constexpr const char* kReachedAlready = "同じフォルダをすでに含めています";

// A read of a folder costs a call or so for every this many names (a
// getdents buffer locally, a request on a share): its time over its calls
// tells a slow volume from a big folder.
constexpr std::size_t kNamesPerCall = 64;

std::pair<std::uint64_t, std::uint64_t> KeyOf(const FileIdentity& identity)
{
    return {identity.device, identity.inode};
}

}  // namespace

struct TreeWalk::Folder {
    explicit Folder(std::string path) : walked{FileSet(std::move(path)), {}} {}

    const std::string& Path() const { return walked.files.Folder(); }

    WalkedFolder walked;  // its path is walked.files.Folder()
    Folder* parent = nullptr;
    std::uint32_t depth = 0;
    std::uint32_t rank = 0;  // its place among its parent's subfolders
    bool read = false;
    FileIdentity identity;
    std::vector<std::unique_ptr<Folder>> subfolders;  // in name order
};

namespace {

// Whether a comes before b in tree order: an ancestor before what lies
// below it, and siblings' subtrees in name order.
template <class Folder> bool InTreeOrderBefore(const Folder* a, const Folder* b)
{
    while (a->depth > b->depth) {
        a = a->parent;
        if (a == b) {
            return false;
        }
    }
    while (b->depth > a->depth) {
        b = b->parent;
        if (b == a) {
            return true;
        }
    }
    if (a == b) {
        return false;
    }
    while (a->parent != b->parent) {
        a = a->parent;
        b = b->parent;
    }
    return a->rank < b->rank;
}

}  // namespace

TreeWalk::TreeWalk(std::string root, std::string mask, bool hiddenFolders)
    : root_(FileSet(std::move(root)).Folder()), mask_(mask), hiddenFolders_(hiddenFolders)
{
}

TreeWalk::~TreeWalk() = default;

FolderTree TreeWalk::TakeTree()
{
    return std::move(tree_);
}

void TreeWalk::NoteRead(std::int64_t nanoseconds, std::size_t names)
{
    const auto calls = static_cast<std::int64_t>(1 + names / kNamesPerCall);
    const std::int64_t perCall = std::max<std::int64_t>(nanoseconds / calls, 1);
    std::int64_t fastest = fastestReadNs_.load();
    while ((fastest == 0 || perCall < fastest) && !fastestReadNs_.compare_exchange_weak(fastest, perCall)) {
    }
}

bool TreeWalk::ReachedBefore(const FileIdentity& identity, Folder& folder)
{
    // A bind mount can show a folder twice, or inside itself. Claimed by the
    // first in tree order, whichever read came first, so that the same tree
    // always comes out; one that took a claim over is read on, and its
    // later twin is marked as it comes out (Flatten).
    Folder*& claimer = claims_[KeyOf(identity)];
    if (claimer != nullptr && claimer != &folder && InTreeOrderBefore(claimer, &folder)) {
        return true;
    }
    claimer = &folder;
    return false;
}

void TreeWalk::Visit(Folder& folder)
{
    FileSystem& files = *files_;
    const std::atomic<bool>& stop = *stop_;
    const auto start = std::chrono::steady_clock::now();
    // The root was read before any folder below it was queued: its volume
    // is known here without the lock.
    const FolderRead how{folder.parent == nullptr, folder.parent == nullptr ? 0 : rootDevice_};
    FolderEntries entries = files.ReadFolderEntries(folder.Path(), how, stop);
    const bool stopped = entries.error == ECANCELED && stop.load();
    if (entries.error == 0) {
        NoteRead(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count(),
                 entries.files.Size() + entries.folders.Size());
    }
    // Sorted off the lock: only what the tree takes.
    FileSet found;
    std::vector<std::unique_ptr<Folder>> subfolders;
    if (entries.error == 0) {
        // As the file list shows a folder: no hidden files, list order.
        entries.files.RemoveIf([this](std::string_view name) { return name.front() == '.' || !mask_.Matches(name); });
        SortNames(entries.files);
        found = FileSet(folder.Path(), std::move(entries.files));
        if (!hiddenFolders_) {
            entries.folders.RemoveIf([](std::string_view name) { return name.front() == '.'; });
        }
        SortNames(entries.folders);
        subfolders.reserve(entries.folders.Size());
        for (const std::string_view name : entries.folders) {
            std::string path;
            path.reserve(folder.Path().size() + name.size() + 1);
            path.append(folder.Path()).append(name).push_back('/');
            auto subfolder = std::make_unique<Folder>(std::move(path));
            subfolder->parent = &folder;
            subfolder->depth = folder.depth + 1;
            subfolder->rank = static_cast<std::uint32_t>(subfolders.size());
            subfolders.push_back(std::move(subfolder));
        }
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    --busy_;
    if (!stopped) {
        folder.read = true;
        folder.identity = entries.identity;
        if (entries.error != 0) {
            folder.walked.problem = entries.error == EACCES || entries.error == EPERM ? kNoAccess : kUnreadable;
        } else {
            if (folder.parent == nullptr) {
                rootDevice_ = entries.identity.device;
            }
            if (entries.identity.device != rootDevice_) {
                folder.walked.problem = kOtherVolume;
            } else if (ReachedBefore(entries.identity, folder)) {
                folder.walked.problem = kReachedAlready;
            }
        }
        if (folder.walked.problem.empty()) {
            filesFound_.fetch_add(found.Size(), std::memory_order_relaxed);
            folder.walked.files = std::move(found);
            folder.subfolders = std::move(subfolders);
            found_ += folder.subfolders.size();
            for (auto subfolder = folder.subfolders.rbegin(); subfolder != folder.subfolders.rend(); ++subfolder) {
                queue_.push_back(subfolder->get());
            }
        }
        foldersRead_.fetch_add(1, std::memory_order_relaxed);
    }
    if (stop.load()) {
        changed_.notify_all();
        return;
    }
    if (folder.subfolders.size() == 1) {
        changed_.notify_one();
    } else if (!folder.subfolders.empty() || (queue_.empty() && busy_ == 0)) {
        changed_.notify_all();
    }
    // More threads only where reads wait on a server, by the rule every job
    // that reads follows.
    GrowTo(ThreadsOnVolume(static_cast<double>(fastestReadNs_.load()), queue_.size() + busy_, threads_, processors_));
}

void TreeWalk::GrowTo(std::size_t threads)
{
    while (mayGrow_ && threads_ < threads && !queue_.empty()) {
        try {
            helpers_.emplace_back([this] { Work(); });
            ++threads_;
        } catch (const std::system_error&) {
            mayGrow_ = false;  // go on with the threads there are
        }
    }
}

void TreeWalk::Work()
{
    const std::atomic<bool>& stop = *stop_;
    for (;;) {
        Folder* folder = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return !queue_.empty() || busy_ == 0 || stop.load(); });
            if (queue_.empty() || stop.load()) {
                return;
            }
            folder = queue_.back();
            queue_.pop_back();
            ++busy_;
        }
        Visit(*folder);
    }
}

void TreeWalk::Exec(FileSystem& files, const std::atomic<bool>& stop)
{
    files_ = &files;
    stop_ = &stop;
    processors_ = std::max(1u, std::thread::hardware_concurrency());
    top_ = std::make_unique<Folder>(root_);
    {
        // One a processor to start with, this one among them: a local read
        // costs processor time.
        const std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(top_.get());
        found_ = 1;
        GrowTo(processors_);
    }
    Work();
    std::vector<std::thread> helpers;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        mayGrow_ = false;
        helpers = std::move(helpers_);
    }
    for (std::thread& helper : helpers) {
        helper.join();
    }
    complete_ = foldersRead_.load() == found_;
    Flatten();
}

void TreeWalk::Flatten()
{
    tree_.root = root_;
    tree_.folders.clear();
    // Depth first, each folder's subfolders moved out before it goes, so
    // that no chain of folders is torn down by recursion. Only the first
    // of twins in tree order keeps what is below it.
    std::set<std::pair<std::uint64_t, std::uint64_t>> kept;
    std::vector<std::pair<std::unique_ptr<Folder>, bool>> left;  // and whether it comes out
    left.emplace_back(std::move(top_), true);
    while (!left.empty()) {
        const std::unique_ptr<Folder> folder = std::move(left.back().first);
        bool out = left.back().second && folder->read;  // not when stopped before it was read
        left.pop_back();
        if (out && folder->walked.problem.empty() && !kept.insert(KeyOf(folder->identity)).second) {
            tree_.folders.push_back({FileSet(folder->Path()), kReachedAlready});
            out = false;
        }
        for (auto subfolder = folder->subfolders.rbegin(); subfolder != folder->subfolders.rend(); ++subfolder) {
            left.emplace_back(std::move(*subfolder), out);
        }
        if (out) {
            tree_.folders.push_back(std::move(folder->walked));
        }
    }
    // What a twin read before its first took over is not counted any more.
    foldersRead_ = tree_.folders.size();
    filesFound_ = tree_.FileCount();
}

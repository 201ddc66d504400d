#include "ui/browse/FolderReader.h"

#include "core/FileMask.h"
#include "core/NameSorter.h"
#include "platform/DirectoryReader.h"

#include <QMetaObject>

#include <mutex>
#include <thread>

namespace {

FolderContents ReadQuery(const FolderQuery& query, FolderContents contents, std::stop_token stop)
{
    const DirectoryContent wanted = !query.wantFiles        ? DirectoryContent::Directories
                                    : query.wantDirectories ? DirectoryContent::Both
                                                            : DirectoryContent::Files;
    for (const std::string& candidate : query.candidates) {
        DirectoryListing listing = ReadDirectory(candidate, wanted, stop);
        if (stop.stop_requested()) {
            contents.stopped = true;
            return contents;
        }
        if (listing.error != 0) {
            contents.failures.push_back({candidate, listing.error});
            continue;
        }
        contents.directory = candidate;
        if (query.wantFiles) {
            // A mask of thousands of patterns takes a while on a big folder:
            // look for a stop request every so many names.
            const FileMask mask(query.mask);
            std::size_t seen = 0;
            listing.files.RemoveIf([&](std::string_view name) {
                if (contents.stopped || ((++seen & 1023) == 0 && stop.stop_requested())) {
                    contents.stopped = true;
                    return false;
                }
                return name.front() == '.' || !mask.Matches(name);
            });
            if (contents.stopped) {
                return contents;
            }
            SortNames(listing.files);
            contents.files = std::move(listing.files);
        }
        if (query.wantDirectories) {
            SortNames(listing.directories);
            contents.directories = std::move(listing.directories);
        }
        return contents;
    }
    return contents;
}

}  // namespace

std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

FolderContents ReadFolder(const FolderQuery& asked, std::stop_token stop)
{
    FolderContents contents;
    FolderQuery query;
    const FolderQuery* effective = &asked;
    if (!asked.dropped.empty()) {
        // Whether a drop is a folder or a file is for the file system to say:
        // asked here, off the window's thread.
        query = asked;
        effective = &query;
        if (IsDirectory(asked.dropped)) {
            query.candidates = {asked.dropped};
            contents.droppedFolder = true;
        } else {
            query.candidates = {ParentOf(asked.dropped)};
            const FileMask mask(asked.mask);
            for (const std::string& name : asked.droppedNames) {
                if (!mask.Matches(name)) {
                    query.mask = "*.*";
                    contents.maskWidened = true;
                    break;
                }
            }
        }
    }
    return ReadQuery(*effective, std::move(contents), stop);
}

// Where a read's thread leaves its answer: the reader while it lives, nobody
// after. The lock keeps the reader from going away while an answer is posted.
struct FolderReader::Mailbox {
    std::mutex lock;
    FolderReader* reader = nullptr;

    void Post(quint64 sequence, std::shared_ptr<FolderContents> contents)
    {
        const std::lock_guard guard(lock);
        if (reader == nullptr) {
            return;
        }
        FolderReader* target = reader;
        // Posted to the reader: should it be destroyed first, Qt drops the call.
        QMetaObject::invokeMethod(
            target, [target, sequence, contents] { target->Deliver(sequence, *contents); }, Qt::QueuedConnection);
    }
};

FolderReader::FolderReader(FolderReadFunction read, QObject* parent)
    : QObject(parent), read_(std::move(read)), mailbox_(std::make_shared<Mailbox>())
{
    mailbox_->reader = this;
}

FolderReader::~FolderReader()
{
    stop_.request_stop();
    const std::lock_guard guard(mailbox_->lock);
    mailbox_->reader = nullptr;
}

void FolderReader::Start(FolderQuery query, Done done)
{
    Cancel();
    done_ = std::move(done);
    const quint64 sequence = sequence_;
    // A thread of its own, never joined: a read stuck in a share that stopped
    // answering must neither hold up the next read nor the program's end.
    std::thread([read = read_, mailbox = mailbox_, query = std::move(query), stop = stop_.get_token(), sequence] {
        auto contents = std::make_shared<FolderContents>(read(query, stop));
        if (!contents->stopped && !stop.stop_requested()) {
            mailbox->Post(sequence, std::move(contents));
        }
    }).detach();
}

void FolderReader::Deliver(quint64 sequence, FolderContents& contents)
{
    if (sequence != sequence_ || !done_) {
        return;  // a newer read has started since, or this one was cancelled
    }
    const Done done = std::move(done_);
    done_ = nullptr;
    done(contents);
}

void FolderReader::Cancel()
{
    stop_.request_stop();
    stop_ = std::stop_source();
    ++sequence_;
    done_ = nullptr;
}

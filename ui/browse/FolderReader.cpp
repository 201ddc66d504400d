#include "ui/browse/FolderReader.h"

#include "core/FileMask.h"
#include "core/NameSorter.h"
#include "platform/DirectoryReader.h"

#include <memory>

FolderContents ReadFolder(const FolderQuery& query, std::stop_token stop)
{
    FolderContents contents;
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

FolderReader::FolderReader(QObject* parent) : QObject(parent)
{
    // One read that was asked to stop may still be finishing while the next runs.
    pool_.setMaxThreadCount(2);
}

FolderReader::~FolderReader()
{
    stop_.request_stop();
    pool_.waitForDone();
}

void FolderReader::Start(FolderQuery query, Done done)
{
    Cancel();
    reading_ = true;
    const quint64 sequence = sequence_;
    pool_.start([this, query = std::move(query), stop = stop_.get_token(), sequence, done = std::move(done)] {
        auto contents = std::make_shared<FolderContents>(ReadFolder(query, stop));
        if (contents->stopped) {
            return;
        }
        QMetaObject::invokeMethod(
            this,
            [this, contents, sequence, done] {
                if (sequence != sequence_) {
                    return;  // a newer read has started since
                }
                reading_ = false;
                done(*contents);
            },
            Qt::QueuedConnection);
    });
}

void FolderReader::Cancel()
{
    stop_.request_stop();
    stop_ = std::stop_source();
    ++sequence_;
    reading_ = false;
}

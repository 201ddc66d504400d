#include "ui/browse/FolderReader.h"

#include "core/names/FileMask.h"
#include "core/names/NameSorter.h"
#include "platform/DirectoryReader.h"

#include <QMetaObject>

#include <algorithm>
#include <mutex>
#include <thread>

namespace {

FolderContents ReadQuery(const FolderQuery& query, FolderContents contents, std::stop_token stop)
{
    for (const std::string& candidate : query.candidates) {
        DirectoryListing listing = ReadDirectory(candidate, DirectoryContent::Both, stop);
        if (stop.stop_requested()) {
            contents.stopped = true;
            return contents;
        }
        if (listing.error != 0) {
            contents.failures.push_back({candidate, listing.error, {}, false});
            continue;
        }
        contents.directory = candidate;
        contents.device = listing.device;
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
        contents.fileLinks = SortedBytewise(listing.fileLinks);
        SortNames(listing.directories);
        contents.directories = std::move(listing.directories);
        return contents;
    }
    return contents;
}

}  // namespace

NameList SortedBytewise(const NameList& names)
{
    std::vector<std::string_view> views(names.begin(), names.end());
    std::sort(views.begin(), views.end());
    NameList sorted;
    sorted.Reserve(views.size(), names.Bytes().size());
    for (const std::string_view name : views) {
        sorted.Add(name);
    }
    return sorted;
}

std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

FolderQuery LocateDrop(const FolderQuery& asked, FolderContents& contents)
{
    FolderQuery query = asked;
    query.dropped.clear();
    query.droppedNames.clear();
    // Whether a drop is a folder or a file is for the file system to say:
    // asked here, off the window's thread.
    if (IsDirectory(asked.dropped)) {
        query.candidates = {asked.dropped};
        contents.droppedFolder = true;
        return query;
    }
    query.candidates = {ParentOf(asked.dropped)};
    const FileMask mask(asked.mask);
    for (const std::string& name : asked.droppedNames) {
        if (!mask.Matches(name)) {
            query.mask = "*.*";
            contents.maskWidened = true;
            break;
        }
    }
    return query;
}

FolderContents ReadFolder(const FolderQuery& asked, std::stop_token stop)
{
    FolderContents contents;
    if (asked.dropped.empty()) {
        return ReadQuery(asked, std::move(contents), stop);
    }
    const FolderQuery query = LocateDrop(asked, contents);
    return ReadQuery(query, std::move(contents), stop);
}

// One read's thread and the request it answers; guarded by the mailbox's lock.
struct FolderReader::Flight {
    FolderQuery query;      // what is wanted of it now: the last request handed to it
    std::string located;    // a drop's folder, once known
    quint64 sequence = 0;   // the request it answers; 0 once nobody waits for it
    std::stop_source stop;  // of its attempt under way
    bool ended = false;

    // Whether query reads the folder this flight reads.
    bool Reads(const FolderQuery& other) const
    {
        if (other.dropped.empty() && !located.empty()) {
            return other.candidates.size() == 1 && other.candidates.front() == located;
        }
        return other.candidates == query.candidates && other.dropped == query.dropped;
    }
};

// Where a read's thread leaves its answer: the reader while it lives, nobody
// after. The lock keeps the reader from going away while an answer is posted.
struct FolderReader::Mailbox {
    std::mutex lock;
    FolderReader* reader = nullptr;
    std::vector<std::shared_ptr<Flight>> flights;  // whose threads still run
    std::shared_ptr<Flight> current;

    // Posted to the reader: should it be destroyed first, Qt drops the call.
    // Called with the lock held.
    template <typename Call> void Post(Call call)
    {
        if (reader != nullptr) {
            FolderReader* target = reader;
            QMetaObject::invokeMethod(
                target, [target, call = std::move(call)]() mutable { call(*target); }, Qt::QueuedConnection);
        }
    }

    static void Run(const FolderReadFunction& read, const std::shared_ptr<Mailbox>& mailbox,
                    const std::shared_ptr<Flight>& flight)
    {
        while (true) {
            FolderQuery query;
            std::stop_token stop;
            {
                const std::lock_guard guard(mailbox->lock);
                if (flight->sequence == 0) {
                    flight->ended = true;
                    return;
                }
                query = flight->query;
                stop = flight->stop.get_token();
            }
            FolderContents located;
            FolderQuery plain = query;
            if (!query.dropped.empty()) {
                plain = LocateDrop(query, located);
                const std::lock_guard guard(mailbox->lock);
                if (flight->sequence != 0 && flight->query == query) {
                    flight->located = plain.candidates.front();
                    mailbox->Post([sequence = flight->sequence, folder = flight->located](FolderReader& reader) {
                        reader.DeliverLocated(sequence, folder);
                    });
                }
            }
            auto contents = std::make_shared<FolderContents>(read(plain, stop));
            contents->droppedFolder = located.droppedFolder;
            contents->maskWidened = located.maskWidened;
            const std::lock_guard guard(mailbox->lock);
            if (flight->sequence == 0) {
                flight->ended = true;
                return;
            }
            if (contents->stopped || stop.stop_requested() || !(flight->query == query)) {
                continue;  // asked again meanwhile, for something else: read again
            }
            flight->ended = true;
            mailbox->Post(
                [sequence = flight->sequence, contents](FolderReader& reader) { reader.Deliver(sequence, *contents); });
            return;
        }
    }
};

FolderReader::FolderReader(FolderReadFunction read, QObject* parent)
    : QObject(parent), read_(std::move(read)), mailbox_(std::make_shared<Mailbox>())
{
    mailbox_->reader = this;
}

FolderReader::~FolderReader()
{
    const std::lock_guard guard(mailbox_->lock);
    mailbox_->reader = nullptr;
    for (const std::shared_ptr<Flight>& flight : mailbox_->flights) {
        Abandon(*flight);
    }
}

void FolderReader::Start(FolderQuery query, Done done, Located located)
{
    ++sequence_;
    done_ = std::move(done);
    located_ = std::move(located);
    std::shared_ptr<Flight> flight;
    {
        const std::lock_guard guard(mailbox_->lock);
        std::vector<std::shared_ptr<Flight>>& flights = mailbox_->flights;
        flights.erase(std::remove_if(flights.begin(), flights.end(), [](const auto& f) { return f->ended; }),
                      flights.end());
        const auto joined =
            std::find_if(flights.begin(), flights.end(), [&](const auto& f) { return f->Reads(query); });
        if (mailbox_->current && (joined == flights.end() || *joined != mailbox_->current)) {
            Abandon(*mailbox_->current);
        }
        if (joined != flights.end()) {
            // Its thread takes this request: what it reads now is stopped
            // unless it is exactly this, and read again once it returns.
            Flight& out = **joined;
            if (!(out.query == query) || out.stop.stop_requested()) {
                out.stop.request_stop();
                out.stop = std::stop_source();
            }
            out.query = std::move(query);
            out.sequence = sequence_;
            mailbox_->current = *joined;
            return;
        }
        flight = std::make_shared<Flight>();
        flight->query = std::move(query);
        flight->sequence = sequence_;
        flights.push_back(flight);
        mailbox_->current = flight;
    }
    // A thread of its own, never joined: a read stuck in a share that stopped
    // answering must neither hold up the next read nor the program's end.
    std::thread(&Mailbox::Run, read_, mailbox_, std::move(flight)).detach();
}

void FolderReader::Deliver(quint64 sequence, FolderContents& contents)
{
    if (sequence != sequence_ || !done_) {
        return;  // a newer read has started since, or this one was cancelled
    }
    const Done done = std::move(done_);
    done_ = nullptr;
    located_ = nullptr;
    done(contents);
}

void FolderReader::DeliverLocated(quint64 sequence, const std::string& folder)
{
    if (sequence == sequence_ && located_) {
        located_(folder);
    }
}

void FolderReader::Cancel()
{
    ++sequence_;
    done_ = nullptr;
    located_ = nullptr;
    const std::lock_guard guard(mailbox_->lock);
    if (mailbox_->current) {
        Abandon(*mailbox_->current);
        mailbox_->current.reset();
    }
}

void FolderReader::Abandon(Flight& flight)
{
    // It ends at its next look, unless it is asked for again first.
    flight.sequence = 0;
    flight.stop.request_stop();
}

#pragma once

#include "core/NameList.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

// What to read: the first directory of the candidates that can be read.
struct FolderQuery {
    std::vector<std::string> candidates;
    bool wantDirectories = true;
    bool wantFiles = true;
    std::string mask = "*.*";  // for the files
};

struct FolderFailure {
    std::string directory;
    int error = 0;
};

struct FolderContents {
    std::string directory;                // the candidate that was read; empty when none could be
    NameList directories;                 // sorted, hidden ones included
    NameList files;                       // sorted, only those the mask matches, no hidden ones
    std::vector<FolderFailure> failures;  // the candidates tried before, in order
    bool stopped = false;
};

// Reads, filters and sorts; runs on a worker thread. A stop request ends it early.
FolderContents ReadFolder(const FolderQuery& query, std::stop_token stop = {});

// Runs ReadFolder off the window's thread and hands its answer back on the
// window's thread. Each read is numbered; starting one asks the read before
// it to stop, and an answer whose number is not the latest is dropped, so
// choosing another folder abandons the older read.
class FolderReader : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(FolderContents&)>;

    explicit FolderReader(QObject* parent = nullptr);
    ~FolderReader() override;

    void Start(FolderQuery query, Done done);
    // Drops the answer of the read running, if any.
    void Cancel();
    bool IsReading() const { return reading_; }

private:
    QThreadPool pool_;
    std::stop_source stop_;
    quint64 sequence_ = 0;
    bool reading_ = false;
};

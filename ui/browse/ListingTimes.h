#pragma once

#include "core/names/NameList.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The last-write times of one listing's files, read only for the rows that
// are asked for (the rows on screen), a block of rows at a time, on a worker
// thread of the listing's own, and kept for as long as the listing is shown.
// The worker holds only what it owns (the names, a mailbox), so a share that
// stops answering blocks nothing but itself; it opens the folder for a block
// and closes it after, so that no handle pins the volume while the list waits.
class ListingTimes : public QObject {
    Q_OBJECT
public:
    static constexpr int kBlockRows = 256;

    ListingTimes(std::string directory, std::shared_ptr<const NameList> names, QObject* parent = nullptr);
    ~ListingTimes() override;

    enum class State { Reading, Unreadable, Known };
    struct Time {
        State state = State::Reading;
        std::int64_t seconds = 0;
    };
    // The time of row as far as it is known; asks for its block when it has not been.
    Time TimeOf(int row);
    // A time known from elsewhere (the run that set it).
    void Set(int row, std::int64_t seconds);
    // A time no longer known (a run passed the file over): read again when
    // next asked for.
    void Forget(int row);

    struct Worker;

signals:
    // Times of rows first to last have come in.
    void TimesRead(int first, int last);

private:
    using Block = std::array<std::int64_t, kBlockRows>;
    void Receive(std::size_t block, const std::vector<std::int64_t>& seconds);
    Block& BlockOf(std::size_t block);

    std::size_t rows_;
    std::vector<std::unique_ptr<Block>> blocks_;
    std::vector<bool> asked_;  // blocks handed to the worker
    std::shared_ptr<Worker> worker_;
};

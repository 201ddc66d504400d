#pragma once

#include "core/plans/PreviewRow.h"
#include "core/plans/Selection.h"

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <memory>

class Platform;
#include "ui/preview/TPreviewForm.h"
#include "ui/run/RunJob.h"

class PreviewFeed;
class PreviewJob;
class QTimer;
class QWidget;
class RunController;
class UserNotifier;

// Puts the selection on times of its own (its capture times, the dates in
// the names, a shift) with a preview first: the files are read on workers
// while the preview window fills, its rows made there and taken a bounded
// batch at a time; OK runs exactly what it shows through the run
// controller, as any change, so that Ctrl+Z takes it back; キャンセル changes
// nothing and stops the reading.
class PreviewCommand : public QObject {
    Q_OBJECT
public:
    // The most rows that go into the preview's table at one turn of the
    // window's loop; more waiting follow soon after, so that the windows
    // keep answering while tens of thousands fill in.
    static constexpr std::size_t kMostRowsAtOnce = 2048;

    PreviewCommand(UserNotifier& notifier, std::shared_ptr<Platform> platform, RunController& runs, QWidget* window);

    // A preview is open.
    bool IsBusy() const { return !form_.isNull(); }

    void Start(Selection selection, PreviewWay way, std::int64_t shiftNs = 0);
    // Asks for the offset, then previews the shift.
    void Shift(Selection selection);

private:
    void TakeRows();
    void ReadingEnded();
    void Close();

    UserNotifier& notifier_;
    std::shared_ptr<Platform> platform_;
    RunController& runs_;
    QWidget* window_;
    QTimer* poll_;
    QPointer<TPreviewForm> form_;
    QPointer<RunJob> reading_;
    bool readingEnded_ = false;
    std::shared_ptr<PreviewJob> job_;
    std::shared_ptr<PreviewFeed> feed_;
};

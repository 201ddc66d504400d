#pragma once

#include "core/plans/OffThread.h"
#include "core/plans/Plan.h"
#include "core/plans/PreviewJob.h"
#include "core/plans/PreviewRow.h"
#include "core/plans/Selection.h"
#include "ui/preview/TPreviewForm.h"

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PreviewFeed;
class QTimer;
class QWidget;
class UserNotifier;

// Puts the selection on times of its own (its capture times, the dates in
// the names, a shift) with a preview first: the files are read as a step off
// the window's thread while the preview window fills, its rows made there
// and taken a bounded batch at a time; OK hands exactly what it shows on as
// a plan, run as any change, so that Ctrl+Z takes it back; キャンセル changes
// nothing and stops the reading. Whoever starts it keeps to one thing at a
// time.
class PreviewCommand : public QObject {
    Q_OBJECT
public:
    // The most rows that go into the preview's table at one turn of the
    // window's loop; more waiting follow soon after, so that the windows
    // keep answering while tens of thousands fill in.
    static constexpr std::size_t kMostRowsAtOnce = 2048;

    // The plans of the folders the preview showed, and where its names start.
    using Confirmed = std::function<void(std::vector<Plan> plans, std::string root)>;

    PreviewCommand(UserNotifier& notifier, OffThread& offThread, Confirmed confirmed, QWidget* window,
                   QObject* parent = nullptr);

    // A preview is open.
    bool IsOpen() const { return !form_.isNull(); }

    void Start(Selection selection, PreviewWay way, std::int64_t shiftNs = 0);
    // The same for every file of a tree, walked first.
    void Start(TreeQuery tree, PreviewWay way, std::int64_t shiftNs = 0);
    // The offset of a shift, once the user has given it.
    std::optional<std::int64_t> AskShift();

private:
    class Reading;

    void Start(std::shared_ptr<PreviewJob> job, bool tree);
    void TakeRows();
    void ReadingEnded(const OffThread::Ended& ended);
    void Close();

    UserNotifier& notifier_;
    OffThread& offThread_;
    Confirmed confirmed_;
    QWidget* window_;
    QTimer* poll_;
    QPointer<TPreviewForm> form_;
    // This preview's reading is the step in hand.
    bool reading_ = false;
    bool readingEnded_ = false;
    // A tree's preview, and whether the form knows what its walk found.
    bool tree_ = false;
    bool treeTold_ = false;
    // Kept past the reading, to fill the table and make the plan; shared
    // with the reading, which a call that never returns may keep for good.
    std::shared_ptr<PreviewJob> job_;
    std::shared_ptr<PreviewFeed> feed_;
};

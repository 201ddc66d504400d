#pragma once

#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;
class RunJob;
class TProgressForm;

// Shows how a job goes: nothing for a job shorter than half a second, then
// the progress window over the given window, refreshed at a pace the eye can
// read, until the job has finished. Its 中止 (or Esc, or the close box)
// stops the job.
class ProgressTracker : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 500;
    static constexpr int kRefreshMs = 100;

    explicit ProgressTracker(QWidget* window);

    TProgressForm* Form() const { return form_; }
    // Follows this job from now until it has finished; one job at a time.
    void Track(RunJob* job);

private:
    void Show();
    void Refresh();
    void Hide();

    QWidget* window_;
    TProgressForm* form_;
    QTimer* delay_;
    QTimer* refresh_;
    QPointer<RunJob> job_;
};

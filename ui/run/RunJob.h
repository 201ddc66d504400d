#pragma once

#include "core/plans/OffThread.h"
#include "core/plans/RunObserver.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <memory>
#include <string>

class Platform;
class QTimer;

// One piece of long work on files (reading a start value or a preview, a
// change, a restore) on a thread of its own, so that the window keeps answering
// however long a file system takes. Shaped like a job: start, stop,
// progress, finished.
//
// A file system may never answer a call. The worker therefore owns what it
// touches (the task with its data, the platform, the progress it reports),
// and the job can be left behind: it is then finished for the window at
// once, and the worker ends on its own whenever its call returns, or with the
// process. Nothing ever waits for a worker.
class RunJob : public QObject {
    Q_OBJECT
public:
    // How Stop acts. A work that changes files stops after the file in hand,
    // and is given up only when that file does not come back; one that only
    // reads is given up at once.
    enum class StopMode { AfterFileInHand, AtOnce };

    struct Progress {
        std::size_t done = 0;
        std::size_t total = 0;
        std::string name;
    };

    // After a stop, how long the file in hand may take before the job says
    // it does not answer, and before it gives up on it.
    static constexpr int kNotAnsweringMs = 1000;
    static constexpr int kGiveUpMs = 2000;
    // Once a work's result is final, how long its last closes may take
    // before the job finishes without them (they go on on their own).
    static constexpr int kSettleMs = 250;

    // action names the work for the user, such as "日付を変更しています".
    RunJob(QString action, StopMode stopMode, std::shared_ptr<Platform> platform, std::unique_ptr<OffThread::Task> task,
           QObject* parent = nullptr);
    // Never waits: a worker still in a call is left to end on its own.
    ~RunJob() override;

    // Workers of any job that have not ended yet, left-behind ones included.
    static int WorkersOut();

    const QString& Action() const { return action_; }
    void Start();
    void Stop();
    bool IsStopping() const { return state_ == State::Stopping; }
    // A work that changes files, as opposed to one that only reads.
    bool ChangesFiles() const { return stopMode_ == StopMode::AfterFileInHand; }
    bool IsFinished() const { return state_ == State::Finished || state_ == State::Abandoned; }
    // The worker did not come back: what it did to the file in hand is unknown.
    bool WasAbandoned() const { return state_ == State::Abandoned; }
    Progress CurrentProgress() const;
    // What escaped the work and ended it early; empty when nothing did.
    std::string Error() const;
    // The work with what it leaves, for as long as the job lives. Once the
    // job has finished it is the window's, unless the job was left behind.
    OffThread::Task& GetTask() const;

signals:
    // Stop was asked for (by the user or by a closing window).
    void Stopping();
    // Stopped, and the file in hand has not come back for a while.
    void NotAnswering();
    // Once: the work's results are final (its last closes may still be
    // under way, left to end on their own), or it was left behind.
    void Finished();

private:
    struct Shared;
    class Observer;
    // Ready until started; Finished or Abandoned (left behind) once over.
    enum class State { Ready, Running, Stopping, Finished, Abandoned };

    void Abandon();
    void ResultReady();
    void Ended();
    void Finish(State end);

    QString action_;
    StopMode stopMode_;
    std::shared_ptr<Shared> shared_;
    QTimer* notAnswering_;
    QTimer* giveUp_;
    QTimer* settle_;
    State state_ = State::Ready;
};

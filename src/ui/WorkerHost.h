#pragma once
// The worker thread behind a progress dialog: it starts the worker, polls on
// the dialog's thread while it runs, asks whether to stop when the dialog is
// closed, and joins it. The dialogs show the progress; this owns the thread.

#include <atomic>
#include <functional>
#include <thread>

class QObject;
class QTimer;

namespace tolvane {

struct ProgressState;

class WorkerHost {
public:
    // The poll timer belongs to `owner`; the worker reports through `progress`.
    WorkerHost(QObject& owner, ProgressState& progress);
    // Stops a worker still running (a dialog destroyed some other way) and joins it.
    ~WorkerHost();
    WorkerHost(const WorkerHost&) = delete;
    WorkerHost& operator=(const WorkerHost&) = delete;

    // Runs `work` on a thread of its own and `poll` every few milliseconds
    // until Join.
    void Start(std::function<void()> work, std::function<void()> poll);
    // True once the worker's function has returned.
    bool done() const { return done_; }
    // Joins the ended worker and stops polling.
    void Join();

    // Asks through `ask` whether to stop. The worker waits before its next
    // item while the question is open, and a yes is in place before it may
    // go on, so it takes no further item. Answers the yes.
    bool AskToStop(const std::function<bool()>& ask);
    bool asking() const { return asking_; }
    bool stopped() const { return stopped_; }

private:
    ProgressState& progress_;
    QTimer* timer_;
    std::thread worker_;
    std::atomic<bool> done_{false};
    bool asking_ = false;
    bool stopped_ = false;
};

}  // namespace tolvane

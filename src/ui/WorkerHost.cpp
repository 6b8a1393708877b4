/*
 * Owns the worker thread of a progress dialog. It polls on the owner's thread through a timer and
 * stops the worker through ProgressState's flag and pause gate.
 */
#include "ui/WorkerHost.h"

#include <QTimer>

#include "inputs/ProgressState.h"

namespace tolvane {

namespace {
constexpr int kPollMilliseconds = 15;
}  // namespace

WorkerHost::WorkerHost(QObject& owner, ProgressState& progress) : progress_(progress), timer_(new QTimer(&owner)) {
    timer_->setInterval(kPollMilliseconds);
}

WorkerHost::~WorkerHost() {
    if (worker_.joinable()) {
        // The flag is cleared before the gate is released, so a worker waiting at the gate wakes
        // up to the stop, and join does not hang.
        progress_.keepRunning = false;
        progress_.pauseGate.Release();
        worker_.join();
    }
}

void WorkerHost::Start(std::function<void()> work, std::function<void()> poll) {
    // The timer is the context object, so poll runs on the timer's thread and not on the worker's.
    QObject::connect(timer_, &QTimer::timeout, timer_, std::move(poll));
    worker_ = std::thread([this, work = std::move(work)] {
        work();
        // Atomic, because poll reads it from the other thread.
        done_ = true;
    });
    timer_->start();
}

void WorkerHost::Join() {
    if (worker_.joinable()) worker_.join();
    // Blocks until the worker ends, then stops polling.
    timer_->stop();
}

bool WorkerHost::AskToStop(const std::function<bool()>& ask) {
    asking_ = true;
    // The gate is held while ask runs, so the worker waits before its next item.
    progress_.pauseGate.Hold();
    const bool stop = ask();
    if (stop) {
        // The stop is set under the progress lock, before the gate is released.
        std::lock_guard guard(progress_.lock);
        progress_.keepRunning = false;
        stopped_ = true;
    }
    progress_.pauseGate.Release();
    asking_ = false;
    return stop;
}

}  // namespace tolvane

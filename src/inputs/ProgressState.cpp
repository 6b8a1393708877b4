/*
 * Implements the pause gate as a flag guarded by its own mutex with a condition variable, and the
 * progress methods that each take `lock` for one whole read or update; RunWorkerAndWait resets the
 * state before starting the thread, so a new worker never sees counters left by an earlier one.
 */
#include "inputs/ProgressState.h"

#include <thread>
#include <utility>

namespace tolvane {

void PauseGate::Hold() {
    std::lock_guard guard(mutex_);
    held_ = true;
}

void PauseGate::Release() {
    {
        std::lock_guard guard(mutex_);
        held_ = false;
    }
    // Notifying after the lock is released lets woken workers take the mutex at once; the
    // predicate wait below also covers a Release that happened before the worker started waiting.
    released_.notify_all();
}

void PauseGate::WaitWhileHeld() {
    std::unique_lock guard(mutex_);
    released_.wait(guard, [this] { return !held_; });
}

void ProgressState::Reset() {
    std::lock_guard guard(lock);
    index = 0;
    currentFile.clear();
    resultCount = 0;
    refusedOutputs = 0;
    replacedOutputs = 0;
    skipped = 0;
    finished = 0;
    failed = 0;
    fileEvents.clear();
    keepRunning = true;
}

ProgressSnapshot ProgressState::Snapshot() {
    std::lock_guard guard(lock);
    return {index, currentFile, lastDuration, resultCount, refusedOutputs, replacedOutputs, skipped, finished, failed};
}

void ProgressState::AddResults(int32_t count) {
    std::lock_guard guard(lock);
    resultCount += count;
}

std::vector<FileEvent> ProgressState::TakeFileEvents() {
    std::lock_guard guard(lock);
    // Moves the collected events out and leaves an empty vector, so each event is handed out
    // exactly once.
    return std::exchange(fileEvents, {});
}

void RunWorkerAndWait(ProgressState& progress, const std::function<void()>& work) {
    progress.Reset();
    std::thread worker(work);
    worker.join();
}

}  // namespace tolvane

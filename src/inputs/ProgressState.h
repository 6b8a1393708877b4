#pragma once
// What a worker (gathering, conversion, list export) and the code waiting for
// it share. The counters are read and written under `lock`; `keepRunning` is
// the one flag the waiting side clears to stop the worker between two items.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Failure.h"

namespace tolvane {

// Lets the desktop hold a worker before its next item while it asks the
// user whether to stop. The item in progress finishes; no new one starts
// until the gate is released.
class PauseGate {
public:
    void Hold();
    void Release();
    // Called by the worker before each item; returns at once when not held.
    void WaitWhileHeld();

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
};

// What became of one file of a conversion, as the file list shows it.
enum class FileOutcome { Converting, Converted, Failed, Skipped };

struct FileEvent {
    int32_t position = 0;  // in the input set
    FileOutcome outcome = FileOutcome::Converting;
    Failure failure;  // why a file failed
};

struct ProgressSnapshot {
    int32_t index = 0;
    std::string currentFile;
    int64_t lastDuration = 0;
    int32_t resultCount = 0;
    int32_t refusedOutputs = 0;
    int32_t replacedOutputs = 0;
    int32_t skipped = 0;
    int32_t finished = 0;
    int32_t failed = 0;
};

struct ProgressState {
    std::mutex lock;
    std::atomic<bool> keepRunning{true};
    int32_t index = 0;            // items the worker has taken so far
    std::string currentFile;      // the item being worked on
    int64_t lastDuration = 0;     // milliseconds the previous file took
    int32_t resultCount = 0;      // files added or converted
    int32_t refusedOutputs = 0;   // conversions whose output was not written
    int32_t replacedOutputs = 0;  // outputs that replaced an earlier one of the run
    int32_t skipped = 0;          // files left alone: their output exists (or is newer)
    // While a conversion runs: files done so far (converted, failed or
    // skipped), and how many of them failed.
    int32_t finished = 0;
    int32_t failed = 0;
    // Each file's start and end, in the order they happen, when the waiting
    // side asked for them (a console run of millions of files does not).
    bool recordFileEvents = false;
    std::vector<FileEvent> fileEvents;
    PauseGate pauseGate;

    // Ready for a new worker: index 0, no current file, no result, running.
    void Reset();
    ProgressSnapshot Snapshot();
    void AddResults(int32_t count);
    // The events since the last call; caller does not hold `lock`.
    std::vector<FileEvent> TakeFileEvents();
};

// Resets the progress, runs `work` on a worker thread and waits for it.
void RunWorkerAndWait(ProgressState& progress, const std::function<void()>& work);

}  // namespace tolvane

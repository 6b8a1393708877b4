#pragma once
// SIGINT, SIGTERM and SIGHUP as a request to stop a console run. The signals
// are blocked and taken by a watcher thread, so what a stop does runs as
// ordinary code, never inside a signal handler. A second signal ends the
// process at once, after removing the run's temporary files.

#include <atomic>
#include <functional>
#include <thread>

namespace tolvane {

class StopSignals {
public:
    // Must be made before the process starts any other thread: threads
    // inherit the blocked signals, and one that did not would be ended by
    // them. `onStop` runs on the watcher thread at the first signal.
    explicit StopSignals(std::function<void()> onStop);
    // Stops watching; the signals take their usual effect again.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first signal received; 0 while none was.
    int Received() const { return received_; }

private:
    void Watch();
    // The next stop signal; 0 when there was none or watching ends.
    int NextSignal();

    std::function<void()> onStop_;
    std::atomic<int> received_{0};
    std::atomic<bool> watching_{true};
    int signals_ = -1;  // the stop signals, read as a file
    int done_ = -1;     // written when watching ends
    std::thread watcher_;
};

}  // namespace tolvane

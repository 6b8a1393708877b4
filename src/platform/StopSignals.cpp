#include "platform/StopSignals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <ctime>

#include "platform/PendingFile.h"

namespace tolvane {

namespace {
sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// How often the watcher looks whether it is still wanted.
constexpr long kWatchSliceNanoseconds = 100'000'000;
}  // namespace

StopSignals::StopSignals(std::function<void()> onStop) : onStop_(std::move(onStop)) {
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    watcher_ = std::thread([this] { Watch(); });
}

StopSignals::~StopSignals() {
    watching_ = false;
    watcher_.join();
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void StopSignals::Watch() {
    const sigset_t set = StopSet();
    const timespec slice{0, kWatchSliceNanoseconds};
    while (watching_) {
        const int signal = sigtimedwait(&set, nullptr, &slice);
        if (signal <= 0) continue;
        if (received_ == 0) {
            received_ = signal;
            if (onStop_) onStop_();
            continue;
        }
        // Asked again: no waiting for the files in progress.
        RemovePendingFiles();
        _exit(128 + signal);
    }
}

}  // namespace tolvane

/*
 * Turns the stop signals into reads on a signalfd, polled by a watcher thread alongside an eventfd
 * that the destructor writes to end the watch. The first signal is recorded and passed to the
 * callback; a second removes pending files and exits.
 */
#include "platform/StopSignals.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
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
}  // namespace

StopSignals::StopSignals(std::function<void()> onStop) : onStop_(std::move(onStop)) {
    const sigset_t set = StopSet();
    // Blocked before the watcher starts so that it inherits the mask; an unblocked signal would
    // take its default action instead of reaching the signalfd.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signals_ = signalfd(-1, &set, SFD_CLOEXEC);
    done_ = eventfd(0, EFD_CLOEXEC);
    watcher_ = std::thread([this] { Watch(); });
}

StopSignals::~StopSignals() {
    watching_ = false;
    // Woken at once: a run ends when its work does, not a polling slice later.
    const uint64_t one = 1;
    if (done_ >= 0) (void)!write(done_, &one, sizeof one);
    watcher_.join();
    if (signals_ >= 0) close(signals_);
    if (done_ >= 0) close(done_);
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

int StopSignals::NextSignal() {
    if (signals_ < 0 || done_ < 0) {
        // Without the descriptors: a look every tenth of a second.
        const sigset_t set = StopSet();
        const timespec slice{0, 100'000'000};
        // Answers -1 on timeout, which Watch skips before it checks watching_ again.
        return sigtimedwait(&set, nullptr, &slice);
    }
    pollfd watched[2] = {{signals_, POLLIN, 0}, {done_, POLLIN, 0}};
    if (poll(watched, 2, -1) <= 0 || watched[1].revents != 0) return 0;
    signalfd_siginfo info{};
    if (read(signals_, &info, sizeof info) != sizeof info) return 0;
    return static_cast<int>(info.ssi_signo);
}

void StopSignals::Watch() {
    while (watching_) {
        const int signal = NextSignal();
        if (signal <= 0) continue;
        if (received_ == 0) {
            received_ = signal;
            if (onStop_) onStop_();
            continue;
        }
        // Asked again: no waiting for the files in progress.
        RemovePendingFiles();
        // _exit skips destructors and atexit handlers; the status is 128 plus the signal, e.g. 130
        // for SIGINT (2).
        _exit(128 + signal);
    }
}

}  // namespace tolvane

#include "support/RunDesktop.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace tolvane::test {

int RunDesktopBriefly(const TempDir& config, const TempDir& runtime, const std::string& binary) {
    const pid_t pid = fork();
    if (pid == 0) {
        // Held until the desktop takes the end request over, so a slow start
        // cannot be killed before it has saved anything.
        sigset_t end;
        sigemptyset(&end);
        sigaddset(&end, SIGTERM);
        sigprocmask(SIG_BLOCK, &end, nullptr);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        setenv("XDG_DATA_HOME", config.path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The lock file appears just before the desktop starts listening for the
    // end request; give it a moment more to open its window.
    const auto lockFile = runtime / "Tolvane 2.8.lock";
    for (int i = 0; i < 400 && !std::filesystem::exists(lockFile); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tolvane::test

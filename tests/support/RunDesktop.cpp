/*
 * Starts the desktop program as a forked child with its own configuration, data and runtime
 * folders and the offscreen Qt platform, then watches it by polling. The window counts as shown
 * once the socket file in the runtime folder exists. Wait and End reap the child and set pid_ to
 * -1, after which the destructor does nothing; otherwise the destructor kills and reaps the child.
 */
#include "support/RunDesktop.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace tolvane::test {

DesktopProcess::DesktopProcess(const TempDir& config, const TempDir& runtime, const std::vector<std::string>& args,
                               const std::string& errorFile, const std::string& binary)
    : socket_((runtime / "Tolvane 2.8.add").string()) {
    pid_ = fork();
    // The parent returns here, as does a failed fork with pid_ at -1; only the child goes on.
    if (pid_ != 0) return;
    // Held until the desktop takes the end request over, so a slow start
    // cannot be killed before it has saved anything.
    sigset_t end;
    sigemptyset(&end);
    sigaddset(&end, SIGTERM);
    // A blocked mask is kept across execv, so SIGTERM stays pending until the program itself
    // unblocks it.
    sigprocmask(SIG_BLOCK, &end, nullptr);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    setenv("XDG_DATA_HOME", config.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    if (!errorFile.empty()) {
        const int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) dup2(fd, 2);
    }
    std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // Reached only when execv fails, and 127 is the exit status the caller then sees.
    _exit(127);
}

DesktopProcess::~DesktopProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

bool DesktopProcess::WaitForWindow(int milliseconds) {
    // Checks every 25 ms, so the default 15000 allows up to 600 checks. A child that has already
    // exited ends the wait with false.
    for (int waited = 0; waited < milliseconds; waited += 25) {
        if (std::filesystem::exists(socket_)) {
            // The socket is made just after the window shows.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return true;
        }
        if (pid_ <= 0 || waitpid(pid_, nullptr, WNOHANG) != 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

int DesktopProcess::Wait(int milliseconds) {
    // Polls every 10 ms. A child ended by a signal gives -1, as does one still running past the
    // limit.
    for (int waited = 0; pid_ > 0 && waited <= milliseconds; waited += 10) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

bool DesktopProcess::RunsAfter(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
}

int DesktopProcess::End(int signal) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    return Wait(15000);
}

int RunDesktopBriefly(const TempDir& config, const TempDir& runtime, const std::string& binary) {
    DesktopProcess desktop(config, runtime, {}, {}, binary);
    desktop.WaitForWindow();
    // The result of WaitForWindow is not checked, so End is sent after the extra 300 ms either
    // way.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return desktop.End();
}

}  // namespace tolvane::test

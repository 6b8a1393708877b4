/*
 * Starts Xvfb in a forked child and has it write its display number to a pipe through
 * `-displayfd`. The parent reads the number character by character until a newline, end of file,
 * or 10 seconds pass without data. The destructor stops and reaps the child.
 */
#include "ui/XvfbDisplay.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvane::test {

XvfbDisplay::XvfbDisplay() {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        const std::string fd = std::to_string(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
               static_cast<char*>(nullptr));
        // Reached only when exec fails, so the forked copy never runs on into test code.
        _exit(127);
    }
    close(ready[1]);
    // The server writes its display number once it accepts clients.
    std::string number;
    pollfd waiting{ready[0], POLLIN, 0};
    char c;
    while (pid_ > 0 && poll(&waiting, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (!number.empty()) name_ = ":" + number;
}

XvfbDisplay::~XvfbDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

}  // namespace tolvane::test

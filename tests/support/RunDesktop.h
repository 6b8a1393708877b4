#pragma once
// Runs the program's desktop, offscreen, as a process of its own, and asks
// it to end the way a closing session does; it saves its settings on the
// way out.

#include <sys/types.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace tolvane::test {

// `binary` started with `args`, with `config` as XDG_CONFIG_HOME and
// XDG_DATA_HOME (user themes go to its tolvane/gfx/) and `runtime` as
// XDG_RUNTIME_DIR; its standard error goes to `errorFile` when given. The
// process is killed if it still runs when the object goes.
class DesktopProcess {
public:
    DesktopProcess(const TempDir& config, const TempDir& runtime, const std::vector<std::string>& args = {},
                   const std::string& errorFile = {}, const std::string& binary = TOLVANE_BINARY);
    ~DesktopProcess();
    DesktopProcess(const DesktopProcess&) = delete;
    DesktopProcess& operator=(const DesktopProcess&) = delete;

    // True once its window listens for later starts, within `milliseconds`.
    bool WaitForWindow(int milliseconds = 15000);
    // True when it still runs after `milliseconds`.
    bool RunsAfter(int milliseconds);
    // Sends `signal` and answers the exit status; -1 when it did not exit
    // within 15 s or not normally.
    int End(int signal = SIGTERM);
    // The exit status once it ends by itself within `milliseconds`; -1 when
    // it does not.
    int Wait(int milliseconds);
    pid_t pid() const { return pid_; }

private:
    std::string socket_;
    pid_t pid_ = -1;
};

// Exit status of the desktop started without parameters, given a moment
// to open its window and then sent SIGTERM; -1 when it did not exit.
int RunDesktopBriefly(const TempDir& config, const TempDir& runtime, const std::string& binary = TOLVANE_BINARY);

}  // namespace tolvane::test

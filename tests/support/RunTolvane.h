#pragma once
// Runs the built program as a separate process, the way a script would.

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tolvane::test {

struct RunOptions {
    std::string binary = TOLVANE_BINARY;
    std::string workingDir;  // empty: the test's own
    std::string runtimeDir;  // XDG_RUNTIME_DIR; empty: a fresh private one
    std::vector<std::pair<std::string, std::string>> env;  // extra variables
    std::string stdinText;
    // Called on a thread of its own with the process id while it runs.
    std::function<void(pid_t)> whileRunning;
    // Standard error is a terminal (a pseudo-terminal the test reads);
    // standard output stays a pipe.
    bool stderrOnTerminal = false;
};

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

RunResult RunTolvane(const std::vector<std::string>& args, const RunOptions& options = {});
// Joins lines with LF after each, as the program prints them.
std::string Lines(const std::vector<std::string>& lines);
// Joins lines with CR LF after each, as files of the INI and list formats hold them.
std::string CrLfLines(const std::vector<std::string>& lines);

}  // namespace tolvane::test

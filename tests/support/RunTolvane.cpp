/*
 * Runs a program as a child with its standard input and output on pipes and its standard error on
 * a pipe or a pseudo-terminal. RunTolvane writes the whole input first, then drains output and
 * error together with DrainPipes so that neither pipe fills and stalls the child, and only then
 * reaps it. An optional watcher thread gets the child's pid while it runs.
 */
#include "support/RunTolvane.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "support/TempDir.h"

namespace tolvane::test {

namespace {
void DrainPipes(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // Closed sides carry a negative descriptor, which poll skips.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? out : err).append(buffer, static_cast<size_t>(n));
            } else {
                // A read of zero bytes (end of file) or an error closes that side, and the loop
                // ends once both sides are closed.
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}
}  // namespace

RunResult RunTolvane(const std::vector<std::string>& args, const RunOptions& options) {
    std::unique_ptr<TempDir> ownRuntime;
    std::string runtimeDir = options.runtimeDir;
    if (runtimeDir.empty()) {
        // The temporary runtime folder is owned here and lives until RunTolvane returns.
        ownRuntime = std::make_unique<TempDir>();
        runtimeDir = ownRuntime->path().string();
    }
    int outPipe[2], errPipe[2], inPipe[2];
    if (pipe(outPipe) || pipe(inPipe)) return {};
    // errPipe[0] is read by the test, errPipe[1] handed to the program.
    if (options.stderrOnTerminal ? openpty(&errPipe[0], &errPipe[1], nullptr, nullptr, nullptr) : pipe(errPipe)) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
        // No controlling terminal, so a pause reads standard input.
        setsid();
        if (!options.workingDir.empty() && chdir(options.workingDir.c_str()) != 0) _exit(127);
        setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
        // English, whatever the tester's language, unless a test asks for another.
        setenv("LANGUAGE", "en", 1);
        for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(options.binary.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(options.binary.c_str(), argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    // The parent drops its write ends; otherwise the reads would never see end of file when the
    // child exits.
    close(errPipe[1]);
    close(inPipe[0]);
    if (!options.stdinText.empty())
        (void)!write(inPipe[1], options.stdinText.data(), options.stdinText.size());
    // Closing the input gives the child end of file after the given text.
    close(inPipe[1]);
    RunResult result;
    std::thread watcher;
    if (options.whileRunning) watcher = std::thread(options.whileRunning, pid);
    DrainPipes(outPipe[0], errPipe[0], result.out, result.err);
    // The watcher is joined before waitpid, so the pid stays unreaped, and cannot be reused, while
    // the watcher uses it.
    if (watcher.joinable()) watcher.join();
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    // Every line ends with a line feed, the last one too: {"a", "b"} gives "a\nb\n", and no lines
    // give "".
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace tolvane::test

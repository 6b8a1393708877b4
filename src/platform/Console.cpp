/*
 * Serialises console output. One mutex guards both the status line on standard error and the lines
 * on either stream. A flag records whether a status line is on screen, so any printed line first
 * erases it with a carriage return and erase-to-end-of-line. Whether a stream is a terminal is
 * checked once and cached.
 */
#include "platform/Console.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/Text.h"

namespace tolvane {

namespace {
std::mutex& ConsoleLock() {
    // A function-local static is built on first use, so the lock exists whenever any caller
    // reaches it.
    static std::mutex lock;
    return lock;
}

// True from a drawn status until the next erase; read and written only while the lock is held.
bool statusShown = false;  // under ConsoleLock()

constexpr std::string_view kEraseLine = "\r\033[K";

// Under ConsoleLock().
void EraseStatus() {
    if (!statusShown) return;
    std::fwrite(kEraseLine.data(), 1, kEraseLine.size(), stderr);
    std::fflush(stderr);
    statusShown = false;
}

// A file name may carry escape sequences; on a terminal they would act, so
// there they are shown escaped. Files and pipes get the bytes as they are.
void WriteLineTo(FILE* stream, bool terminal, std::string_view text) {
    // The line is built before the lock is taken, so the escaping does not hold up other threads.
    std::string line = terminal ? EscapeControlCharacters(text) : std::string(text);
    line += '\n';
    std::lock_guard guard(ConsoleLock());
    EraseStatus();
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

size_t TerminalColumns() {
    winsize size{};
    // Falls back to 80 columns when the size cannot be read or reports a width of 0.
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}
}  // namespace

bool ConsoleHasStatusLine() {
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    return terminal;
}

void ConsoleShowStatus(std::string_view text) {
    if (!ConsoleHasStatusLine()) return;
    // The last column stays free: writing it makes some terminals wrap.
    std::string line = "\r" + std::string(text.substr(0, TerminalColumns() - 1)) + "\033[K";
    std::lock_guard guard(ConsoleLock());
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    statusShown = true;
}

void ConsoleClearStatus() {
    std::lock_guard guard(ConsoleLock());
    EraseStatus();
}

void ConsoleWriteLine(std::string_view text) {
    static const bool terminal = isatty(STDOUT_FILENO) == 1;
    WriteLineTo(stdout, terminal, text);
}

void ConsoleWriteError(std::string_view text) {
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    WriteLineTo(stderr, terminal, text);
}

void ConsoleWaitForKey() {
    int tty = open("/dev/tty", O_RDONLY | O_CLOEXEC);
    termios saved{};
    if (tty >= 0 && tcgetattr(tty, &saved) == 0) {
        termios raw = saved;
        // Turns off line buffering and echo so that one key press returns at once, unseen; VMIN 1
        // with VTIME 0 waits without a timeout.
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(tty, TCSANOW, &raw);
        char c = 0;
        // Retries only while read reports an error; end of input (0) ends the wait as a key would.
        while (read(tty, &c, 1) < 0) {}
        tcsetattr(tty, TCSANOW, &saved);
        close(tty);
        return;
    }
    // With no terminal to read from, the wait falls back to standard input.
    if (tty >= 0) close(tty);
    char c = 0;
    while (read(STDIN_FILENO, &c, 1) < 0) {}
}

}  // namespace tolvane

#include "platform/Console.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace tolvane {

namespace {
std::mutex& ConsoleLock() {
    static std::mutex lock;
    return lock;
}
}  // namespace

void ConsoleWriteLine(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    std::lock_guard guard(ConsoleLock());
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void ConsoleSetTitle(std::string_view title) {
    if (!isatty(STDOUT_FILENO)) return;
    std::string sequence = "\033]0;" + std::string(title) + "\007";
    std::lock_guard guard(ConsoleLock());
    std::fwrite(sequence.data(), 1, sequence.size(), stdout);
    std::fflush(stdout);
}

void ConsoleWaitForKey() {
    int tty = open("/dev/tty", O_RDONLY | O_CLOEXEC);
    termios saved{};
    if (tty >= 0 && tcgetattr(tty, &saved) == 0) {
        termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(tty, TCSANOW, &raw);
        char c = 0;
        while (read(tty, &c, 1) < 0) {}
        tcsetattr(tty, TCSANOW, &saved);
        close(tty);
        return;
    }
    if (tty >= 0) close(tty);
    char c = 0;
    while (read(STDIN_FILENO, &c, 1) < 0) {}
}

}  // namespace tolvane

#include "platform/Console.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/Text.h"

namespace tolvane {

namespace {
std::mutex& ConsoleLock() {
    static std::mutex lock;
    return lock;
}

// A file name may carry escape sequences; on a terminal they would act, so
// there they are shown escaped. Files and pipes get the bytes as they are.
void WriteLineTo(FILE* stream, bool terminal, std::string_view text) {
    std::string line = terminal ? EscapeControlCharacters(text) : std::string(text);
    line += '\n';
    std::lock_guard guard(ConsoleLock());
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}
}  // namespace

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

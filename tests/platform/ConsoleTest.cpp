/*
 * Checks that EscapeControlCharacters writes control bytes as \xNN text while keeping printable
 * UTF-8, and that the program escapes file names only when its output is a terminal. RunOnTerminal
 * runs the program behind a pseudo-terminal to get the terminal case, and RunTolvane gives the
 * pipe case.
 */
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Text.h"
#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;
namespace fs = std::filesystem;

TEST(Console, ControlCharactersAreEscaped) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"plain name.png", "plain name.png"},
        {"a\x1b[31mred", "a\\x1b[31mred"},
        {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
        {"del\x7f", "del\\x7f"},
        {"csi \xc2\x9b" "2J", "csi \\xc2\\x9b2J"},
        {"caf\xc3\xa9 \xc2\xa0ok", "caf\xc3\xa9 \xc2\xa0ok"},
        {"broken \xc2", "broken \xc2"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeControlCharacters(c.text), c.shown) << c.shown;
}

namespace {

// The program's standard output and error when both are a terminal; false
// when no pseudo-terminal can be had.
bool RunOnTerminal(const std::vector<std::string>& args, std::string& out) {
    int master = -1;
    // The child gets the pseudo-terminal as its standard input, output and error, so the program
    // sees a terminal.
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) return false;
    if (child == 0) {
        // execv takes non-const char pointers; the strings are not changed.
        std::vector<char*> argv{const_cast<char*>(TOLVANE_BINARY)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(TOLVANE_BINARY, argv.data());
        // _exit skips the test framework's exit handlers in the child if execv fails.
        _exit(127);
    }
    char buffer[4096];
    // Reading stops once the child has closed the terminal, when read on the master returns 0 or
    // an error.
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(got));
    close(master);
    int status = 0;
    // Reaps the child; its exit status is not checked.
    waitpid(child, &status, 0);
    return true;
}

}  // namespace

// A file name that carries an escape sequence reaches a terminal escaped and
// a pipe as it is.
TEST(Console, NamesReachATerminalEscaped) {
    TempDir dir;
    fs::create_directories(dir / "out");
    ASSERT_TRUE(WriteImage(dir / "a\x1b]0;owned\x07.png"));
    const std::vector<std::string> args = {"-d", "-i", dir.str() + "a\x1b]0;owned\x07.png", "-o",
                                           dir.str() + "out", "-c", "bmp"};
    std::string terminal;
    if (!RunOnTerminal(args, terminal)) GTEST_SKIP() << "no pseudo-terminal";
    EXPECT_NE(terminal.find("Processing: " + dir.str() + "a\\x1b]0;owned\\x07.png"), std::string::npos) << terminal;
    // No raw escape byte at all may reach the terminal.
    EXPECT_EQ(terminal.find('\x1b'), std::string::npos);
    // Through a pipe, the name is printed with its raw bytes.
    EXPECT_NE(RunTolvane(args).out.find("a\x1b]0;owned\x07.png"), std::string::npos);
}

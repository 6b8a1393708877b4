#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <string>
#include <vector>

#include "platform/PathMailbox.h"
#include "support/TempDir.h"

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;

TEST(PathMailbox, PathsArriveWholeAndInOrder) {
    TempDir runtime;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.str());
    const std::vector<std::string> paths = {"/p/a b.png", "/p/\"quoted\".png", "/p/line\nbreak.png",
                                            "/p/\xC3\xA9t\xC3\xA9.png", std::string(5000, 'x')};
    // Nobody listens yet.
    EXPECT_FALSE(SendPaths("Mailbox Test", paths));

    PathMailbox mailbox;
    ASSERT_TRUE(mailbox.Open("Mailbox Test"));
    EXPECT_TRUE(mailbox.Receive().empty());  // nobody waits
    ASSERT_TRUE(SendPaths("Mailbox Test", paths));
    ASSERT_TRUE(SendPaths("Mailbox Test", {"/second.png"}));
    EXPECT_EQ(mailbox.Receive(), paths);
    EXPECT_EQ(mailbox.Receive(), std::vector<std::string>{"/second.png"});

    // A copy that was killed leaves its socket file behind; the next one replaces it.
    WriteFile(runtime / "Mailbox Test 2.add", "");
    PathMailbox next;
    ASSERT_TRUE(next.Open("Mailbox Test 2"));
    ASSERT_TRUE(SendPaths("Mailbox Test 2", {"/third.png"}));
    EXPECT_EQ(next.Receive(), std::vector<std::string>{"/third.png"});
}

// Another user who reaches the socket (its folder and file opened up by
// hand) hands nothing over.
TEST(PathMailbox, PathsFromAnotherUserAreRefused) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    TempDir runtime;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.str());
    PathMailbox mailbox;
    ASSERT_TRUE(mailbox.Open("Mailbox Test 3"));
    const std::string socketPath = (runtime / "Mailbox Test 3.add").string();
    fs::permissions(runtime.path(), fs::perms(0755));
    fs::permissions(socketPath, fs::perms::all);

    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        const char bytes[] = "/theirs.png";
        const bool sent = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                          send(fd, bytes, sizeof bytes, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof bytes);
        _exit(sent ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user could not reach the socket";
    pollfd ready{mailbox.fd(), POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 1000), 1);
    EXPECT_TRUE(mailbox.Receive().empty());
}

}  // namespace
}  // namespace tolvane::test

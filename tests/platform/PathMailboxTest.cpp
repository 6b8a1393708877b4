#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include <string>
#include <vector>

#include "platform/PathMailbox.h"
#include "support/TempDir.h"

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;

// What the window does for one sender, waiting here where the window
// would go on with its event loop.
std::optional<std::vector<std::string>> ReceiveOne(PathMailbox& mailbox) {
    pollfd waiting{mailbox.fd(), POLLIN, 0};
    if (poll(&waiting, 1, 5000) != 1) return std::nullopt;
    const int connection = mailbox.Accept();
    if (connection < 0) return std::nullopt;
    PathDelivery delivery(connection);
    for (;;) {
        const PathDelivery::State state = delivery.Read();
        if (state == PathDelivery::State::Failed) return std::nullopt;
        if (state == PathDelivery::State::Complete) {
            delivery.Acknowledge();
            return delivery.Paths();
        }
        pollfd more{delivery.fd(), POLLIN, 0};
        if (poll(&more, 1, 5000) != 1) return std::nullopt;
    }
}

TEST(PathMailbox, PathsArriveWholeAndInOrderAndAreAnswered) {
    TempDir runtime;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.str());
    const std::vector<std::string> paths = {"/p/a b.png", "/p/\"quoted\".png", "/p/line\nbreak.png",
                                            "/p/\xC3\xA9t\xC3\xA9.png", std::string(200000, 'x')};
    // Nobody listens yet.
    EXPECT_FALSE(SendPaths("Mailbox Test", paths));

    PathMailbox mailbox;
    ASSERT_TRUE(mailbox.Open("Mailbox Test"));
    EXPECT_EQ(mailbox.Accept(), -1);  // nobody waits
    for (const std::vector<std::string>& sent : {paths, std::vector<std::string>{"/second.png"}, {}}) {
        std::atomic<bool> taken{false};
        std::thread sender([&] { taken = SendPaths("Mailbox Test", sent); });
        EXPECT_EQ(ReceiveOne(mailbox), sent);
        sender.join();
        EXPECT_TRUE(taken);
    }

    // A window that takes the connection but never answers does not take
    // the paths, and the sender knows it in time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SendPaths("Mailbox Test", {"/ignored.png"}, 300));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    // A copy that was killed leaves its socket file behind; the next one replaces it.
    WriteFile(runtime / "Mailbox Test 2.add", "");
    PathMailbox next;
    ASSERT_TRUE(next.Open("Mailbox Test 2"));
    std::thread sender([] { SendPaths("Mailbox Test 2", {"/third.png"}); });
    EXPECT_EQ(ReceiveOne(next), std::vector<std::string>{"/third.png"});
    sender.join();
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
    EXPECT_EQ(mailbox.Accept(), -1);
}

}  // namespace
}  // namespace tolvane::test

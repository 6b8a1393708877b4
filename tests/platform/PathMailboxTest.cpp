#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PathMailbox.h"
#include "support/TempDir.h"

namespace tolvane::test {
namespace {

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

}  // namespace
}  // namespace tolvane::test

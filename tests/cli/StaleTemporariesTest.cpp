// Temporaries left by killed runs are removed by a later run of the same
// host writing into the folder; a live run's and another host's stay.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "platform/RunTemporaries.h"
#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

// A process id that was just in use and is now gone.
pid_t GonePid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

std::string Host() {
    char name[HOST_NAME_MAX + 1] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

}  // namespace

TEST(StaleTemporaries, ALaterRunRemovesThoseOfGoneRunsOfThisHostOnly) {
    TempDir dir;
    fs::create_directories(dir / "out");
    ASSERT_TRUE(WriteImage(dir / "a.png", 6, 4));
    const pid_t gone = GonePid();
    const std::string stale = TemporaryPrefixFor(Host(), gone) + "abcdefghij.png.part";
    const std::string live = TemporaryPrefixFor(Host(), getpid()) + "abcdefghij.png.part";
    const std::string otherHost = TemporaryPrefixFor("another-node", gone) + "abcdefghij.png.part";
    const std::string older = ".tolvane-abcdefghij.png.part";  // of no known writer
    for (const std::string& name : {stale, live, otherHost, older}) WriteFile(dir / "out" / name, "half an output");
    EXPECT_TRUE(TemporaryPrefix().starts_with(".tolvane-" + Host() + "@")) << TemporaryPrefix();

    const RunResult r = RunTolvane({"-q", "-i", dir.str() + "a.png", "-o", dir.str() + "out", "-c", "png"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out" / stale));
    EXPECT_TRUE(fs::exists(dir / "out" / live));
    EXPECT_TRUE(fs::exists(dir / "out" / otherHost));
    EXPECT_TRUE(fs::exists(dir / "out" / older));
    EXPECT_TRUE(fs::exists(dir / "out/a.png"));
}

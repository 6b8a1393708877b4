#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/InstanceLock.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;
namespace fs = std::filesystem;

// Without a runtime folder the lock lives in tolvane-<uid> of the temporary
// folder. Another user may make that name first; the lock then goes to a
// private folder of its own, and says so, instead of failing every start.
TEST(InstanceLock, ASquattedTemporaryFolderIsNamedAndAvoided) {
    TempDir temp;
    ScopedEnv runtime("XDG_RUNTIME_DIR", (temp / "no-such-folder").string());
    ScopedEnv tmp("TMPDIR", temp.path().string());
    const fs::path squatted = temp / ("tolvane-" + std::to_string(getuid()));
    fs::create_directories(temp / "theirs");
    fs::create_directory_symlink(temp / "theirs", squatted);

    testing::internal::CaptureStderr();
    InstanceLock lock;
    EXPECT_TRUE(lock.Acquire("Product"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Warning: " + squatted.string() + " is not a private folder"), std::string::npos) << err;

    const std::string folder = RuntimeFolder();
    EXPECT_TRUE(folder.starts_with(squatted.string() + "-")) << folder;
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(folder + "Product.lock"));
    EXPECT_TRUE(fs::is_empty(temp / "theirs"));
}

// The lock and the path socket stay out of a runtime folder that others may
// enter; a private one is used as it is.
TEST(InstanceLock, ARuntimeFolderOpenToOthersIsNotUsed) {
    TempDir temp;
    ScopedEnv tmp("TMPDIR", temp.path().string());
    testing::internal::CaptureStderr();
    for (const auto& [mode, used] : {std::pair{fs::perms::all, false}, std::pair{fs::perms(0750), false},
                                     std::pair{fs::perms::owner_all, true}}) {
        const fs::path runtime = temp / ("run-" + std::to_string(static_cast<int>(mode)));
        fs::create_directory(runtime);
        fs::permissions(runtime, mode);
        ScopedEnv env("XDG_RUNTIME_DIR", runtime.string());
        const std::string folder = RuntimeFolder();
        EXPECT_EQ(folder == runtime.string() + "/", used) << folder;
    }
    // Said once, not at every look.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("is open to other users"), std::string::npos) << err;
}

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "platform/InstanceLock.h"
#include "platform/PathMailbox.h"
#include "settings/ProgramIdentity.h"

#include "settings/SettingsFile.h"
#include "support/RunDesktop.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

namespace tolvane::test {
namespace {

TEST(DesktopRun, WithoutADisplayPrintsOneLineAndEnds) {
    TempDir config;
    RunOptions options;
    options.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""},
                   {"XDG_CONFIG_HOME", config.path().string()}};
    const RunResult result = RunTolvane({}, options);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("no display"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(config / "Tolvane/tolvane/config.ini"));
}

TEST(DesktopRun, WindowStateAndRecentFoldersSurviveARestart) {
    for (int maximised : {0, 1}) {
        TempDir config, runtime;
        std::filesystem::create_directories(config / "Tolvane/tolvane");
        const std::string path = (config / "Tolvane/tolvane/config.ini").string();
        ConversionSettings before;
        LoadSettingsFile(path, before, 1280, 1024);
        before.window = {static_cast<int8_t>(maximised), 620, 410, 37, 58};
        before.file.recentOutFolders = "/tmp/one/\t/tmp/two/";
        ASSERT_TRUE(SaveSettingsFile(path, before));

        // Ended as a session ends it: by the signal's status, settings saved.
        EXPECT_EQ(RunDesktopBriefly(config, runtime), 128 + SIGTERM);
        ConversionSettings after;
        ASSERT_TRUE(LoadSettingsFile(path, after, 1280, 1024));
        EXPECT_EQ(after.window.isMaximized, maximised);
        EXPECT_EQ(after.window.width, 620);
        EXPECT_EQ(after.window.height, 410);
        EXPECT_EQ(after.window.x, 37);
        EXPECT_EQ(after.window.y, 58);
        EXPECT_EQ(after.file.recentOutFolders, "/tmp/one/\t/tmp/two/");
    }
}

// Started while a window is open, the program hands its files to it and
// ends; started right after the window closed (its process may still end),
// it opens a window of its own.
TEST(DesktopRun, ALaunchHandsOverToTheOpenWindowOrOpensItsOwn) {
    TempDir config, runtime, files;
    const std::string picture = files.str() + "a.png";
    WriteFile(picture, "not looked at until listed");

    DesktopProcess first(config, runtime);
    ASSERT_TRUE(first.WaitForWindow());
    DesktopProcess handedOver(config, runtime, {"--add", picture});
    EXPECT_EQ(handedOver.Wait(10000), 0);
    EXPECT_TRUE(first.RunsAfter(0));

    kill(first.pid(), SIGTERM);
    DesktopProcess next(config, runtime, {"--add", picture});
    EXPECT_EQ(first.Wait(15000), 128 + SIGTERM);
    ASSERT_TRUE(next.WaitForWindow());
    EXPECT_TRUE(next.RunsAfter(500));
    EXPECT_EQ(next.End(SIGINT), 128 + SIGINT);
}

// A window that holds the lock but takes nothing (hung, or a process that
// keeps the lock after its window went) does not swallow a launch.
TEST(DesktopRun, ALaunchThatNoWindowAnswersOpensItsOwnWindow) {
    TempDir config, runtime, files;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.str());
    InstanceLock hung;
    ASSERT_TRUE(hung.Acquire(ProductTitle()));
    PathMailbox neverRead;
    ASSERT_TRUE(neverRead.Open(ProductTitle()));

    const std::string errors = files.str() + "errors.txt";
    DesktopProcess launch(config, runtime, {"--add", files.str()}, errors);
    EXPECT_TRUE(launch.RunsAfter(4500));
    EXPECT_EQ(launch.End(SIGHUP), 128 + SIGHUP);
    EXPECT_NE(ReadFile(errors).find("Warning: the open Tolvane window does not answer; opening another one\n"),
              std::string::npos);
}

}  // namespace
}  // namespace tolvane::test

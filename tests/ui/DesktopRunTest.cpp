#include <gtest/gtest.h>

#include <filesystem>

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

        EXPECT_EQ(RunDesktopBriefly(config, runtime), 0);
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

}  // namespace
}  // namespace tolvane::test

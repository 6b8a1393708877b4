#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "settings/SettingsFolder.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {

unsigned ModeOf(const std::filesystem::path& path) {
    struct stat info{};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

}  // namespace

// A fresh account may have neither the config home nor ~/.config yet; every
// missing folder of the chain is made, private to the user, and one that
// exists keeps its own mode.
TEST(SettingsFolder, CreatesEveryMissingFolderOfTheChainPrivately) {
    TempDir dir;
    std::filesystem::create_directory(dir / "home");
    std::filesystem::permissions(dir / "home", std::filesystem::perms(0755));
    struct Case { const char* configHome; const char* home; std::filesystem::path base; };
    const Case cases[] = {{"", "home", "home/.config"}, {"cfg/deeper", "home", "cfg/deeper"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base.string());
        const std::string configHome = *c.configHome ? (dir / c.configHome).string() : "";
        ScopedEnv config("XDG_CONFIG_HOME", configHome);
        ScopedEnv home("HOME", (dir / c.home).string());
        const std::filesystem::path expected = dir.path() / c.base / "Tolvane" / "tolvane";
        EXPECT_EQ(SettingsFolder("Tolvane", "tolvane"), expected.string() + "/");
        EXPECT_TRUE(std::filesystem::is_directory(expected));
        for (std::filesystem::path made = expected; made != dir.path() / c.home && made != dir.path();
             made = made.parent_path())
            EXPECT_EQ(ModeOf(made), 0700u) << made;
        EXPECT_EQ(ModeOf(dir / "home"), 0755u);
    }
}

// Installs the build into a temporary DESTDIR, the way a package build
// would, and uses what was installed: the program through its link, its
// desktop module and samples beside it, the manual page, the desktop entry
// and the icon.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "support/RunDesktop.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using test::RunOptions;
using test::RunTolvane;
using test::TempDir;

// A program found on the PATH, or empty.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    size_t from = 0;
    while (from <= folders.size()) {
        size_t end = folders.find(':', from);
        if (end == std::string::npos) end = folders.size();
        const fs::path candidate = fs::path(folders.substr(from, end - from)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        from = end + 1;
    }
    return {};
}

std::set<std::string> FilesUnder(const fs::path& root, const std::string& extension) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            files.insert(fs::relative(entry.path(), root).string());
    return files;
}

class InstallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        destdir_ = new TempDir();
        RunOptions options;
        options.binary = TOLVANE_CMAKE_COMMAND;
        options.env = {{"DESTDIR", destdir_->path().string()}};
        const auto result = RunTolvane({"--install", TOLVANE_BUILD_DIR}, options);
        installed_ = result.exitCode == 0;
        installLog_ = result.out + result.err;
    }
    static void TearDownTestSuite() {
        delete destdir_;
        destdir_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(installed_) << installLog_; }

    // A path of the target system, inside DESTDIR.
    static fs::path Staged(const std::string& path) { return destdir_->path().string() + path; }
    static fs::path Prefix() { return Staged(TOLVANE_INSTALL_PREFIX); }
    // How a user starts it: through the link on the PATH, when the build makes one.
    static std::string Program() {
        const std::string linkFolder = TOLVANE_LINK_DIR;
        return linkFolder.empty() ? (Prefix() / "tolvane").string() : Staged(linkFolder + "/tolvane").string();
    }

    static TempDir* destdir_;
    static bool installed_;
    static std::string installLog_;
};

TempDir* InstallTest::destdir_ = nullptr;
bool InstallTest::installed_ = false;
std::string InstallTest::installLog_;

TEST_F(InstallTest, TheFolderHoldsTheProgramSamplesPageEntryAndIcon) {
    const fs::path prefix = Prefix();
    EXPECT_EQ(access((prefix / "tolvane").c_str(), X_OK), 0);
    EXPECT_TRUE(fs::is_regular_file(prefix / TOLVANE_DESKTOP_MODULE_FILE));
    EXPECT_TRUE(fs::is_regular_file(prefix / TOLVANE_OVERLAY_MODULE_FILE));
    EXPECT_EQ(FilesUnder(prefix / "samples", ".png"), FilesUnder(fs::path(TOLVANE_SOURCE_DIR) / "assets/samples", ".png"));
    EXPECT_EQ(test::ReadFile(prefix / "share/man/man1/tolvane.1"),
              test::ReadFile(fs::path(TOLVANE_BUILD_DIR) / "man/tolvane.1"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/scalable/apps/tolvane.svg"));

    const std::string entry = test::ReadFile(prefix / "share/applications/tolvane.desktop");
    EXPECT_NE(entry.find("\nExec=\"" TOLVANE_INSTALL_PREFIX "/tolvane\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=tolvane\n"), std::string::npos);

    // Themes packed by the build ship beside the program.
    const fs::path builtThemes = fs::path(TOLVANE_BUILD_DIR) / "gfx";
    if (fs::is_directory(builtThemes)) EXPECT_EQ(FilesUnder(prefix / "gfx", ".zip"), FilesUnder(builtThemes, ".zip"));
}

TEST_F(InstallTest, LinksAreRelativeAndLeadToTheInstalledFiles) {
    struct Link {
        std::string folder;  // empty when the build links nothing there
        std::string name;
        std::string target;
    } links[] = {
        {TOLVANE_LINK_DIR, "tolvane", "tolvane"},
        {TOLVANE_DATA_DIR, "applications/tolvane.desktop", "share/applications/tolvane.desktop"},
        {TOLVANE_DATA_DIR, "man/man1/tolvane.1", "share/man/man1/tolvane.1"},
        {TOLVANE_DATA_DIR, "icons/hicolor/scalable/apps/tolvane.svg", "share/icons/hicolor/scalable/apps/tolvane.svg"},
    };
    for (const Link& l : links) {
        if (l.folder.empty()) continue;
        const fs::path link = Staged(l.folder + "/" + l.name);
        SCOPED_TRACE(link.string());
        // Installed into the searched folder itself (a /usr/local prefix):
        // the file is already where it is looked for, and no link is made.
        if (link.lexically_normal() == (Prefix() / l.target).lexically_normal()) {
            EXPECT_TRUE(fs::is_regular_file(link));
            continue;
        }
        ASSERT_TRUE(fs::is_symlink(link));
        EXPECT_TRUE(fs::read_symlink(link).is_relative());
        EXPECT_TRUE(fs::equivalent(link, Prefix() / l.target));
    }
}

TEST_F(InstallTest, TheLinkConvertsTheInstalledSamplesBesideTheRealProgram) {
    TempDir out;
    RunOptions options;
    options.binary = Program();
    // Relative folders are found from the current folder, the installation's here.
    options.workingDir = Prefix().string();
    const auto result = RunTolvane({"-i", "samples", "-o", out.str(), "-c", "jpg"}, options);
    const std::set<std::string> samples = FilesUnder(Prefix() / "samples", ".png");
    ASSERT_FALSE(samples.empty());
    EXPECT_NE(result.out.find("Files converted: " + std::to_string(samples.size()) + " of " +
                              std::to_string(samples.size()) + "\n"),
              std::string::npos)
        << result.out;
    std::set<std::string> expected;
    for (const std::string& sample : samples) expected.insert(fs::path(sample).replace_extension(".jpg").string());
    EXPECT_EQ(FilesUnder(out.path(), ".jpg"), expected);
    for (const std::string& jpg : expected) EXPECT_EQ(test::ReadFile(out.path() / jpg).substr(0, 3), "\xFF\xD8\xFF");
}

TEST_F(InstallTest, TheLinkedProgramLoadsTheDesktopModuleBesideTheRealProgram) {
    // Without a display the module itself answers, so reaching that answer
    // shows it was found and loaded.
    TempDir config;
    RunOptions options;
    options.binary = Program();
    options.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""},
                   {"XDG_CONFIG_HOME", config.path().string()}};
    const auto result = RunTolvane({}, options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("no display"), std::string::npos) << result.err;
}

TEST_F(InstallTest, TheLinkedDesktopFindsTheThemesBesideTheRealProgram) {
    const std::set<std::string> themes = FilesUnder(fs::path(TOLVANE_BUILD_DIR) / "gfx", ".zip");
    if (themes.empty()) GTEST_SKIP() << "this build packs no themes";
    // A chosen theme whose archive is gone gives way to the last theme found,
    // and the settings saved at exit show which one that was.
    TempDir config, runtime;
    const fs::path settings = config / "Tolvane/tolvane/config.ini";
    fs::create_directories(settings.parent_path());
    test::WriteFile(settings, "\xEF\xBB\xBF\r\n[General]\r\nCFG = 19\r\n[Interface]\r\nUI Theme = removed\r\n");
    ASSERT_EQ(test::RunDesktopBriefly(config, runtime, Program()), 0);
    const std::string lastTheme = fs::path(*themes.rbegin()).stem().string();
    EXPECT_NE(test::ReadFile(settings).find("\r\nUI Theme = " + lastTheme + "\r\n"), std::string::npos)
        << test::ReadFile(settings);
}

TEST_F(InstallTest, TheDesktopEntryValidates) {
    const std::string validator = FindOnPath("desktop-file-validate");
    if (validator.empty()) GTEST_SKIP() << "desktop-file-validate is not installed (scripts/install-deps.sh installs it)";
    RunOptions options;
    options.binary = validator;
    const auto result = RunTolvane({(Prefix() / "share/applications/tolvane.desktop").string()}, options);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(result.out + result.err, "");
}

}  // namespace
}  // namespace tolvane

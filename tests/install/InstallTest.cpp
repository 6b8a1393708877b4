// Installs the build into a temporary prefix of its own, the way a package
// build stages it, and uses what was installed there: a tree moved away from
// the prefix it was configured for must still find its modules and data
// through the relative paths built into the program.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "formats/FormatCatalogue.h"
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
    // Walks the colon-separated PATH entries and returns the first candidate the process may
    // execute.
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    size_t from = 0;
    // The <= lets an empty last entry, such as one left by a trailing colon, be tried; there the
    // name resolves relative to the current folder. An unset PATH is tried the same way, once.
    while (from <= folders.size()) {
        size_t end = folders.find(':', from);
        if (end == std::string::npos) end = folders.size();
        const fs::path candidate = fs::path(folders.substr(from, end - from)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        from = end + 1;
    }
    return {};
}

// Paths are kept relative to root, so an installed tree and a source or build tree compare as
// sets.
std::set<std::string> FilesUnder(const fs::path& root, const std::string& extension) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            files.insert(fs::relative(entry.path(), root).string());
    return files;
}

// Direct children only; the walk does not go into subfolders.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Width and height from a PNG's header; 0 x 0 when it is none.
std::pair<int, int> PngSize(const fs::path& file) {
    const std::string bytes = test::ReadFile(file);
    // At least 24 bytes are needed: the eight-byte signature, then the width at offset 16 and the
    // height at offset 20.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto number = [&](size_t at) {
        int value = 0;
        // Big-endian: the bytes 0, 0, 1, 0 give 256.
        for (size_t i = at; i < at + 4; ++i) value = value * 256 + static_cast<unsigned char>(bytes[i]);
        return value;
    };
    return {number(16), number(20)};
}

class InstallTest : public ::testing::Test {
protected:
    // Installs once for the whole suite by running cmake --install into a usr prefix under a fresh
    // temporary folder. The result and the combined output are kept for each test's SetUp.
    static void SetUpTestSuite() {
        // Allocated on the heap so the folder lives across all tests and is removed only in
        // TearDownTestSuite.
        staging_ = new TempDir();
        RunOptions options;
        options.binary = TOLVANE_CMAKE_COMMAND;
        const auto result = RunTolvane({"--install", TOLVANE_BUILD_DIR, "--prefix", Prefix().string()}, options);
        installed_ = result.exitCode == 0;
        installLog_ = result.out + result.err;
    }
    static void TearDownTestSuite() {
        delete staging_;
        staging_ = nullptr;
    }
    // A failed install stops every test here with the install log, instead of each one failing on
    // a missing file.
    void SetUp() override { ASSERT_TRUE(installed_) << installLog_; }

    static fs::path Prefix() { return staging_->path() / "usr"; }
    static fs::path Data() { return Prefix() / TOLVANE_INSTALL_DATADIR; }
    static std::string Program() { return (Prefix() / TOLVANE_INSTALL_BINDIR / "tolvane").string(); }
    // Runs a validator found on PATH through the same runner the program uses. An empty path is
    // never passed, because callers check FindOnPath first.
    static test::RunResult Validate(const std::string& tool, const std::vector<std::string>& args) {
        RunOptions options;
        options.binary = FindOnPath(tool);
        return RunTolvane(args, options);
    }

    static TempDir* staging_;
    static bool installed_;
    static std::string installLog_;
};

TempDir* InstallTest::staging_ = nullptr;
bool InstallTest::installed_ = false;
std::string InstallTest::installLog_;

TEST_F(InstallTest, EveryFileIsWhereTheSystemLooksForIt) {
    const fs::path prefix = Prefix();
    const fs::path build = TOLVANE_BUILD_DIR;
    EXPECT_EQ(access(Program().c_str(), X_OK), 0);
    const fs::path modules = prefix / TOLVANE_INSTALL_MODULE_DIR;
    // The module folder must hold exactly these three files and nothing else.
    EXPECT_EQ(Names(modules), (std::set<std::string>{TOLVANE_DESKTOP_MODULE_FILE, TOLVANE_OVERLAY_MODULE_FILE,
                                                   TOLVANE_CODEC_MODULE_FILE}));
    EXPECT_EQ(FilesUnder(Data() / "tolvane/samples", ".png"),
              FilesUnder(fs::path(TOLVANE_SOURCE_DIR) / "assets/samples", ".png"));
    // Themes are only compared when the build produced a gfx folder.
    if (fs::is_directory(build / "gfx"))
        EXPECT_EQ(FilesUnder(Data() / "tolvane/gfx", ".zip"), FilesUnder(build / "gfx", ".zip"));

    // Each installed file must match, byte for byte, what the build or source tree holds.
    struct Copy {
        fs::path installed;
        fs::path built;
    } copies[] = {
        {prefix / TOLVANE_INSTALL_MANDIR / "man1/tolvane.1", build / "man/tolvane.1"},
        {prefix / TOLVANE_INSTALL_DOCDIR / "tolvane.html", build / "tolvane.html"},
        {Data() / "bash-completion/completions/tolvane", build / "completions/tolvane"},
        {Data() / "zsh/vendor-completions/_tolvane", build / "completions/_tolvane"},
        {Data() / "fish/vendor_completions.d/tolvane.fish", build / "completions/tolvane.fish"},
        {Data() / "metainfo/org.example.tolvane.metainfo.xml", build / "org.example.tolvane.metainfo.xml"},
        {Data() / "icons/hicolor/scalable/apps/tolvane.svg", fs::path(TOLVANE_SOURCE_DIR) / "packaging/tolvane.svg"},
        {prefix / TOLVANE_INSTALL_DOCDIR / "LICENSE", fs::path(TOLVANE_SOURCE_DIR) / "LICENSE"},
        {prefix / TOLVANE_INSTALL_DOCDIR / "README.md", fs::path(TOLVANE_SOURCE_DIR) / "README.md"},
    };
    for (const Copy& copy : copies) {
        // ASSERT stops the test here, so ReadFile never runs on a file that is not there.
        ASSERT_TRUE(fs::is_regular_file(copy.installed)) << copy.installed;
        EXPECT_EQ(test::ReadFile(copy.installed), test::ReadFile(copy.built)) << copy.installed;
    }
    // Each hicolor PNG icon is checked by the size in its header, not only by the folder name it
    // sits in.
    for (int pixels : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string size = std::to_string(pixels) + "x" + std::to_string(pixels);
        EXPECT_EQ(PngSize(Data() / "icons/hicolor" / size / "apps/tolvane.png"), std::make_pair(pixels, pixels))
            << size;
    }

    // Nothing lands beside the system's folders.
    for (const std::string& name : Names(prefix)) EXPECT_TRUE(fs::is_directory(prefix / name)) << name;
    // The data folder must hold exactly these entries; a stray folder or a missing one fails.
    const std::set<std::string> shared = {"applications", "bash-completion", "doc", "fish", "icons",
                                          "man", "metainfo", "tolvane", "zsh"};
    EXPECT_EQ(Names(Data()), shared);
}

TEST_F(InstallTest, TheDesktopEntryOpensTheReadableFilesInTheInstalledProgram) {
    const fs::path file = Data() / "applications/tolvane.desktop";
    const std::string entry = test::ReadFile(file);
    // Exec quotes the installed program's absolute path, so the entry works when that path has
    // spaces, and passes the selected files through %F.
    EXPECT_NE(entry.find("\nExec=\"" + Program() + "\" --add %F\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=tolvane\n"), std::string::npos) << entry;
    // One type for each family the program reads.
    EXPECT_NE(entry.find("\nMimeType=image/png;image/jpeg;image/tiff;image/webp;image/bmp;image/gif;image/avif;image/jxl;\n"),
              std::string::npos)
        << entry;
    // The MimeType line lists eight types, so a change to the readable formats fails here until
    // the entry changes with it.
    EXPECT_EQ(ReadableInputFormats().size(), 8u);
}

TEST_F(InstallTest, TheEntryMetainfoAndManualPageValidate) {
    struct Check {
        std::string tool;
        std::vector<std::string> args;
    } checks[] = {
        {"desktop-file-validate", {(Data() / "applications/tolvane.desktop").string()}},
        {"appstreamcli", {"validate", "--no-net", (Data() / "metainfo/org.example.tolvane.metainfo.xml").string()}},
        // Style notes (long source lines) are not faults of the page.
        {"mandoc", {"-Tlint", "-Wwarning", (Prefix() / TOLVANE_INSTALL_MANDIR / "man1/tolvane.1").string()}},
    };
    for (const Check& check : checks) {
        SCOPED_TRACE(check.tool);
        // A missing tool counts as a failure, not a skip, and the message names the script that
        // installs it.
        if (FindOnPath(check.tool).empty()) {
            ADD_FAILURE() << check.tool << " is not installed (scripts/install-deps.sh installs it)";
            continue;
        }
        const auto result = Validate(check.tool, check.args);
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        // appstreamcli may print even when validation passes, so only the other two tools must be
        // silent.
        if (check.tool != "appstreamcli") EXPECT_EQ(result.out + result.err, "");
    }
}

TEST_F(InstallTest, TheMovedProgramConvertsTheInstalledSamplesWithItsModules) {
    TempDir out;
    RunOptions options;
    options.binary = Program();
    const fs::path samples = Data() / "tolvane/samples";
    // Relative folders are found from the current folder, the installed data folder here.
    options.workingDir = (Data() / "tolvane").string();
    // A frame needs the overlay module, so the run shows that it was found.
    const auto result = RunTolvane({"-i", "samples", "-o", out.str(), "-c", "jpg", "--fr-solid-left=4"}, options);
    // The summary line must report every sample converted out of all of them.
    const std::set<std::string> pictures = FilesUnder(samples, ".png");
    ASSERT_FALSE(pictures.empty());
    EXPECT_NE(result.out.find("Files converted: " + std::to_string(pictures.size()) + " of " +
                              std::to_string(pictures.size()) + "\n"),
              std::string::npos)
        << result.out << result.err;
    std::set<std::string> expected;
    for (const std::string& picture : pictures)
        expected.insert(fs::path(picture).replace_extension(".jpg").string());
    EXPECT_EQ(FilesUnder(out.path(), ".jpg"), expected);
    // Checks that each output starts with the three leading bytes of a JPEG stream.
    for (const std::string& jpg : expected) EXPECT_EQ(test::ReadFile(out.path() / jpg).substr(0, 3), "\xFF\xD8\xFF");

    // JPEG XL needs the codec module.
    TempDir jxl;
    // --jxl-effort=1 keeps encoding quick. Only the count line and the number of .jxl files are
    // checked.
    const auto coded = RunTolvane({"-i", "samples", "-o", jxl.str(), "-c", "jxl", "--jxl-effort=1"}, options);
    EXPECT_NE(coded.out.find("Files converted: " + std::to_string(pictures.size()) + " of "), std::string::npos)
        << coded.out << coded.err;
    EXPECT_EQ(FilesUnder(jxl.path(), ".jxl").size(), pictures.size());
}

TEST_F(InstallTest, TheMovedProgramLoadsItsDesktopModule) {
    // Without a display the module itself answers, so reaching that answer
    // shows it was found and loaded.
    TempDir config;
    RunOptions options;
    options.binary = Program();
    // Empty display variables and a fresh XDG_CONFIG_HOME keep the run away from any real display
    // and from the user's settings.
    options.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""},
                   {"XDG_CONFIG_HOME", config.path().string()}};
    // With no arguments the program takes the desktop path, which needs the desktop module.
    const auto result = RunTolvane({}, options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // "no display" on stderr with exit code 0 is the module's own answer.
    EXPECT_NE(result.err.find("no display"), std::string::npos) << result.err;
}

TEST_F(InstallTest, TheDesktopFindsTheInstalledThemesAndTheUsersOwn) {
    const std::set<std::string> themes = FilesUnder(Data() / "tolvane/gfx", ".zip");
    // A build without packed themes has nothing to choose from, so the test is skipped.
    if (themes.empty()) GTEST_SKIP() << "this build packs no themes";
    // Sorted by name, for example a.zip and b.zip give b as the fallback theme.
    const std::string lastTheme = fs::path(*themes.rbegin()).stem().string();
    // A chosen theme that is not there gives way to the last theme found, and
    // the settings saved at exit show which one that was.
    struct Case {
        const char* name;
        bool userTheme;
        std::string kept;
    } cases[] = {{"installed only", false, lastTheme}, {"the user's own", true, "zz-mine"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir config, runtime;
        const fs::path settings = config / "Tolvane/tolvane/config.ini";
        fs::create_directories(settings.parent_path());
        // The settings choose zz-mine. In the first case no theme of that name exists anywhere.
        test::WriteFile(settings, "\xEF\xBB\xBF\r\n[General]\r\nCFG = 19\r\n[Interface]\r\nUI Theme = zz-mine\r\n");
        if (c.userTheme) {
            fs::create_directories(config / "tolvane/gfx");
            // Any installed theme, copied under the user's folder as zz-mine.zip, makes the chosen
            // theme exist.
            fs::copy_file(Data() / "tolvane/gfx" / *themes.begin(), config / "tolvane/gfx/zz-mine.zip");
        }
        // RunDesktopBriefly is expected to end the program with SIGTERM, reported as 128 plus the
        // signal number. The settings are written as it exits.
        ASSERT_EQ(test::RunDesktopBriefly(config, runtime, Program()), 128 + SIGTERM);
        // The saved line, framed by CRLF, shows which theme the desktop settled on.
        EXPECT_NE(test::ReadFile(settings).find("\r\nUI Theme = " + c.kept + "\r\n"), std::string::npos)
            << test::ReadFile(settings);
    }
}

}  // namespace
}  // namespace tolvane

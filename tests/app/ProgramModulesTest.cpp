// The desktop interface, and the drawing of frames and watermarks, are
// modules the program loads from its own folder only when a run needs them;
// a plain console run must not even load them.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;

TEST(DesktopModule, TheConsoleProgramLoadsNoToolkit) {
    // The dynamic loader lists every library the program would load, then stops.
    RunOptions options;
    options.env = {{"LD_TRACE_LOADED_OBJECTS", "1"}};
    const RunResult result = RunTolvane({"-V"}, options);
    ASSERT_NE(result.out.find("libfreeimage"), std::string::npos) << result.out << result.err;
    EXPECT_EQ(result.out.find("libQt"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("libarchive"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(TOLVANE_DESKTOP_MODULE_FILE), std::string::npos) << result.out;
    for (const char* drawing : {"libcairo", "libpango", "libfontconfig", TOLVANE_OVERLAY_MODULE_FILE})
        EXPECT_EQ(result.out.find(drawing), std::string::npos) << drawing;
}

TEST(DesktopModule, WithoutAUsableModuleWindowsFailClearlyAndTheConsoleStillWorks) {
    TempDir program;
    fs::copy_file(TOLVANE_BINARY, program / "tolvane");
    const fs::path module = program / TOLVANE_DESKTOP_MODULE_FILE;
    RunOptions options;
    options.binary = (program / "tolvane").string();
    // Were the module found after all, no display lets it end at once.
    options.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};

    for (const std::string damage : {"missing", "not a library"}) {
        const bool missing = damage == "missing";
        if (!missing) WriteFile(module, "not a library\n");
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{}, {"-U"}, {"-T"}}) {
            SCOPED_TRACE(damage + (args.empty() ? "" : " " + args[0]));
            const RunResult result = RunTolvane(args, options);
            EXPECT_EQ(result.out, "");
            if (missing) {
                // Only the console is installed: where to get the desktop.
                EXPECT_EQ(result.exitCode, 2);
                EXPECT_EQ(result.err, Lines({"tolvane: the desktop window is not installed, only the console "
                                             "converter (tolvane -h shows how to use it).",
                                             "To open the window, install the desktop: sudo apt install "
                                             "tolvane-desktop"}));
                continue;
            }
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.err.rfind("tolvane: cannot start the desktop interface: " + module.string(), 0), 0)
                << result.err;
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        }
        const RunResult version = RunTolvane({"-V"}, options);
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.out, "2.8\n");
    }
}

TEST(OverlayModule, WithoutItFramesAndWatermarksFailClearlyAndPlainFilesStillConvert) {
    TempDir program;
    fs::copy_file(TOLVANE_BINARY, program / "tolvane");
    fs::create_directories(program / "out");
    ASSERT_TRUE(WriteImage(program / "in.png", 12, 9));
    RunOptions options;
    options.binary = (program / "tolvane").string();
    const std::vector<std::string> convert = {"-q", "-i", (program / "in.png").string(), "-o",
                                              (program / "out").string() + "/", "-c", "bmp"};

    const RunResult plain = RunTolvane(convert, options);
    EXPECT_EQ(plain.err, "");
    EXPECT_TRUE(fs::exists(program / "out" / "in.bmp"));
    fs::remove(program / "out" / "in.bmp");

    std::vector<std::string> framed = convert;
    framed.push_back("--fr-solid-left=3");
    const RunResult result = RunTolvane(framed, options);
    EXPECT_EQ(result.exitCode, 1);  // the one file failed
    EXPECT_EQ(result.err.rfind("tolvane: cannot start frames and watermarks: " +
                                   (program / TOLVANE_OVERLAY_MODULE_FILE).string(), 0), 0)
        << result.err;
    // Then the file's own line, which names what is missing.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
    EXPECT_TRUE(result.err.ends_with(": the overlay module of the program cannot be loaded\n")) << result.err;
    EXPECT_FALSE(fs::exists(program / "out" / "in.bmp"));
}

}  // namespace
}  // namespace tolvane::test

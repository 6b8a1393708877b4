// A text watermark on a system with a single font, and none of the families
// asked for: fontconfig sees only what a FONTCONFIG_FILE names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

// The one font copied into the private font folder; the first test needs it installed.
constexpr const char* kOnlyFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

struct OneFontSystem {
    TempDir dir;
    RunOptions options;

    explicit OneFontSystem(bool withFont) {
        fs::create_directories(dir / "fonts");
        fs::create_directories(dir / "in");
        fs::create_directories(dir / "out");
        if (withFont) fs::copy_file(kOnlyFont, dir / "fonts" / "only.ttf");
        // The configuration names only the private fonts folder and a cache folder beside it, so a
        // run given this FONTCONFIG_FILE sees those fonts alone; without withFont the folder stays
        // empty.
        WriteFile(dir / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" + (dir / "fonts").string() +
                                          "</dir>\n  <cachedir>" + (dir / "cache").string() +
                                          "</cachedir>\n</fontconfig>\n");
        options.env = {{"FONTCONFIG_FILE", (dir / "fonts.conf").string()}};
        WriteImage(dir / "in" / "a.png", 120, 60);
    }
    RunResult Convert(std::vector<std::string> extra) const {
        // Each run is quiet and converts the in folder to PNG in the out folder, the extra
        // arguments following these.
        std::vector<std::string> args = {"-q", "-i", (dir / "in").string(), "-o", (dir / "out").string(), "-c", "png"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunTolvane(args, options);
    }
};

}  // namespace

TEST(StandInFont, TheOnlyFontDrawsAWatermarkAskedForInAnother) {
    ASSERT_TRUE(fs::exists(kOnlyFont)) << "fonts-dejavu-core is needed";
    OneFontSystem system(true);
    RunResult plain = system.Convert({});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    // The output without a watermark, kept to show that a watermark changed the file.
    const std::string unmarked = ReadFile(system.dir / "out" / "a.png");

    // The default family (Arial) and a named one are both missing.
    for (const char* font : {"", "--wm-font=Liberation Serif"}) {
        std::vector<std::string> extra = {"--wm-text=Tolvane", "--wm-font-size=14"};
        // An empty entry adds no --wm-font argument, so the default family is the one asked for.
        if (*font) extra.push_back(font);
        RunResult r = system.Convert(extra);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string asked = *font ? "Liberation Serif" : "Arial";
        // The run still succeeds, and its only stderr is one warning naming the family asked for
        // and the one standing in.
        EXPECT_EQ(r.err, Lines({"Warning: The watermark font " + asked +
                                " is not installed; DejaVu Sans Mono stands in"}));
        EXPECT_NE(ReadFile(system.dir / "out" / "a.png"), unmarked) << "no watermark was drawn";
    }

    // Asked for by name, it is no stand-in.
    RunResult named = system.Convert({"--wm-text=Tolvane", "--wm-font=DejaVu Sans Mono"});
    EXPECT_EQ(named.exitCode, 0);
    EXPECT_EQ(named.err, "");
}

TEST(StandInFont, NoFontAtAllRefusesTheRun) {
    OneFontSystem system(false);
    RunResult r = system.Convert({"--wm-text=Tolvane"});
    // With no font at all a text watermark ends the run with exit code 2, one error line and no
    // output file.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, Lines({"Error: Invalid watermark font"}));
    EXPECT_FALSE(fs::exists(system.dir / "out" / "a.png"));
    // Without a text watermark no font is needed.
    EXPECT_EQ(system.Convert({}).exitCode, 0);
}

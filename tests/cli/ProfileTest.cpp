#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "cli/CommandLineParser.h"
#include "cli/Profile.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {

ConversionSettings ApplyProfile(const std::vector<std::string>& lines, std::vector<std::string>* warnings = nullptr) {
    TempDir dir;
    WriteFile(dir / "profile.ini", CrLfLines(lines));
    ConversionSettings settings;
    settings.SetDefaults(DefaultsVariant::Console);
    std::vector<std::string> said;
    EXPECT_TRUE(LoadProfile((dir / "profile.ini").string(), settings, said));
    // Named by the file name alone, so that tests can compare them.
    for (std::string& warning : said) warning.erase(0, (dir / "").string().size());
    if (warnings) *warnings = said;
    return settings;
}

}  // namespace

TEST(Profile, KeysApplyAsTheirOptions) {
    std::vector<std::string> warnings;
    const ConversionSettings s = ApplyProfile({
        "[Output]", "--jpg-quality = 10",  // another group: ignored
        "[cli]",
        "--JPG-QUALITY = $5A",
        "--png-interlaced = 0",
        "--fr-solid-opacity = 128",
        "--wm-solid-opacity = 77",
        "--filename-mask = \"%n%.%ext%\"",
        "--wm-text = \"quoted\"",
        "--width =",
        "--height = 8OO",
        "--tiff-compression = lzww",
        "--jpg-qualty = 5",
        "--gamma = nan",
        "--jpg-save-as =  Progressive ",
        "--no-subfolders = no",
        "webp-quality = 5",  // without hyphens: not a key
        "--input = in.png", "--quiet = 1", "--profile = other.ini",
        "--brightness = 10", "--brightness = 20",
    }, &warnings);
    EXPECT_EQ(s.output.jpgQuality, 90);
    EXPECT_EQ(s.output.pngInterlaced, 1);
    EXPECT_EQ(s.frame.solidOpacity, 77);
    EXPECT_EQ(s.advanced.filenameMask, "%n%.%ext%");
    EXPECT_EQ(s.watermark.text, "\"quoted\"");
    EXPECT_EQ(s.watermark.doWatermark, 1);
    // Keys and values that are not understood are skipped, each with a warning.
    EXPECT_EQ(s.transform.doImageResize, 0);
    EXPECT_EQ(s.output.tiffCompression, 0);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "profile.ini: skipped unknown key --fr-solid-opacity (did you mean --wm-solid-opacity?)",
                            "profile.ini: skipped --width = : Invalid width value",
                            "profile.ini: skipped --height = 8OO: Invalid height value",
                            "profile.ini: skipped --tiff-compression = lzww: Invalid tiff-compression value",
                            "profile.ini: skipped unknown key --jpg-qualty (did you mean --jpg-quality?)",
                            "profile.ini: skipped unknown key webp-quality (did you mean --webp-quality?)",
                            "profile.ini: skipped unknown key --input",
                            "profile.ini: skipped unknown key --quiet",
                            "profile.ini: skipped unknown key --profile",
                        }));
    EXPECT_TRUE(std::isnan(s.adjustment.imageGamma));
    EXPECT_EQ(s.output.jpgSaveAs, 3);
    EXPECT_EQ(s.advanced.keepSubfolders, 0);
    EXPECT_EQ(s.output.webpQuality, 100);
    EXPECT_EQ(s.adjustment.imageBrightness, 20);
}

TEST(Profile, WithoutGroupCliNothingChanges) {
    std::vector<std::string> warnings;
    const ConversionSettings s = ApplyProfile({"--jpg-quality = 5", "[Other]", "--jpg-quality = 6"}, &warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(s.output.jpgQuality, 95);
}

TEST(Profile, OrderOnTheCommandLineAndUnreadableProfiles) {
    TempDir dir;
    const std::string profile = (dir / "p.ini").string();
    WriteFile(profile, CrLfLines({"[CLI]", "--jpg-quality = 90"}));
    std::filesystem::create_directory(dir / "folder.ini");

    struct Case { Parameters params; std::string error; int32_t quality; bool quiet; };
    const Case cases[] = {
        {{"--profile=" + profile, "--jpg-quality=80"}, "", 80, false},
        {{"--jpg-quality=80", "--profile=" + profile}, "", 90, false},
        {{"-q", "--profile=" + (dir / "missing.ini").string()}, kInvalidProfile, 95, true},
        {{"--profile=" + (dir / "folder.ini").string(), "-q"}, kInvalidProfile, 95, false},
    };
    for (const Case& c : cases) {
        ConversionSettings settings;
        settings.SetDefaults(DefaultsVariant::Console);
        RunState run;
        const ParseResult result = ParseCommandLine(settings, run, c.params);
        EXPECT_EQ(result.error, c.error) << c.params[0];
        EXPECT_EQ(settings.output.jpgQuality, c.quality) << c.params[0];
        EXPECT_EQ(result.quiet, c.quiet) << c.params[0];
    }
}

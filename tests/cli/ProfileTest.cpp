/*
 * Tests how profiles are read. ApplyProfile writes lines to an INI file, loads them over console
 * defaults and returns the settings and the warnings. The tests check which keys under group CLI
 * apply and which are skipped with a warning. They also check where --profile falls among other
 * options, that a profile saved with desktop defaults reads back the same, and that a bare name is
 * looked up under XDG_CONFIG_HOME.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "cli/CommandLineParser.h"
#include "cli/Profile.h"
#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {

// Lines get CRLF ends; LoadProfile must still return true when some entries are skipped.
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
    // "$5A" is read as hex: 0x5A is 90. The upper-case key and the group name "cli" match, while
    // the value 10 under [Output] is ignored.
    EXPECT_EQ(s.output.jpgQuality, 90);
    EXPECT_EQ(s.output.pngInterlaced, 1);
    // The 77 comes from --wm-solid-opacity; the --fr-solid-opacity line is refused as unknown.
    EXPECT_EQ(s.frame.solidOpacity, 77);
    EXPECT_EQ(s.advanced.filenameMask, "%n%.%ext%");
    // Quotes are stripped from the mask but kept in the watermark text, and setting the text also
    // turns the watermark on.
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
    // "nan" is accepted as a gamma value.
    EXPECT_TRUE(std::isnan(s.adjustment.imageGamma));
    // Spaces around the value are trimmed and the word matches in any case, so " Progressive "
    // gives 3.
    EXPECT_EQ(s.output.jpgSaveAs, 3);
    // keepSubfolders ends at 0 even though the value given is "no".
    EXPECT_EQ(s.advanced.keepSubfolders, 0);
    // The key without hyphens is refused, so the console default of 100 stays.
    EXPECT_EQ(s.output.webpQuality, 100);
    // For a repeated key, the last value wins.
    EXPECT_EQ(s.adjustment.imageBrightness, 20);
}

TEST(Profile, WithoutGroupCliNothingChanges) {
    std::vector<std::string> warnings;
    const ConversionSettings s = ApplyProfile({"--jpg-quality = 5", "[Other]", "--jpg-quality = 6"}, &warnings);
    EXPECT_TRUE(warnings.empty());
    // Keys before any group and under another group are ignored without a warning, so the console
    // default of 95 stays.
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
    // --profile applies where it stands on the command line: an option after it overrides it, and
    // one before it is overridden. A missing file or a folder gives kInvalidProfile and leaves
    // quality at 95, and -q counts only when it comes before the failing --profile.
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

// What the desktop saves is read back to the same settings, whatever the
// defaults of the side reading it; features switched off stay off.
TEST(Profile, SavedSettingsReadBackTheSame) {
    ConversionSettings desktop;
    desktop.SetDefaults(DefaultsVariant::Desktop);
    desktop.output.jpgQuality = 61;
    desktop.transform.doImageResize = 1;
    desktop.transform.imageWidth = 321;
    desktop.transform.imageHeight = 123;
    desktop.transform.doImageRotation = 1;
    desktop.transform.imageRotation = 33;
    desktop.advanced.filenameMask = " %filename%_web.%ext% ";
    desktop.advanced.keepSubfolders = 0;
    desktop.adjustment.doImageColorCorrection = 1;
    desktop.adjustment.imageGamma = 1.35f;
    desktop.watermark.doWatermark = 1;
    desktop.watermark.text = "(c) %n%";
    desktop.watermark.image = "/not/used.png";  // a picture watermark is off

    TempDir dir;
    const std::string path = (dir / "web.ini").string();
    ASSERT_TRUE(SaveProfile(path, desktop));
    ConversionSettings console;
    console.SetDefaults(DefaultsVariant::Console);
    std::vector<std::string> warnings;
    ASSERT_TRUE(LoadProfile(path, console, warnings));
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // The profile text of both must match, so every value saved overrides the console default it
    // is read over.
    EXPECT_EQ(ProfileText(console), ProfileText(desktop));
    EXPECT_EQ(console.watermark.doWatermark, 1);
    EXPECT_EQ(console.advanced.filenameMask, desktop.advanced.filenameMask);
    EXPECT_EQ(console.adjustment.imageGamma, 1.35f);
    // watermark.image is set, yet the saved text must have no --wm-image line.
    EXPECT_EQ(ProfileText(desktop).find("--wm-image = "), std::string::npos);
}

// --profile=NAME opens NAME.ini in the profiles folder of the settings; a
// name not there is an error that says where it looked.
TEST(Profile, ABareNameIsLookedUpInTheProfilesFolder) {
    TempDir dir;
    // Profiles are looked up in Tolvane/tolvane/profiles below the folder that XDG_CONFIG_HOME
    // names.
    const std::string profiles = dir.str() + "config/Tolvane/tolvane/profiles/";
    std::filesystem::create_directories(profiles);
    WriteFile(profiles + "small.ini", CrLfLines({"[CLI]", "--width = 3", "--height = 2"}));
    std::filesystem::create_directories(dir / "out");
    WriteImage(dir / "a.png", 8, 6);
    RunOptions options;
    options.env = {{"XDG_CONFIG_HOME", dir.str() + "config"}};

    // "small" resolves to small.ini there, and its size settings apply to this conversion.
    const RunResult found = RunTolvane({"-i", dir.str() + "a.png", "-o", dir.str() + "out", "-c", "bmp", "--profile=small"}, options);
    EXPECT_EQ(found.exitCode, 0) << found.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "out/a.bmp"));

    const RunResult missing = RunTolvane({"-i", dir.str() + "a.png", "-o", dir.str() + "out", "--profile=large"}, options);
    EXPECT_NE(missing.exitCode, 0);
    // Standard output and error are searched together, so the message may come on either; it must
    // give the full path that was tried.
    EXPECT_NE((missing.out + missing.err).find("Profile not found: large (" + profiles + "large.ini)"), std::string::npos)
        << missing.out << missing.err;
}

/*
 * Tests reading and writing the INI settings file. FixedDefaults pins the time and window fields,
 * so saving the defaults can be compared byte for byte with kGolden. LoadText writes the given
 * bytes to a temporary file and loads them. The tests cover the reading rules, range clamping,
 * upgrades keyed on the CFG layout number, and recovery from missing or garbled files. They also
 * check that a failed save keeps the old file and leaves nothing behind; those failures are caused
 * inside a forked child, so its lowered privileges and file-size limit never reach the test
 * process.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "settings/SettingsFile.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {

ConversionSettings FixedDefaults() {
    ConversionSettings settings;
    // The defaults are for a 1024 by 768 desktop.
    settings.SetDefaults(DefaultsVariant::Desktop, 1024, 768);
    // Both timestamps are fixed, so kGolden can list them exactly.
    settings.general.updateDate = 1700000000;
    settings.advanced.customTimestamp = 1700000100;
    // 257 and 219 centre the 510 by 330 window on that desktop: (1024 - 510) / 2 = 257 and (768 -
    // 330) / 2 = 219.
    settings.window.x = 257;
    settings.window.y = 219;
    return settings;
}

// The expected file is a UTF-8 byte order mark, then CRLF lines beginning with an empty one, with
// a "; " line closing each group; the groups and keys appear in the writer's order.
const std::string kGolden = "\xEF\xBB\xBF" + CrLfLines({
    "",
    "[General]", "CFG = 20", "Language = system", "Update Range = 2", "Update Date = 1700000000",
    "Save Window Position = 1", "; ",
    "[Window]", "IsMaximized = 0", "Width = 510", "Height = 330", "X = 257", "Y = 219", "; ",
    "[Interface]", "UI Theme = handdrawn", "UI Size = 2", "; ",
    "[Input]", "Format = png", "Input Formats = png", "; ",
    "[Output]", "Format = bmp", "BMP BPP = 0", "BMP Compression = 0", "BMP Color Table = 0", "DDS BPP = 0",
    "EXR BPP = 0", "EXR Compression = 0", "GIF BPP = 0", "HDR BPP = 0", "ICO BPP = 0", "J2K BPP = 0",
    "JNG BPP = 0", "JP2 BPP = 0", "JPG BPP = 0", "JPG Quality = 95", "JPG Chroma = 0", "JPG Save As = 0",
    "JXR BPP = 0", "PBM BPP = 0", "PCX BPP = 0", "PFM BPP = 0", "PGM BPP = 0", "PNG BPP = 0",
    "PNG Compression = 0", "PNG Interlaced = 0", "PPM BPP = 0", "PSD BPP = 0", "TGA BPP = 0",
    "TGA Compression = 0", "TIFF BPP = 0", "TIFF Compression = 0", "TIFF Color Mode = 0", "WBMP BPP = 0",
    "WEBP BPP = 0", "WEBP Quality = 100", "XPM BPP = 0", "Metadata = 0", "Convert To sRGB = 0",
    "WEBP Effort = 4", "AVIF BPP = 0", "AVIF Quality = 60", "AVIF Speed = 6", "AVIF Chroma = 2", "JXL BPP = 0",
    "JXL Quality = 90", "JXL Effort = 7", "; ",
    "[Transform]", "Do Image Rotation = 0", "Image Rotation Type = 0", "Image Rotation = 0",
    "Image Rotation Back Color = 000000", "Do Image Resize = 0", "Image Width = 0", "Image Width Unit = 0",
    "Image Height = 0", "Image Height Unit = 0", "Keep Aspect Ratio = 1", "Image Resize Type = 0",
    "Image Resize Algorithm = 3", "Do Image Flip Horizontal = 0", "Do Image Flip Vertical = 0", "; ",
    "[Adjustment]", "Do Image Color Correction = 0", "Image Brightness = 0", "Image Contrast = 0",
    "Image Gamma = 1.000000", "Image Invert = 0", "Do Image Greyscale = 0", "Do Image Threshold = 0",
    "Image Threshold = 0", "Do Image Dither = 0", "Image Dither Algorithm = 0", "; ",
    "[Frame]", "Do Frame = 0", "Solid Left = 0", "Solid Right = 0", "Solid Top = 0", "Solid Bottom = 0",
    "Solid Left Color = 000000", "Solid Right Color = 000000", "Solid Top Color = 000000",
    "Solid Bottom Color = 000000", "Solid Opacity = 255", "; ",
    "[Watermark]", "Do Watermark = 0", std::string("Text = ") + kCopyrightNotice, "Fonts = Arial,Tahoma,Verdana",
    "Font = Arial", "Font Size = 14", "Font Leading = 0",
    "Font Colors = 000000,FFFFFF,FF0000,FF8000,FFFF00,008000,00FFFF,0000FF,8000FF", "Font Color = FFFFFF",
    "Font Style = 0", "Font Effect = 0", "Text Antialiasing = 0", "Text Alignment = 0", "Text Padding = 0",
    "Text Opacity = 255", "Back Colors = 000000,FFFFFF,FF0000,FF8000,FFFF00,008000,00FFFF,0000FF,8000FF",
    "Back Color = 000000", "Back Opacity = 1", "Text Boundary = 0", "Text Position = 8", "Text X Offset = 10",
    "Text Y Offset = 10", "Text Rotation = 0", "Text Size = 0", "Text Scale = 10", "Image = ",
    "Image Greyscale = 0", "Image Opacity = 255", "Image Boundary = 0", "Image Position = 8",
    "Image X Offset = 10", "Image Y Offset = 10", "Image Rotation = 0", "Image Size = 0", "Image Scale = 10",
    "; ",
    "[Advanced]", "Filename Mask = %filename%.%ext%", "File Timestamp = 0", "Custom Timestamp = 1700000100",
    "Out Folders History = 1", "Out Folders Number = 5", "Keep Subfolders = 1", "Skip Existing = 0", "; ",
    "[File]", "Recent Out Folders = ", "Recent Files = ", "; ",
    "[Privacy]", "Clean Recent Files = 0", "; ",
});

std::string Ini(const std::vector<std::string>& lines) { return CrLfLines(lines); }

// The temporary folder is removed on return, but the loaded settings are kept; a failed load is
// reported without stopping the test.
ConversionSettings LoadText(const std::string& bytes) {
    TempDir dir;
    WriteFile(dir / "config.ini", bytes);
    ConversionSettings settings;
    EXPECT_TRUE(LoadSettingsFile((dir / "config.ini").string(), settings));
    return settings;
}

}  // namespace

TEST(SettingsFile, DefaultsWriteTheGoldenFileAndReadBackUnchanged) {
    TempDir dir;
    const std::string path = (dir / "config.ini").string();
    ASSERT_TRUE(SaveSettingsFile(path, FixedDefaults()));
    // Saving, loading and saving again must give the same bytes, which shows that every key
    // written is also read back.
    EXPECT_EQ(ReadFile(path), kGolden);

    ConversionSettings loaded;
    ASSERT_TRUE(LoadSettingsFile(path, loaded));
    ASSERT_TRUE(SaveSettingsFile(path, loaded));
    EXPECT_EQ(ReadFile(path), kGolden);
}

TEST(SettingsFile, WindowGroupIsEmptyWithoutSavedPositionAndInputHoldsItsFormats) {
    ConversionSettings settings = FixedDefaults();
    settings.general.saveWindowPosition = 0;
    settings.input.rawLoadAs = 4;
    settings.input.gifFrameLoading = 2;
    const std::string text = SettingsFileText(settings);
    // With the position not saved, [Window] is written with no keys, and [Input] holds only its
    // formats even though rawLoadAs and gifFrameLoading were changed.
    EXPECT_NE(text.find("\r\n[Window]\r\n; \r\n[Interface]\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n[Input]\r\nFormat = png\r\nInput Formats = png\r\n; \r\n[Output]\r\n"), std::string::npos);

    // The next run starts from the reader's window defaults.
    const ConversionSettings loaded = LoadText(text);
    // The missing window keys fall back to the reader's own defaults.
    EXPECT_EQ(loaded.window.x, 100);
    EXPECT_EQ(loaded.window.y, 100);
    EXPECT_EQ(loaded.window.width, 510);
    EXPECT_EQ(loaded.window.height, 330);
}

TEST(SettingsFile, ReadingRules) {
    // Group and key names match in any letter case, and the first value for a key wins (80, not
    // 70). "$5A" reads as 0, and "   24abc" reads its leading digits. 257 in a byte keeps 1. A
    // text value is trimmed of outer blanks but keeps inner ones. The second [Output] group is
    // skipped, so TIFF BPP keeps its default.
    const ConversionSettings s = LoadText(Ini({
        "[general]", "cfg = 19",
        "[OUTPUT]", "jpg quality = 80", "JPG Quality = 70", "WEBP Quality = $5A", "PNG BPP =   24abc",
        "[Adjustment]", "Image Gamma = 1.5", "Image Brightness = -40",
        "[Transform]", "Image Rotation Type = 257",  // a byte keeps the low 8 bits
        "[Watermark]", "Text =   two  words  \t",
        "[Output]", "TIFF BPP = 32",  // a repeated group is not looked at
    }));
    EXPECT_EQ(s.output.jpgQuality, 80);
    EXPECT_EQ(s.output.webpQuality, 1);  // read as 0, below the quality range
    EXPECT_EQ(s.output.pngBpp, 24);
    EXPECT_EQ(s.output.tiffBpp, 0);
    EXPECT_FLOAT_EQ(s.adjustment.imageGamma, 1.5f);
    EXPECT_EQ(s.adjustment.imageBrightness, -40);
    EXPECT_EQ(s.transform.imageRotationType, 1);
    EXPECT_EQ(s.watermark.text, "two  words");
    // Keys the file lacks keep their defaults.
    EXPECT_EQ(s.transform.keepAspectRatio, 1);
    EXPECT_EQ(s.input.rawToneMapping, 2);
    // Gamma is written with six decimals.
    EXPECT_NE(SettingsFileText(s).find("\r\nImage Gamma = 1.500000\r\n"), std::string::npos);
}

// Hand-edited values beyond a control's range come in at its nearest end,
// and the file written next holds them so.
TEST(SettingsFile, ValuesOutOfRangeAreBroughtIntoRangeOnLoad) {
    const struct {
        std::string line;
        std::string written;
    } rows[] = {
        {"[Output]\r\nJPG Quality = 0", "JPG Quality = 1"},
        {"[Output]\r\nJPG Quality = 500", "JPG Quality = 100"},
        {"[Output]\r\nJPG Quality = 57", "JPG Quality = 57"},
        {"[Output]\r\nAVIF Speed = -3", "AVIF Speed = 0"},
        {"[Adjustment]\r\nImage Brightness = -1000", "Image Brightness = -100"},
        {"[Adjustment]\r\nImage Gamma = 42.5", "Image Gamma = 9.990000"},
        {"[Adjustment]\r\nImage Gamma = 0", "Image Gamma = 0.010000"},
        {"[Watermark]\r\nText Opacity = 0", "Text Opacity = 1"},
        {"[Watermark]\r\nImage Rotation = 720", "Image Rotation = 360"},
        {"[Advanced]\r\nOut Folders Number = 120", "Out Folders Number = 50"},
    };
    // Each row is read under CFG 19, so the layout upgrades for older files leave these values
    // alone.
    for (const auto& row : rows) {
        const ConversionSettings s = LoadText("[General]\r\nCFG = 19\r\n" + row.line + "\r\n");
        EXPECT_NE(SettingsFileText(s).find("\r\n" + row.written + "\r\n"), std::string::npos) << row.line;
    }
}

TEST(SettingsFile, UpgradesOlderLayouts) {
    struct Case {
        std::vector<std::string> lines;
        std::string mask;
        int32_t rawLoadAs;
        int32_t psdColorMode;
        int32_t tiffColorMode;
    };
    // The filename mask gains ".%ext%" when it lacks a lower-case "%ext%": "a%EXT%" becomes
    // "a%EXT%.%ext%", while "%ext%_x" is kept. Below layout 14, RAW mode 1 becomes 3 and 0 stays
    // 0; a value too big for 32 bits saturates to INT32_MAX. At layout 18 the old "Color Model"
    // keys are carried over only when the new mode is 0; from layout 19 they are ignored.
    const Case cases[] = {
        // No CFG at all reads as layout 0: every upgrade applies.
        {{"[Advanced]", "Filename Mask = %filename%", "[Input]", "RAW Load As = 1"}, "%filename%.%ext%", 3, 0, 0},
        {{"[General]", "CFG = 10", "[Advanced]", "Filename Mask = a%EXT%"}, "a%EXT%.%ext%", 0, 0, 0},
        {{"[General]", "CFG = 10", "[Advanced]", "Filename Mask = %ext%_x"}, "%ext%_x", 0, 0, 0},
        {{"[General]", "CFG = 13", "[Input]", "RAW Load As = 0"}, "%filename%.%ext%", 0, 0, 0},
        {{"[General]", "CFG = 14", "[Input]", "RAW Load As = 1"}, "%filename%.%ext%", 1, 0, 0},
        {{"[General]", "CFG = 13", "[Input]", "RAW Load As = 6666666666"}, "%filename%.%ext%", INT32_MAX, 0, 0},
        {{"[General]", "CFG = 18", "[Input]", "PSD Color Model = 2", "PSD Color Mode = 0", "[Output]",
          "TIFF Color Model = 1"}, "%filename%.%ext%", 0, 2, 1},
        {{"[General]", "CFG = 18", "[Input]", "PSD Color Model = 0", "PSD Color Mode = 1"}, "%filename%.%ext%", 0, 1, 0},
        {{"[General]", "CFG = 19", "[Input]", "PSD Color Model = 2", "[Output]", "TIFF Color Model = 1"},
         "%filename%.%ext%", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ConversionSettings s = LoadText(Ini(c.lines));
        EXPECT_EQ(s.advanced.filenameMask, c.mask) << c.lines[1];
        EXPECT_EQ(s.input.rawLoadAs, c.rawLoadAs) << c.lines[1];
        EXPECT_EQ(s.input.psdColorMode, c.psdColorMode) << c.lines[1];
        EXPECT_EQ(s.output.tiffColorMode, c.tiffColorMode) << c.lines[1];
    }
    // CFG itself stays as read until the next save writes the current layout.
    const ConversionSettings old = LoadText(Ini({"[General]", "CFG = 5"}));
    // The layout number stays as read after loading; only saving writes the current layout, 20.
    EXPECT_EQ(old.general.cfg, 5);
    EXPECT_NE(SettingsFileText(old).find("\r\nCFG = 20\r\n"), std::string::npos);

    // Before layout 20 "en" was written whatever the user wanted: it follows the system now.
    const struct {
        std::vector<std::string> lines;
        std::string language;
    } languages[] = {
        {{"[General]", "CFG = 19", "Language = en"}, "system"},
        {{"[General]", "CFG = 19", "Language = de"}, "de"},
        {{"[General]", "CFG = 20", "Language = en"}, "en"},
        {{"[General]", "CFG = 20"}, "system"},
    };
    // Under layout 19 only "en" turns into "system", and a file without Language also gives
    // "system".
    for (const auto& c : languages) EXPECT_EQ(LoadText(Ini(c.lines)).general.language, c.language) << c.lines[1];
}

TEST(SettingsFile, MissingOrBrokenFilesGiveDefaults) {
    TempDir dir;
    ConversionSettings settings;
    settings.output.jpgQuality = 7;
    // A missing file makes the load answer false, yet it still resets every field to the defaults
    // (7 becomes 95) and centres the window on the given desktop.
    EXPECT_FALSE(LoadSettingsFile((dir / "none.ini").string(), settings, 1024, 768));
    EXPECT_EQ(settings.output.jpgQuality, 95);
    EXPECT_EQ(settings.general.cfg, 20);
    EXPECT_EQ(settings.window.x, 257);  // centred on the desktop
    EXPECT_EQ(settings.transform.keepAspectRatio, 1);

    std::filesystem::create_directory(dir / "folder.ini");
    // A folder standing where the file should be also counts as a failed load.
    EXPECT_FALSE(LoadSettingsFile((dir / "folder.ini").string(), settings));

    // Bad input never stops the reader: it gives whatever keys it can find.
    std::string random(1 << 20, '\0');
    uint32_t state = 12345;
    // A linear congruential generator with a fixed seed, keeping the top byte of each step, gives
    // the same 1 MiB of noise on every run.
    for (char& c : random) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    EXPECT_EQ(LoadText(random).output.jpgQuality, 95);

    struct Case { std::string bytes; int32_t jpgQuality; int32_t cfg; };
    // A byte order mark alone gives defaults with CFG 0. A header missing its ']' still opens its
    // group. Lone CR or lone LF line endings, blank lines and no spaces around '=' are all
    // accepted. 50 MiB of digits saturate and are then clamped to 100.
    const Case cases[] = {
        {"\xEF\xBB\xBF", 95, 0},
        {"[Output\r\nJPG Quality = 12", 12, 0},
        {"[General]\rCFG=19\r[Output]\rJPG Quality=12\r", 12, 19},
        {"[General]\nCFG=19\n\n[Output]\nJPG Quality=13\n", 13, 19},
        {"[Output]\r\nJPG Quality = " + std::string(50 << 20, '7'), 100, 0},  // saturated, then at the top of the range
    };
    for (const Case& c : cases) {
        const ConversionSettings s = LoadText(c.bytes);
        EXPECT_EQ(s.output.jpgQuality, c.jpgQuality) << c.bytes.substr(0, 40);
        EXPECT_EQ(s.general.cfg, c.cfg) << c.bytes.substr(0, 40);
    }
}

namespace {

// Runs `body` in a child process set up by `restrict` (lower privileges, a
// file-size limit), so that failures can be injected even when the tests run
// as root. Answers what `body` answered.
bool InRestrictedChild(const std::function<void()>& restrict, const std::function<bool()>& body) {
    // The child exits with 1 for true and 0 for false. _exit skips atexit handlers and stdio
    // flushing, so the parent's test state is not run or written again.
    const pid_t pid = fork();
    if (pid == 0) {
        restrict();
        _exit(body() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A crash, a signal or the exit code 2 from AsOtherUserWhenRoot all count as false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

void AsOtherUserWhenRoot() {
    // Root ignores permission bits, so a root child switches to another group and user. setgid
    // must come first, because after setuid the process may no longer change its group.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
}

size_t FilesIn(const std::filesystem::path& folder) {
    // Counting the folder's entries shows that a failed save left no temporary file behind.
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

}  // namespace

TEST(SettingsFile, FailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
    TempDir dir;
    const std::string path = (dir / "config.ini").string();
    WriteFile(path, "old");
    const auto save = [&] { return SaveSettingsFile(path, FixedDefaults()); };

    // A read-only folder: nothing is written.
    chmod(dir.path().c_str(), 0555);
    EXPECT_FALSE(InRestrictedChild(AsOtherUserWhenRoot, save));
    chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(FilesIn(dir.path()), 1u);

    // The disk fills up half-way through the write.
    const auto smallFiles = [] {
        // SIGXFSZ is ignored so that going past the 100-byte limit, which is smaller than kGolden,
        // makes the write fail instead of killing the child.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    EXPECT_FALSE(InRestrictedChild(smallFiles, save));
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(FilesIn(dir.path()), 1u);

    // A read-only settings file is left as it is, too.
    chmod(path.c_str(), 0444);
    EXPECT_FALSE(InRestrictedChild(AsOtherUserWhenRoot, save));
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(FilesIn(dir.path()), 1u);

    // A parent folder that does not exist is not created; the save fails.
    EXPECT_FALSE(SaveSettingsFile((dir / "missing" / "config.ini").string(), FixedDefaults()));
    chmod(path.c_str(), 0644);
    // With the mode restored, the same save in an unrestricted child succeeds and writes kGolden.
    EXPECT_TRUE(InRestrictedChild([] {}, save));
    EXPECT_EQ(ReadFile(path), kGolden);
}

TEST(SettingsFile, WriteFollowsALinkAndKeepsTheFileMode) {
    TempDir dir;
    const std::filesystem::path real = dir / "real.ini";
    WriteFile(real, "old");
    chmod(real.c_str(), 0640);
    std::filesystem::create_symlink(real, dir / "config.ini");
    // Saving through a symbolic link writes to its target; the link stays a link and the target
    // keeps its 0640 mode.
    ASSERT_TRUE(SaveSettingsFile((dir / "config.ini").string(), FixedDefaults()));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "config.ini"));
    EXPECT_EQ(ReadFile(real), kGolden);
    struct stat info{};
    stat(real.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

/*
 * Tests how output file names, paths and timestamps are worked out for each converted file, along
 * with per-format save flags and run preparation. A small Naming holder builds the advanced
 * settings, job and file records that ExpandMask, BuildOutputPath and BuildTempPath read, so each
 * case sets only the fields that matter. Counters live in the job and are reset before use, so
 * sequence numbers start at 1. Timestamp and subfolder cases work on real files in a temporary
 * folder.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <regex>

#include "engine/OutputNaming.h"
#include "engine/SaveFlags.h"
#include "platform/CaseMapping.h"
#include "platform/Text.h"
#include "support/TempDir.h"
#include "platform/RunTemporaries.h"

using namespace tolvane;
using tolvane::test::TempDir;

namespace {

// Gathers the three records a name is built from; the output folder is fixed at "/out/" and the
// counters are reset so %n% starts at 1.
struct Naming {
    AdvancedSettings advanced;
    ConversionJob job;
    ConversionFile file;

    Naming(const std::string& input, const std::string& extension, const std::string& mask) {
        advanced.filenameMask = mask;
        job.choices.outputFolder = "/out/";
        job.choices.conversion = extension;
        job.counters.Reset();
        file.inputPath = input;
    }
    std::string Name() const { return ExpandMask(advanced, job, file); }
};

}  // namespace

// Case changes must handle multi-byte UTF-8 letters and leave bytes that are not valid UTF-8, such
// as 0xFF or a cut-off lead byte, exactly as they were.
TEST(CaseMapping, MapsUtf8AndKeepsBrokenBytes) {
    EXPECT_EQ(UpperCaseUtf8("holiday-2024.png"), "HOLIDAY-2024.PNG");
    EXPECT_EQ(UpperCaseUtf8("émile ça ωμέγα"), "ÉMILE ÇA ΩΜΈΓΑ");
    EXPECT_EQ(LowerCaseUtf8("ÉMILE ÇA ΩΜΈΓΑ"), "émile ça ωμέγα");
    EXPECT_EQ(TitleCaseUtf8("éMILE"), "Émile");
    EXPECT_EQ(TitleCaseUtf8(""), "");
    EXPECT_EQ(UpperCaseUtf8("a\xFF" "b\xC3"), "A\xFF" "B\xC3");
}

// Suffixes [u], [t] and [l] give upper, title and lower case; upper-case token names work like
// lower-case ones; an empty mask gives the input name with the new extension.
TEST(OutputNaming, MaskCases) {
    struct Case { const char* mask; const char* input; const char* ext; const char* expected; };
    const Case cases[] = {
        {"%filename%.%ext%", "/in/Holiday.PNG", "jpg", "Holiday.jpg"},
        {"%filename[u]%_%ext[u]%.%ext%", "/in/Holiday.png", "tiff", "HOLIDAY_TIFF.tiff"},
        {"%filename[t]%.%ext%", "/in/hOLIDAY.png", "png", "Holiday.png"},
        {"%filename[l]%-%ext[t]%.%ext%", "/in/ÉTÉ.png", "webp", "été-Webp.webp"},
        {"%FILENAME%.%EXT%", "/in/Holiday.png", "bmp", "Holiday.bmp"},
        {"", "/in/Holiday.png", "bmp", "Holiday.bmp"},
        {"Photo_%n%.%ext%", "/in/x.png", "jpg", "photo_00001.jpg"},
        {"%filename%", "/in/x.png", "jpg", "x"},
        {"%filename%.%ext%", "/in/archive.tar.png", "gif", "archive.tar.gif"},
        {"%filename%.%ext%", "/in/noext", "gif", "noext.gif"},
        // A value holding a later token is expanded again by it.
        {"%filename%.%ext%", "/in/a%EXT%b.png", "pcx", "apcxb.pcx"},
        {"%bpp%-%width%x%height%.%ext%", "/in/x.png", "png", "24-300x100.png"},
    };
    // Width, height and bit depth are fixed so %bpp%, %width% and %height% expand to 24, 300 and
    // 100.
    for (const Case& c : cases) {
        Naming naming(c.input, c.ext, c.mask);
        naming.file.outputBpp = 24;
        naming.file.finalWidth = 300;
        naming.file.finalHeight = 100;
        EXPECT_EQ(naming.Name(), c.expected) << c.mask << " " << c.input;
    }
}

// %n% and %rnd% are padded to five digits; a longer sequence number keeps its first five, so
// 123456 gives 12345.
TEST(OutputNaming, CountersAndDates) {
    Naming naming("/in/x.png", "jpg", "%n%-%rnd%");
    naming.job.counters.sequenceNumber = 7;
    naming.job.counters.randomNumber = 42;
    EXPECT_EQ(naming.Name(), "00007-00042");
    naming.job.counters.sequenceNumber = 123456;
    EXPECT_EQ(naming.Name(), "12345-00042");

    RunCounters counters;
    counters.sequenceNumber = 9;
    // Reset sets the sequence back to 1 whatever it held.
    counters.Reset();
    EXPECT_EQ(counters.sequenceNumber, 1);
    // Each Advance moves the sequence on by one and draws a random number in 1..99999, so 200
    // steps from 1 end at 201.
    for (int i = 0; i < 200; ++i) {
        counters.Advance();
        ASSERT_GE(counters.randomNumber, 1);
        ASSERT_LE(counters.randomNumber, 99999);
    }
    EXPECT_EQ(counters.sequenceNumber, 201);

    // Date and time tokens use the current local time.
    naming.advanced.filenameMask = "%yyyy%-%mm%-%dd% %hh%.%ii%.%ss%";
    const std::time_t before = std::time(nullptr);
    const std::string name = naming.Name();
    std::tm parsed{};
    ASSERT_NE(strptime(name.c_str(), "%Y-%m-%d %H.%M.%S", &parsed), nullptr) << name;
    // Letting mktime decide daylight saving avoids an hour's error when the parsed time is
    // compared.
    parsed.tm_isdst = -1;
    // Two seconds allows for the clock ticking between reading the time and building the name.
    EXPECT_LE(std::abs(std::difftime(mktime(&parsed), before)), 2.0) << name;
}

// Known tokens are matched whatever their case, while unknown ones such as %eol% and a lone % stay
// as literal text.
TEST(OutputNaming, TokenExpanderKeepsLiteralText) {
    Naming naming("/in/Beach.png", "jpg", "");
    naming.file.finalWidth = 640;
    const TokenExpander expand = MakeTokenExpander(naming.job, naming.file);
    EXPECT_EQ(expand("© %FileName% %width%px %eol% 100%"), "© Beach 640px %eol% 100%");
}

// The output path joins folder, subfolder, input stem and new extension.
TEST(OutputNaming, PathsAndTemporaryNames) {
    Naming naming("/in/a/b/x.png", "dds", "");
    naming.file.subfolder = "a/b/";
    EXPECT_EQ(BuildOutputPath(naming.advanced, naming.job, naming.file), "/out/a/b/x.dds");
    // The temporary names whose host and process they are.
    const std::string owner = std::regex_replace(TemporaryPrefix(), std::regex("\\."), "\\.");
    const std::regex pattern("/out/a/b/" + owner + "[a-z0-9]{10}\\.dds\\.part");
    // A temporary name adds ten lowercase letters or digits and a ".part" ending, and two calls
    // must give different names.
    const std::string first = BuildTempPath(naming.advanced, naming.job, naming.file);
    EXPECT_TRUE(std::regex_match(first, pattern)) << first;
    EXPECT_NE(first, BuildTempPath(naming.advanced, naming.job, naming.file));

    // With subfolders off, both the final and the temporary path go straight into the output
    // folder.
    naming.advanced.keepSubfolders = 0;
    EXPECT_EQ(BuildOutputPath(naming.advanced, naming.job, naming.file), "/out/x.dds");
    EXPECT_TRUE(std::regex_match(BuildTempPath(naming.advanced, naming.job, naming.file),
                                 std::regex("/out/" + owner + "[a-z0-9]{10}\\.dds\\.part")));
}

// Absolute names and names with a whole ".." component are expected to leave the folder; dots
// inside a longer component, as in "..x" or "a/..b/c", and an empty name are not.
TEST(OutputNaming, NamesThatLeaveTheFolder) {
    for (const char* leaves : {"/tmp/x", "..", "../x", "a/../../x", "a/..", "sub//../../x"})
        EXPECT_TRUE(NameLeavesFolder(leaves)) << leaves;
    for (const char* stays : {"x.png", "...", "..x", "x..", "a/..b/c", "sub/x", ".hidden", ""})
        EXPECT_FALSE(NameLeavesFolder(stays)) << stays;
}

// Subfolders are only created when kept, and creating one that already exists must not fail.
TEST(OutputNaming, SubfoldersAreCreatedOnlyWhenKept) {
    TempDir dir;
    Naming naming("/in/a/b/x.png", "png", "");
    naming.job.choices.outputFolder = dir.str();
    naming.file.subfolder = "a/b/";
    naming.advanced.keepSubfolders = 0;
    EnsureOutputSubfolder(naming.advanced, naming.job, naming.file);
    EXPECT_FALSE(std::filesystem::exists(dir / "a"));
    naming.advanced.keepSubfolders = 1;
    EnsureOutputSubfolder(naming.advanced, naming.job, naming.file);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a" / "b"));
    EnsureOutputSubfolder(naming.advanced, naming.job, naming.file);  // already there
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a" / "b"));
}

// Mode 0 keeps the output's own times, mode 1 copies the input's modification time, and mode 2
// sets a chosen value.
TEST(OutputNaming, FileTimestamps) {
    TempDir dir;
    const std::string input = (dir / "in.png").string();
    const std::string output = (dir / "out.png").string();
    tolvane::test::WriteFile(input, "x");
    tolvane::test::WriteFile(output, "y");
    // Access then modification time; the input's modification time has a nonzero nanosecond part
    // so a copy that drops it would show.
    const timespec inputTimes[2] = {{1000000000, 0}, {1500000000, 700000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, input.c_str(), inputTimes, 0), 0);
    const timespec outputAccess[2] = {{1200000000, 0}, {1300000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, output.c_str(), outputAccess, 0), 0);

    AdvancedSettings advanced;
    ConversionFile file;
    file.inputPath = input;
    file.outputPath = output;
    // Reads the output's current access and modification times as a pair.
    const auto times = [&] {
        struct stat info{};
        stat(output.c_str(), &info);
        return std::pair{info.st_atim, info.st_mtim};
    };

    advanced.fileTimestamp = 0;
    ApplyFileTimestamp(advanced, file);
    EXPECT_EQ(times().second.tv_sec, 1300000000);

    advanced.fileTimestamp = 1;
    ApplyFileTimestamp(advanced, file);
    EXPECT_EQ(times().second.tv_sec, 1500000000);
    // The nanoseconds are copied as well, so a later compare treats the two files as equally old.
    EXPECT_EQ(times().second.tv_nsec, 700000000);  // to the nanosecond, so OLDER compares equal
    // Only the modification time changes; access time keeps the value set above.
    EXPECT_EQ(times().first.tv_sec, 1200000000);  // access time untouched

    // A date value counts seconds in local time: 2021-03-04 05:06:07 local.
    advanced.fileTimestamp = 2;
    std::tm wanted{};
    wanted.tm_year = 121;
    wanted.tm_mon = 2;
    wanted.tm_mday = 4;
    wanted.tm_hour = 5;
    wanted.tm_min = 6;
    wanted.tm_sec = 7;
    // timegm turns the broken-down fields into a count without applying a zone, so the stored
    // value holds those fields as seconds, and ApplyFileTimestamp is expected to read them back as
    // local time.
    advanced.customTimestamp = static_cast<int32_t>(timegm(&wanted));
    ApplyFileTimestamp(advanced, file);
    const std::time_t written = times().second.tv_sec;
    std::tm local{};
    localtime_r(&written, &local);
    // mktime returning the same value shows localtime_r produced a consistent local breakdown.
    EXPECT_EQ(std::mktime(&local), written);
    EXPECT_EQ(local.tm_year, 121);
    EXPECT_EQ(local.tm_mday, 4);
    EXPECT_EQ(local.tm_hour, 5);
    EXPECT_EQ(local.tm_sec, 7);

    file.outputPath = (dir / "missing.png").string();
    // A missing output is expected to be skipped without failing the test.
    ApplyFileTimestamp(advanced, file);  // ignored
}

// Setting values map to the library's save flags; out-of-range values such as BMP 2, EXR 5 and PNG
// 7 give 0, and GIF and DDS give 0 whatever is set.
TEST(SaveFlags, EveryFormat) {
    struct Case { const char* ext; void (*set)(OutputSettings&); int32_t flags; };
    const Case cases[] = {
        {"bmp", [](OutputSettings& o) { o.bmpCompression = 1; }, BMP_SAVE_RLE},
        {"bmp", [](OutputSettings& o) { o.bmpCompression = 2; }, 0},
        {"exr", [](OutputSettings& o) { o.exrCompression = 0; }, EXR_NONE},
        {"exr", [](OutputSettings& o) { o.exrCompression = 4; }, EXR_B44},
        {"exr", [](OutputSettings& o) { o.exrCompression = 5; }, 0},
        {"jpg", [](OutputSettings& o) { o.jpgQuality = 80; o.jpgChroma = 2; o.jpgSaveAs = 3; },
         80 | JPEG_SUBSAMPLING_420 | JPEG_PROGRESSIVE},
        {"jpg", [](OutputSettings& o) { o.jpgQuality = 95; o.jpgChroma = 9; o.jpgSaveAs = 1; }, 95 | JPEG_BASELINE},
        {"jpg", [](OutputSettings& o) { o.jpgChroma = 3; o.jpgSaveAs = 2; }, 95 | JPEG_SUBSAMPLING_411 | JPEG_OPTIMIZE},
        {"jxr", [](OutputSettings&) {}, JXR_LOSSLESS},
        {"png", [](OutputSettings&) {}, PNG_Z_NO_COMPRESSION},
        {"png", [](OutputSettings& o) { o.pngCompression = 3; o.pngInterlaced = 1; },
         PNG_Z_BEST_COMPRESSION | PNG_INTERLACED},
        {"png", [](OutputSettings& o) { o.pngCompression = 7; }, 0},
        {"tga", [](OutputSettings& o) { o.tgaCompression = 1; }, TARGA_SAVE_RLE},
        {"tiff", [](OutputSettings& o) { o.tiffCompression = 8; o.tiffColorMode = 1; }, TIFF_LOGLUV | TIFF_CMYK},
        {"tiff", [](OutputSettings& o) { o.tiffCompression = 6; }, TIFF_LZW},
        {"webp", [](OutputSettings&) {}, WEBP_LOSSLESS},
        {"webp", [](OutputSettings& o) { o.webpQuality = 75; }, 75},
        {"gif", [](OutputSettings& o) { o.jpgQuality = 50; }, 0},
        {"dds", [](OutputSettings&) {}, 0},
    };
    // Each case starts from default settings and changes only what its lambda sets, so the
    // defaults show up too: JPEG quality 95, uncompressed PNG, lossless WebP and JPEG XR.
    for (const Case& c : cases) {
        OutputSettings output;
        c.set(output);
        EXPECT_EQ(ComputeSaveFlags(c.ext, output), c.flags) << c.ext;
    }
}

// A run is prepared from settings plus run state: format code, bit depth and flags, with automatic
// depth when no depth is set for the format.
TEST(ConversionJob, PreparedFromSettingsAndRunState) {
    ConversionSettings settings;
    settings.output.tiffBpp = 48;
    RunState run;
    run.conversion = "tiff";
    run.outputFolder = "/out/";
    run.inputRoot = "/in/";
    RunChoices choices;
    ASSERT_TRUE(PrepareRunChoices(choices, settings, run));
    EXPECT_EQ(choices.formatCode, FIF_TIFF);
    EXPECT_EQ(choices.bppSetting, 48);
    EXPECT_FALSE(choices.automaticDepth);
    EXPECT_EQ(choices.saveFlags, TIFF_NONE);
    EXPECT_EQ(choices.outputFolder, "/out/");
    EXPECT_EQ(StartFile(choices, "/in/a.png", "").outputBpp, 48);

    run.conversion = "webp";
    ASSERT_TRUE(PrepareRunChoices(choices, settings, run));
    EXPECT_TRUE(choices.automaticDepth);
    // The conversion name must match in lower case, so "JPG" is rejected.
    run.conversion = "JPG";
    EXPECT_FALSE(PrepareRunChoices(choices, settings, run));

    ConversionJob job;
    job.choices.formatCode = 5;
    job.file.outputPath = "x";
    job.counters.sequenceNumber = 40;
    // ResetJob clears choices and file records and restarts the counters at 1.
    ResetJob(job);
    EXPECT_EQ(job.choices.formatCode, 0);
    EXPECT_TRUE(job.file.outputPath.empty());
    EXPECT_EQ(job.counters.sequenceNumber, 1);
}

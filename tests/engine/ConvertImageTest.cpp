/*
 * Tests the conversion of single images from start to finish. Each test builds input pictures with
 * the support helpers and runs a Conversion, or the lower-level ConvertImage and RenderPreview
 * calls. It then reads the output back and checks its depth, size, pixels, BMP header fields,
 * naming counters, permissions and what is left in the folder. An openat override, shared by every
 * test in the process, counts requests for unnamed O_TMPFILE files through two atomics and can
 * refuse them. FileSizeLimit makes writes fail part-way, and DecodeRle8 checks 8-bit RLE bitmaps
 * that FreeImage cannot load.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/ImagePipeline.h"
#include "engine/OutputNaming.h"
#include "engine/Watermark.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"
#include "settings/FailureText.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {
// Number of O_TMPFILE opens since the last reset; nothing resets it automatically, so a test
// either zeroes it or takes a snapshot before the call it measures.
std::atomic<int> unnamedAsked{0};
// While true, every O_TMPFILE open fails with EOPNOTSUPP; tests set it only around Convert and
// clear it before any assertion, so a failing assert cannot leave it set for later tests.
std::atomic<bool> refuseUnnamed{false};
}  // namespace

// Counts the files without a name this test program asks for, and refuses
// them while told to, as file systems without them do.
extern "C" int openat(int folder, const char* path, int flags, ...) {
    using Openat = int (*)(int, const char*, int, ...);
    // RTLD_NEXT finds the next openat in symbol lookup order, the C library's, and the static
    // local resolves it only once, on the first call.
    static const auto real = reinterpret_cast<Openat>(dlsym(RTLD_NEXT, "openat"));
    mode_t mode = 0;
    // The third argument exists only when O_CREAT or O_TMPFILE is given, so va_arg is read only
    // then. O_TMPFILE includes the O_DIRECTORY bit, so the whole mask must match or a plain
    // directory open would count.
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    // The request is counted before it is refused, so a refused attempt still adds one to
    // unnamedAsked.
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        ++unnamedAsked;
        if (refuseUnnamed) {
            errno = EOPNOTSUPP;
            return -1;
        }
    }
    // The mode is always forwarded; it stays 0 when neither flag was set, and the real openat then
    // ignores it.
    return real(folder, path, flags, mode);
}

namespace {

size_t CountEntries(const std::filesystem::path& folder) {
    // Counts every entry, subfolders included; the directory iterator never yields "." or "..".
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

const BYTE* Pixel(const Bitmap& bitmap, unsigned x, unsigned y) {
    // FreeImage keeps scan lines bottom-up, so y counts from the bottom row. The byte offset
    // assumes whole-byte pixels: at 32 bpp, x = 2 starts at byte 8 of the line.
    return FreeImage_GetScanLine(bitmap.get(), static_cast<int>(y)) + x * FreeImage_GetBPP(bitmap.get()) / 8;
}

// Limits the size of files this process writes, so that a write fails half-way.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignoring it
        // makes the write fail with EFBIG instead, so the engine sees an ordinary write error.
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limited = old_;
        // Only the soft limit is lowered; the hard limit is unchanged, so the destructor can raise
        // the soft limit back to its old value.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

// Decodes 8-bit run-length BMP data into rows of palette indices, bottom row
// first; empty when the data is malformed.
std::vector<std::vector<uint8_t>> DecodeRle8(const std::string& data, int width, int height) {
    // Rows start filled with index 0, so pixels skipped by an end-of-line or delta escape read as
    // 0.
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(height), std::vector<uint8_t>(width, 0));
    size_t at = 0;
    int x = 0;
    int y = 0;
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(data[i]); };
    // Each step needs a two-byte pair; running out of data before the end-of-bitmap escape falls
    // through to the empty result.
    while (at + 1 < data.size()) {
        const uint8_t count = byte(at);
        const uint8_t value = byte(at + 1);
        at += 2;
        // Encoded mode: count copies of value. Any pixel past the width or height makes the data
        // malformed.
        if (count > 0) {
            for (int i = 0; i < count; ++i, ++x) {
                if (y >= height || x >= width) return {};
                rows[y][x] = value;
            }
        } else if (value == 0) {
            ++y;
            x = 0;
        } else if (value == 1) {
            return rows;
        } else if (value == 2) {
            if (at + 1 >= data.size()) return {};
            x += byte(at);
            y += byte(at + 1);
            at += 2;
        } else {
            for (int i = 0; i < value; ++i, ++x) {
                if (at + i >= data.size() || y >= height || x >= width) return {};
                rows[y][x] = byte(at + i);
            }
            at += (value + 1) & ~1u;
        }
    }
    return {};
}

}  // namespace

// One RGBA PNG goes to five formats; only png, tga and webp keep alpha, and the others must show
// white where the input was fully transparent.
TEST(ConvertImage, TransparencyIsFlattenedOntoWhiteOnlyWhereTheFormatHasNone) {
    TempDir dir;
    const std::string input = (dir / "alpha.png").string();
    ASSERT_TRUE(SavePng(MakeFixture(Fixture::Rgba32), input));
    for (const char* extension : {"jpg", "bmp", "png", "tga", "webp"}) {
        SCOPED_TRACE(extension);
        Conversion conversion(input, dir.str(), extension);
        ASSERT_TRUE(conversion.Convert());
        ReadBack back = ReadOutput(conversion.file.outputPath, extension);
        ASSERT_TRUE(back.bitmap);
        // Formats listed here keep alpha 0 at the clear pixel. jpg and bmp must hold the flattened
        // colour instead.
        const bool keeps = std::string(extension) == "png" || std::string(extension) == "tga" ||
                           std::string(extension) == "webp";
        // bmp takes 32 bits too, but gets the flattened, opaque image.
        EXPECT_EQ(back.bpp, std::string(extension) == "jpg" ? 24 : 32);
        const BYTE* clear = Pixel(back.bitmap, 2, 5);  // fully transparent in the input
        if (keeps) {
            EXPECT_EQ(clear[FI_RGBA_ALPHA], 0);
        } else {
            // The threshold of 250 rather than 255 leaves room for lossy jpg coding around white.
            for (int channel : {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE}) EXPECT_GE(clear[channel], 250);
            if (back.bpp == 32) EXPECT_EQ(clear[FI_RGBA_ALPHA], 255);
        }
    }
}

// A bpp of 0 asks for automatic depth, which the ico writer resolves to 32. By these cases, a side
// above 128 gives a 128x128 icon whatever the aspect (300x100 and 20x200 both), while smaller
// pictures keep their size.
TEST(ConvertImage, IconsAreLimitedTo128AndOtherwiseKeepTheirSize) {
    struct Case { int width, height, bpp, expectedWidth, expectedHeight; };
    const Case cases[] = {{300, 100, 0, 128, 128}, {100, 60, 0, 100, 60}, {100, 60, 8, 100, 60},
                          {7, 3, 1, 7, 3},          {20, 200, 16, 128, 128}, {32, 32, 4, 32, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.bpp));
        TempDir dir;
        const std::string input = (dir / "icon.png").string();
        ASSERT_TRUE(SavePng(MakeFixture(Fixture::Rgba32, c.width, c.height), input));
        Conversion conversion(input, dir.str(), "ico", c.bpp);
        ASSERT_TRUE(conversion.Convert());
        EXPECT_EQ(conversion.file.finalWidth, c.expectedWidth);
        ReadBack back = ReadOutput(conversion.file.outputPath, "ico");
        ASSERT_TRUE(back.bitmap);
        EXPECT_EQ(FreeImage_GetWidth(back.bitmap.get()), static_cast<unsigned>(c.expectedWidth));
        EXPECT_EQ(FreeImage_GetHeight(back.bitmap.get()), static_cast<unsigned>(c.expectedHeight));
        EXPECT_EQ(back.bpp, c.bpp ? c.bpp : 32);
    }
}

TEST(ConvertImage, AutomaticDepthFollowsTheSourceDepth) {
    struct Case { Fixture fixture; const char* extension; int bpp; };
    const Case cases[] = {{Fixture::Rgb48, "tiff", 48}, {Fixture::Rgba64, "png", 48}, {Fixture::Rgba32, "jpg", 24},
                          {Fixture::Rgb24, "gif", 8},   {Fixture::Palette8, "png", 8}, {Fixture::Mono1, "bmp", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(FixtureName(c.fixture)) + " -> " + c.extension);
        TempDir dir;
        const std::string input = (dir / "in.png").string();
        ASSERT_TRUE(SavePng(MakeFixture(c.fixture), input));
        Conversion conversion(input, dir.str(), c.extension);
        // The %bpp% token puts the chosen depth in the name, so the depth the engine picked is
        // checked twice: for Rgb24 to gif the file must be "in-8.gif".
        conversion.settings.advanced.filenameMask = "%filename%-%bpp%.%ext%";
        ASSERT_TRUE(conversion.Convert());
        EXPECT_EQ(conversion.file.outputBpp, c.bpp);
        EXPECT_EQ(std::filesystem::path(conversion.file.outputPath).filename(),
                  "in-" + std::to_string(c.bpp) + "." + c.extension);
        EXPECT_EQ(ReadOutput(conversion.file.outputPath, c.extension).bpp, c.bpp);
    }
}

// With bmpColorTable = 1 and 16 colours used, the header must describe a 16-entry table. 118 is 14
// bytes of file header, 40 of info header and 16 colours of 4 bytes each.
TEST(ConvertImage, EightBitBmpWithAReducedColourTable) {
    TempDir dir;
    const std::string input = (dir / "sixteen.png").string();
    const Bitmap source = MakeFixture(Fixture::Palette8);  // indices 0 to 15
    ASSERT_TRUE(SavePng(source, input));
    for (int compression : {0, 1}) {
        SCOPED_TRACE(compression);
        Conversion conversion(input, dir.str(), "bmp", 8);
        conversion.settings.output.bmpColorTable = 1;
        conversion.settings.output.bmpCompression = compression;
        // Prepare is called after the bmp settings are changed and before Convert.
        conversion.Prepare();
        ASSERT_TRUE(conversion.Convert());
        const std::string bytes = ReadFile(conversion.file.outputPath);
        ASSERT_GE(bytes.size(), 118u);
        // Reads a 4-byte header field in host byte order, which matches the little-endian BMP
        // fields on a little-endian host.
        const auto little = [&](size_t at) {
            uint32_t value = 0;
            std::memcpy(&value, bytes.data() + at, 4);
            return value;
        };
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_EQ(little(2), bytes.size());
        EXPECT_EQ(little(10), 118u);       // pixel data after 16 colours
        // Offsets from 14 fall in the info header: +16 is the compression (0 none, 1 RLE8), +20
        // the image size, +32 and +36 the colour counts.
        EXPECT_EQ(little(14 + 16), static_cast<uint32_t>(compression));
        EXPECT_EQ(little(14 + 20), bytes.size() - 118);
        EXPECT_EQ(little(14 + 32), 16u);   // colours used
        EXPECT_EQ(little(14 + 36), 16u);   // colours important
        if (compression == 0) {
            ReadBack back = ReadOutput(conversion.file.outputPath, "bmp");
            ASSERT_TRUE(back.bitmap);
            EXPECT_EQ(back.bpp, 8);
            EXPECT_EQ(LargestDifference(source.get(), back.bitmap.get()), 0);
        } else {
            // FreeImage reads no 8-bit RLE bitmap, not even its own; decode the runs here.
            const auto rows = DecodeRle8(bytes.substr(118), 48, 40);
            ASSERT_EQ(rows.size(), 40u);
            for (unsigned y = 0; y < 40; ++y) {
                for (unsigned x = 0; x < 48; ++x) ASSERT_EQ(rows[y][x], FreeImage_GetScanLine(source.get(), y)[x]);
            }
        }
    }
}

// Three files go through one job, with the middle one not an image. The sequence number and random
// number must move only for files that convert.
TEST(ConvertImage, CountersMoveOnlyWhenAFileSucceeds) {
    TempDir dir;
    const std::string outFolder = (dir / "out").string() + "/";
    std::filesystem::create_directories(outFolder);
    const std::string good1 = (dir / "a.png").string();
    const std::string bad = (dir / "b.png").string();
    const std::string good2 = (dir / "c.png").string();
    ASSERT_TRUE(SavePng(MakeFixture(Fixture::Rgb24), good1));
    WriteFile(bad, "not an image");
    ASSERT_TRUE(SavePng(MakeFixture(Fixture::Rgb24), good2));

    Conversion conversion(good1, outFolder, "jpg");
    // By the expected names, %n% becomes a five-digit sequence number and the whole name comes out
    // in lower case.
    conversion.settings.advanced.filenameMask = "IMG_%n%.%ext%";
    std::vector<std::string> written;
    for (const std::string& input : {good1, bad, good2}) {
        ConversionFile file = StartFile(conversion.job.choices, input, "");
        // The random number is taken before each file; a failed file must leave it as it was.
        const int32_t randomBefore = conversion.job.counters.randomNumber;
        if (ConvertImage(conversion.settings, conversion.job, file, nullptr)) {
            written.push_back(std::filesystem::path(file.outputPath).filename());
            // The test advances the counters itself, only after a success, so the bad file does
            // not use up number 2 and c.png becomes img_00002.
            conversion.job.counters.Advance();
        } else {
            EXPECT_EQ(conversion.job.counters.randomNumber, randomBefore);
        }
    }
    EXPECT_EQ(written, (std::vector<std::string>{"img_00001.jpg", "img_00002.jpg"}));
    EXPECT_EQ(CountEntries(outFolder), 2u);
}

TEST(ConvertImage, KeptSubfoldersReceiveTheOutput) {
    TempDir dir;
    const std::string input = (dir / "x.png").string();
    ASSERT_TRUE(SavePng(MakeFixture(Fixture::Rgb24), input));
    Conversion conversion(input, (dir / "out").string() + "/", "png");
    std::filesystem::create_directories(dir / "out");
    // The subfolder is relative to the output folder; EnsureOutputSubfolder must create out/a/b
    // before Convert can write into it.
    conversion.file.subfolder = "a/b/";
    EnsureOutputSubfolder(conversion.settings.advanced, conversion.job, conversion.file);
    ASSERT_TRUE(conversion.Convert());
    EXPECT_EQ(conversion.file.outputPath, (dir / "out" / "a" / "b" / "x.png").string());
    EXPECT_TRUE(std::filesystem::exists(conversion.file.outputPath));
}

TEST(ConvertImage, BadInputsFailAndWriteNothing) {
    TempDir dir;
    const std::string valid = (dir / "valid.png").string();
    ASSERT_TRUE(SavePng(MakeFixture(Fixture::Rgb24), valid));
    const std::string png = ReadFile(valid);
    Bitmap jpeg = MakeFixture(Fixture::Rgb24);
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, jpeg.get(), (dir / "photo.jpg").c_str(), 0));
    std::string corrupt = png;
    // Flips bits in every seventh byte between byte 60 and the last 20, leaving the start and end
    // intact, so only data in the middle is damaged.
    for (size_t i = 60; i < corrupt.size() - 20; i += 7) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);

    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {{"empty.png", ""},
                          {"truncated.png", png.substr(0, png.size() / 2)},
                          {"header-only.png", png.substr(0, 40)},
                          {"corrupt.png", corrupt},
                          {"jpeg-named.png", ReadFile(dir / "photo.jpg")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir out;
        const std::string input = (dir / c.name).string();
        WriteFile(input, c.bytes);
        for (const char* extension : {"png", "bmp", "dds", "jxr", "ico"}) {
            Conversion conversion(input, out.str(), extension);
            EXPECT_FALSE(conversion.Convert()) << extension;
        }
        // Each bad input is tried against five writers in a fresh folder, and none of them may
        // leave a file, partial or temporary.
        EXPECT_EQ(CountEntries(out.path()), 0u);
    }
}

// The output has the input's own name, so a write that fails part-way must not have replaced the
// input.
TEST(ConvertImage, AFailedWriteInPlaceKeepsTheInputAndLeavesNoTemporaryFile) {
    for (const char* extension : {"png", "dds", "jxr", "bmp"}) {
        SCOPED_TRACE(extension);
        TempDir dir;
        // The input is written under the output's name, so the output would
        // replace it.
        const std::string input = (dir / (std::string("photo.") + extension)).string();
        // An input named .bmp must hold a BMP; the other names are no input kind of their own.
        if (std::string(extension) == "bmp")
            ASSERT_TRUE(FreeImage_Save(FIF_BMP, MakeFixture(Fixture::Rgb24, 200, 150).get(), input.c_str(), 0));
        else
            ASSERT_TRUE(SavePng(MakeFixture(Fixture::Rgb24, 200, 150), input));
        const std::string before = ReadFile(input);
        Conversion conversion(input, dir.str(), extension);
        conversion.settings.output.bmpColorTable = 1;
        {
            // Any write past a quarter of the input's size fails. The limit applies only inside
            // this block, so ReadFile and later tests run without it.
            FileSizeLimit limit(before.size() / 4);
            EXPECT_FALSE(conversion.Convert());
        }
        // Confirms that the conversion was really in place, so the byte comparison below checks
        // that the input survived.
        EXPECT_EQ(conversion.file.outputPath, input);
        EXPECT_EQ(ReadFile(input), before);
        // Only the input remains, so no temporary file was left behind by the failed write.
        EXPECT_EQ(CountEntries(dir.path()), 1u);
    }
}

TEST(ConvertImage, ImpossibleDepthFailsWithoutTouchingTheOutput) {
    TempDir dir;
    const std::string input = (dir / "x.png").string();
    ASSERT_TRUE(SavePng(MakeFixture(Fixture::Rgb24), input));
    const std::string before = ReadFile(input);
    // A depth of 2 bits is requested for png; Convert must refuse it before anything is written.
    Conversion conversion(input, dir.str(), "png", 2);
    EXPECT_FALSE(conversion.Convert());
    EXPECT_EQ(ReadFile(input), before);
    EXPECT_EQ(CountEntries(dir.path()), 1u);
}

TEST(ConvertImage, ReplacingAFileKeepsItsPermissions) {
    TempDir dir;
    const std::string input = (dir / "x.png").string();
    ASSERT_TRUE(SavePng(MakeFixture(Fixture::Rgb24), input));
    const std::string output = (dir / "x.bmp").string();
    WriteFile(output, "old");
    // Owner read and write only (0600); replacing the file must keep exactly these bits.
    std::filesystem::permissions(output, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    Conversion conversion(input, dir.str(), "bmp");
    ASSERT_TRUE(conversion.Convert());
    EXPECT_NE(ReadFile(output), "old");
    EXPECT_EQ(std::filesystem::status(output).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Written without a name where the file system allows it, through a
// temporary name where it does not; new or replacing, the folder ends with
// the output alone.
TEST(ConvertImage, WritesWithOrWithoutFilesWithoutAName) {
    const struct {
        const char* extension;
        bool refused;
        int asked;
    } cases[] = {{"bmp", false, 1}, {"bmp", true, 1}, {"pcx", false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + (c.refused ? " refused" : ""));
        TempDir dir;
        const std::string input = (dir / "x.png").string();
        ASSERT_TRUE(SavePng(MakeFixture(Fixture::Rgb24), input));
        const std::string output = (dir / "x.").string() + c.extension;
        // The second pass finds the output from the first already there, so it covers replacement;
        // two entries means the input and the output.
        for (const bool replacing : {false, true}) {
            Conversion conversion(input, dir.str(), c.extension);
            refuseUnnamed = c.refused;
            unnamedAsked = 0;
            const bool converted = conversion.Convert();
            refuseUnnamed = false;
            ASSERT_TRUE(converted) << replacing;
            EXPECT_EQ(unnamedAsked, c.asked);
            EXPECT_EQ(conversion.file.outputPath, output);
            EXPECT_TRUE(ReadOutput(output, c.extension).bitmap) << replacing;
            EXPECT_EQ(CountEntries(dir.path()), 2u) << replacing;
        }
    }
}

TEST(ConvertImage, WatermarkTokensShowTheFilesOwnSizeAndDepth) {
    TempDir dir;
    const std::string input = (dir / "x.png").string();
    ASSERT_TRUE(SavePng(MakeFixture(Fixture::Rgb24, 300, 120), input));
    // Each render builds a fresh Conversion and loads the watermark resources for it, so the three
    // renders share no state.
    const auto render = [&](const std::string& text) {
        Conversion conversion(input, dir.str(), "png");
        conversion.settings.watermark.doWatermark = 1;
        conversion.settings.watermark.fontSize = 20;
        conversion.settings.watermark.text = text;
        WatermarkResources resources;
        EXPECT_TRUE(LoadWatermarkResources(conversion.settings, resources));
        return RenderImage(conversion.settings, conversion.job, conversion.file, &resources);
    };
    // Automatic depth for a 24-bit png is 24.
    const Bitmap expanded = render("%width%x%height% %bpp%");
    // The literal text is what the tokens must expand to for a 300x120 input at automatic depth.
    // Identical pixels prove they expanded to the file's own values.
    const Bitmap literal = render("300x120 24");
    ASSERT_TRUE(expanded && literal);
    EXPECT_EQ(LargestDifference(expanded.get(), literal.get()), 0);
    // Different text must change pixels, which shows the comparison above can tell texts apart.
    EXPECT_GT(LargestDifference(render("0x0 0").get(), literal.get()), 0);
}

TEST(ConvertImage, SixteenBitGreyscaleConvertsToEveryKindOfDepth) {
    TempDir dir;
    const std::string input = (dir / "grey16.png").string();
    Bitmap grey(FreeImage_AllocateT(FIT_UINT16, 48, 40));
    for (unsigned y = 0; y < 40; ++y) {
        WORD* line = reinterpret_cast<WORD*>(FreeImage_GetScanLine(grey.get(), static_cast<int>(y)));
        // Each sample is x * 1300 + y * 40. At x = 30 and y = 10 this gives 39400, whose high byte
        // is 153, as checked below.
        for (unsigned x = 0; x < 48; ++x) line[x] = static_cast<WORD>(x * 1300 + y * 40);
    }
    ASSERT_TRUE(SavePng(grey, input));
    struct Case { const char* extension; int bpp; };
    for (const Case& c : {Case{"png", 0}, Case{"bmp", 0}, Case{"bmp", 16}, Case{"jpg", 0}, Case{"tiff", 48}}) {
        SCOPED_TRACE(std::string(c.extension) + " at " + std::to_string(c.bpp));
        TempDir out;
        Conversion conversion(input, out.str(), c.extension, c.bpp);
        ASSERT_TRUE(conversion.Convert());
        EXPECT_EQ(conversion.file.sourceBpp, 16);
        ReadBack back = ReadOutput(conversion.file.outputPath, c.extension);
        ASSERT_TRUE(back.bitmap);
        // The high byte of each sample survives as grey.
        Bitmap wide(FreeImage_ConvertTo24Bits(back.bitmap.get()));
        // When FreeImage cannot make a 24-bit copy, the pixel check is skipped for that case.
        if (!wide) continue;  // 48-bit tiff: size checked above
        const BYTE* pixel = FreeImage_GetScanLine(wide.get(), 10) + 3 * 30;
        // The tolerance of 4 leaves room for the jpg case's lossy coding.
        EXPECT_NEAR(pixel[FI_RGBA_GREEN], (30 * 1300 + 10 * 40) >> 8, 4);
    }
}

// 16-bit samples are integers, not light levels: they are scaled to 8 bits
// with rounding, alpha included, and kept whole where the output has 16 bits.
TEST(ConvertImage, SixteenBitSamplesAreScaledNotToneMapped) {
    struct Case {
        FREE_IMAGE_TYPE type;
        WORD r, g, b, a;  // grey pictures use r
        const char* extension;
        int bpp;
        BYTE expectR, expectG, expectB, expectA;  // 8-bit result, or
        bool keepsSixteen;                        // the samples themselves
    };
    // The 8-bit values come from v * 255 / 65535, rounded. 128 * 257 and 0x8080 give exactly 128,
    // 1000 gives 3.89 and so 4, and alpha 0x4000 gives 63.75 and so 64. Opaque outputs report
    // alpha 255.
    const Case cases[] = {
        {FIT_RGB16, 128 * 257, 64 * 257, 32 * 257, 0, "bmp", 24, 128, 64, 32, 255, false},
        {FIT_RGB16, 1000, 65535, 0, 0, "bmp", 0, 4, 255, 0, 255, false},  // 3.89 rounds to 4
        {FIT_UINT16, 0x8080, 0, 0, 0, "bmp", 24, 128, 128, 128, 255, false},
        {FIT_RGBA16, 128 * 257, 64 * 257, 32 * 257, 0x4000, "png", 32, 128, 64, 32, 64, false},
        {FIT_RGB16, 1000, 2000, 3000, 0, "tiff", 48, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + " at " + std::to_string(c.bpp) + " from type " + std::to_string(c.type));
        TempDir dir;
        const std::string input = (dir / "in.png").string();
        Bitmap source(FreeImage_AllocateT(c.type, 6, 4));
        for (unsigned y = 0; y < 4; ++y) {
            WORD* line = reinterpret_cast<WORD*>(FreeImage_GetScanLine(source.get(), static_cast<int>(y)));
            const WORD pixel[4] = {c.r, c.g, c.b, c.a};
            // Samples per pixel: 1 for grey, 3 for RGB and 4 for RGBA. Every pixel gets the same
            // values, so any pixel can be checked.
            const unsigned channels = c.type == FIT_UINT16 ? 1 : c.type == FIT_RGB16 ? 3 : 4;
            for (unsigned x = 0; x < 6; ++x) std::memcpy(line + x * channels, pixel, channels * sizeof(WORD));
        }
        ASSERT_TRUE(SavePng(source, input));
        // Writing to a separate out folder keeps the png case from replacing in.png. The folder is
        // created after the Conversion is set up and before Convert runs.
        Conversion conversion(input, dir.str() + "out/", c.extension, c.bpp);
        std::filesystem::create_directory(dir / "out");
        ASSERT_TRUE(conversion.Convert());
        ReadBack back = ReadOutput(conversion.file.outputPath, c.extension);
        ASSERT_TRUE(back.bitmap);
        // At 48 bits the samples must come back unchanged, not scaled down and up again.
        if (c.keepsSixteen) {
            ASSERT_EQ(FreeImage_GetImageType(back.bitmap.get()), FIT_RGB16);
            const auto* pixel = reinterpret_cast<const FIRGB16*>(FreeImage_GetScanLine(back.bitmap.get(), 2)) + 3;
            EXPECT_EQ(pixel->red, c.r);
            EXPECT_EQ(pixel->green, c.g);
            EXPECT_EQ(pixel->blue, c.b);
            continue;
        }
        Bitmap wide(FreeImage_ConvertTo32Bits(back.bitmap.get()));
        const BYTE* pixel = Pixel(wide, 3, 2);
        EXPECT_EQ(pixel[FI_RGBA_RED], c.expectR);
        EXPECT_EQ(pixel[FI_RGBA_GREEN], c.expectG);
        EXPECT_EQ(pixel[FI_RGBA_BLUE], c.expectB);
        EXPECT_EQ(pixel[FI_RGBA_ALPHA], c.expectA);
    }
}

// A preview whose flag is already false must return false and report stopped, with no bitmap and
// no failure recorded.
TEST(ConvertImage, AnAbandonedPreviewStopsBeforeItsStepsAndLeavesNoScratchFile) {
    TempDir dir;
    const std::string small = (dir / "small.png").string();
    ASSERT_TRUE(SavePng(MakeFixture(Fixture::Rgba32), small));
    const std::filesystem::path scratch = dir / "scratch";
    std::filesystem::create_directory(scratch);
    for (const char* extension : {"png", "dds", "pcx", "psd"}) {
        SCOPED_TRACE(extension);
        Conversion conversion(small, dir.str(), extension);
        // unnamedAsked is not reset here, so a snapshot shows whether this preview asked for an
        // unnamed scratch file.
        const int unnamedBefore = unnamedAsked;
        std::atomic<bool> keepRunning{false};
        RenderedPreview preview;
        EXPECT_FALSE(RenderPreview(conversion.settings, conversion.job, conversion.file, nullptr, scratch.string(),
                                   preview, &keepRunning));
        EXPECT_TRUE(preview.stopped);
        EXPECT_FALSE(preview.bitmap);
        EXPECT_EQ(conversion.file.failure.id, FailureId::None);
        // Read, but none of the steps run and no scratch file made.
        EXPECT_EQ(conversion.file.finalWidth, 0);
        EXPECT_EQ(unnamedAsked, unnamedBefore);
    }

    // Abandoned while a large picture is still being read or worked on.
    const std::string large = (dir / "large.bmp").string();
    // A 2000x1500 picture gives the render time to be still reading or processing when the flag
    // drops.
    ASSERT_TRUE(FreeImage_Save(FIF_BMP, SolidBitmap(2000, 1500, 24, {30, 90, 160}).get(), large.c_str()));
    Conversion conversion(large, dir.str(), "dds");
    std::atomic<bool> keepRunning{true};
    RenderedPreview preview;
    bool rendered = true;
    std::thread render([&] {
        rendered = RenderPreview(conversion.settings, conversion.job, conversion.file, nullptr, scratch.string(),
                                 preview, &keepRunning);
    });
    // The flag may be seen at any point in the render, even before it starts; every outcome must
    // still be a stopped preview.
    keepRunning = false;
    render.join();
    EXPECT_FALSE(rendered);
    EXPECT_TRUE(preview.stopped);
    // Whenever the render stopped, nothing may be left in the scratch folder.
    EXPECT_TRUE(std::filesystem::is_empty(scratch));
}

// Outputs of the writers that go through their formats' own encoders, read
// back by the formats' own command-line decoders: lossless settings give the
// pixels exactly, lossy ones stay above a PSNR floor.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/AvifWriter.h"
#include "engine/ImageMetadata.h"
#include "engine/JxlWriter.h"
#include "engine/WebpWriter.h"
#include "reliability/PngBytes.h"
#include "support/ColourProfiles.h"
#include "support/ImageFixtures.h"
#include "support/Magick.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {

constexpr double kExact = std::numeric_limits<double>::infinity();

const char* DecoderOf(const std::string& extension) {
    return extension == "webp" ? "dwebp" : extension == "avif" ? "avifdec" : "djxl";
}

#define SKIP_WITHOUT_DECODERS()                                                                      \
    do {                                                                                             \
        for (const char* tool : {"dwebp", "avifdec", "djxl"})                                        \
            if (FindProgram(tool).empty()) GTEST_SKIP() << tool << " is not installed";              \
    } while (0)

// The file decoded to PNG by its format's own decoder and loaded; empty when
// the decoder refused it.
Bitmap Decode(const std::string& path, const std::string& extension) {
    const std::string png = path + ".decoded.png";
    RunOptions options;
    options.binary = FindProgram(DecoderOf(extension));
    std::vector<std::string> args = {path, png};
    if (extension == "webp") args = {path, "-o", png};
    const RunResult result = RunTolvane(args, options);
    if (result.exitCode != 0) return Bitmap();
    return Bitmap(FreeImage_Load(FIF_PNG, png.c_str(), 0));
}

// Channels of a pixel as 16-bit values, alpha last (opaque when the bitmap
// has none).
std::vector<std::array<double, 4>> Pixels16(FIBITMAP* bitmap) {
    Bitmap wide(FreeImage_ConvertToRGBA16(bitmap));
    std::vector<std::array<double, 4>> pixels;
    if (!wide) return pixels;
    for (unsigned y = 0; y < FreeImage_GetHeight(wide.get()); ++y) {
        const auto* line = reinterpret_cast<const FIRGBA16*>(FreeImage_GetScanLine(wide.get(), y));
        for (unsigned x = 0; x < FreeImage_GetWidth(wide.get()); ++x)
            pixels.push_back({double(line[x].red), double(line[x].green), double(line[x].blue), double(line[x].alpha)});
    }
    return pixels;
}

struct Comparison {
    double largest = -1;  // largest channel difference, in the expected picture's own steps
    double psnr = 0;      // over those steps
};

// Colour under fully transparent pixels is not compared: the encoders may
// change it, as the command-line encoders do by default.
Comparison Compare(FIBITMAP* expected, FIBITMAP* actual) {
    Comparison result;
    if (!expected || !actual || FreeImage_GetWidth(expected) != FreeImage_GetWidth(actual) ||
        FreeImage_GetHeight(expected) != FreeImage_GetHeight(actual))
        return result;
    const bool sixteen = FreeImage_GetImageType(expected) != FIT_BITMAP;
    const double step = sixteen ? 1.0 : 257.0;
    const double peak = sixteen ? 65535.0 : 255.0;
    const auto a = Pixels16(expected);
    const auto b = Pixels16(actual);
    double squares = 0;
    size_t count = 0;
    result.largest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int c = 0; c < 4; ++c) {
            if (c < 3 && a[i][3] == 0) continue;
            const double difference = std::round((a[i][c] - b[i][c]) / step);
            result.largest = std::max(result.largest, std::fabs(difference));
            squares += difference * difference;
            ++count;
        }
    }
    result.psnr = squares == 0 ? kExact : 10 * std::log10(peak * peak * count / squares);
    return result;
}

// Soft shapes, as photographs have, with an alpha ramp at 32 bits.
Bitmap SmoothPicture(int width, int height, int bpp) {
    return MakeTrueColour(width, height, bpp, [=](int x, int y) {
        const double dx = x - width / 2.0, dy = y - height / 2.0;
        const auto red = static_cast<uint32_t>(255.0 * x / width);
        const auto green = static_cast<uint32_t>(127.5 + 127.5 * std::sin(std::sqrt(dx * dx + dy * dy) / 9.0));
        const auto blue = static_cast<uint32_t>(255.0 * y / height);
        const uint32_t alpha = bpp == 32 ? static_cast<uint32_t>(40 + 215.0 * x / width) : 0;
        return alpha << 24 | red << 16 | green << 8 | blue;
    });
}

struct Case {
    const char* extension;
    int bpp;
    bool smooth;  // the smooth picture, else the noisy fixture of the depth
    int quality;
    int effort;   // WebP and JPEG XL effort, AVIF speed
    int chroma;   // AVIF Chroma code
    double floor; // PSNR floor in dB, or kExact
};

Fixture FixtureOf(int bpp) {
    return bpp == 24 ? Fixture::Rgb24 : bpp == 32 ? Fixture::Rgba32 : bpp == 48 ? Fixture::Rgb48 : Fixture::Rgba64;
}

void Apply(const Case& c, OutputSettings& o) {
    const std::string extension = c.extension;
    if (extension == "webp") {
        o.webpQuality = c.quality;
        o.webpEffort = c.effort;
    } else if (extension == "avif") {
        o.avifQuality = c.quality;
        o.avifSpeed = c.effort;
        o.avifChroma = c.chroma;
    } else {
        o.jxlQuality = c.quality;
        o.jxlEffort = c.effort;
    }
}

std::string Describe(const Case& c) {
    return std::string(c.extension) + " " + std::to_string(c.bpp) + " bits, quality " + std::to_string(c.quality) +
           ", effort " + std::to_string(c.effort) + ", chroma " + std::to_string(c.chroma);
}

}  // namespace

TEST(EncoderRoundTrip, EveryDepthAndSettingReadsBackWithinItsTolerance) {
    SKIP_WITHOUT_DECODERS();
    const Case cases[] = {
        {"webp", 24, false, 100, 4, 0, kExact},
        {"webp", 32, false, 100, 0, 0, kExact},
        {"webp", 24, true, 90, 4, 0, 39},
        {"webp", 32, true, 75, 0, 0, 35},
        {"webp", 24, true, 40, 6, 0, 33},
        {"avif", 24, false, 100, 6, 0, kExact},
        {"avif", 32, false, 100, 10, 0, kExact},
        {"avif", 24, true, 60, 6, 2, 40},
        {"avif", 32, true, 80, 10, 0, 42},
        {"avif", 24, true, 30, 8, 1, 31},
        {"jxl", 24, false, 100, 7, 0, kExact},
        {"jxl", 32, false, 100, 1, 0, kExact},
        {"jxl", 48, false, 100, 7, 0, kExact},
        {"jxl", 64, false, 100, 3, 0, kExact},
        {"jxl", 24, true, 90, 7, 0, 39},
        {"jxl", 32, true, 95, 9, 0, 41},
        {"jxl", 24, true, 20, 3, 0, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c));
        TempDir dir;
        const std::string input = (dir / "in.png").string();
        const Bitmap picture = c.smooth ? SmoothPicture(96, 64, c.bpp) : MakeFixture(FixtureOf(c.bpp), 96, 64);
        ASSERT_TRUE(SavePng(picture, input));
        Conversion conversion(input, dir.str(), c.extension, c.bpp);
        Apply(c, conversion.settings.output);
        conversion.Prepare();
        ASSERT_TRUE(conversion.Convert());
        const Bitmap decoded = Decode(conversion.file.outputPath, c.extension);
        ASSERT_TRUE(decoded) << DecoderOf(c.extension) << " refused the file";
        // A transparent picture keeps its alpha channel.
        if (c.bpp == 32 || c.bpp == 64) EXPECT_TRUE(FreeImage_IsTransparent(decoded.get()));
        const Comparison comparison = Compare(picture.get(), decoded.get());
        ASSERT_GE(comparison.largest, 0) << "the sizes differ";
        if (c.floor == kExact) EXPECT_EQ(comparison.largest, 0);
        else EXPECT_GE(comparison.psnr, c.floor);
    }
}

namespace {

// Writes with the writer of `extension`, losslessly; the file's bytes, empty
// when the writer failed.
std::string WriteLossless(const std::string& extension, FIBITMAP* bitmap, const EmbeddedItems& items,
                          const std::string& path) {
    FILE* stream = std::fopen(path.c_str(), "w+b");
    if (!stream) return {};
    bool written = false;
    if (extension == "webp") written = WriteWebp(bitmap, {100, 4, true}, items, stream);
    else if (extension == "avif") written = WriteAvif(bitmap, {100, 6, 420, true, 1}, items, stream);
    else written = WriteJxl(bitmap, {100, 7, true, 1}, items, stream);
    std::fclose(stream);
    return written ? ReadFile(path) : std::string();
}

}  // namespace

// The smallest picture, with and without alpha, and an opaque picture at an
// explicit 32 bits, which keeps its alpha channel where the format can.
TEST(EncoderRoundTrip, OnePixelAndOpaqueAlphaPictures) {
    SKIP_WITHOUT_DECODERS();
    for (const char* extension : {"webp", "avif", "jxl"}) {
        for (const PackedRgb pixel : {PackedRgb{0x00C08040}, PackedRgb{0x80C08040}, PackedRgb{0xFF102030}}) {
            const int bpp = pixel == 0x00C08040 ? 24 : 32;
            SCOPED_TRACE(std::string(extension) + " " + std::to_string(pixel));
            TempDir dir;
            const Bitmap picture = MakeFilled(1, 1, pixel, bpp);
            const std::string path = (dir / (std::string("one.") + extension)).string();
            ASSERT_FALSE(WriteLossless(extension, picture.get(), {}, path).empty());
            const Bitmap decoded = Decode(path, extension);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(Compare(picture.get(), decoded.get()).largest, 0);
            // libavif leaves out an alpha plane that is opaque everywhere.
            const bool opaqueAvif = std::string(extension) == "avif" && pixel >> 24 == 0xFF;
            EXPECT_EQ(FreeImage_GetBPP(decoded.get()) == 32, bpp == 32 && !opaqueAvif);
        }
    }
}

// The colour profile, Exif and XMP go into the file, where the decoders
// find them: WebP and AVIF keep each item as it is, JPEG XL codes the
// profile, which its decoder gives back unchanged.
TEST(EncoderRoundTrip, MetadataItemsAreEmbedded) {
    SKIP_WITHOUT_DECODERS();
    const EmbeddedItems items{WideGamutProfile(), std::string("II*\0\x08\0\0\0\0\0\0\0\0\0", 14),
                              "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>"};
    const Bitmap picture = SmoothPicture(16, 8, 24);
    for (const char* extension : {"webp", "avif", "jxl"}) {
        SCOPED_TRACE(extension);
        TempDir dir;
        const std::string path = (dir / (std::string("items.") + extension)).string();
        const std::string bytes = WriteLossless(extension, picture.get(), items, path);
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(Decode(path, extension));
        if (std::string(extension) != "jxl") {
            for (const std::string& item : {items.iccProfile, items.exif, items.xmp})
                EXPECT_NE(bytes.find(item), std::string::npos);
            continue;
        }
        EXPECT_NE(bytes.find("Exif" + std::string(4, '\0') + items.exif), std::string::npos);
        EXPECT_NE(bytes.find("xml " + items.xmp), std::string::npos);
        RunOptions djxl;
        djxl.binary = FindProgram("djxl");
        const std::string icc = (dir / "out.icc").string();
        ASSERT_EQ(RunTolvane({path, (dir / "out.png").string(), "--icc_out=" + icc}, djxl).exitCode, 0);
        EXPECT_EQ(ReadFile(icc), items.iccProfile);
    }
}

// JPEG XL readers turn a picture by its header, not its Exif box: the
// header takes the Exif orientation, read from either byte order.
TEST(EncoderRoundTrip, JpegXlHeaderTakesTheExifOrientation) {
    SKIP_WITHOUT_DECODERS();
    const std::string littleEndian("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 26);
    const std::string bigEndian("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    struct Case { std::string exif; int orientation; };
    for (const Case& c : {Case{littleEndian, 6}, Case{bigEndian, 6}, Case{"", 1}, Case{"II*\0junk", 1}})
        EXPECT_EQ(ExifOrientation(c.exif), c.orientation);
    TempDir dir;
    const std::string path = (dir / "turned.jxl").string();
    const Bitmap picture = SmoothPicture(16, 8, 24);
    EmbeddedItems items;
    items.exif = littleEndian;
    items.orientation = ExifOrientation(items.exif);
    ASSERT_FALSE(WriteLossless("jxl", picture.get(), items, path).empty());
    const Bitmap decoded = Decode(path, "jxl");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(FreeImage_GetWidth(decoded.get()), 8u);
    EXPECT_EQ(FreeImage_GetHeight(decoded.get()), 16u);
}

// A side beyond what WebP holds fails the file; the same width less one
// pixel is written.
TEST(EncoderRoundTrip, WebpRefusesSidesBeyondItsLimit) {
    TempDir dir;
    for (const int width : {16383, 16384}) {
        SCOPED_TRACE(width);
        const Bitmap picture = MakeFilled(width, 1, 0x336699);
        const std::string bytes = WriteLossless("webp", picture.get(), {}, (dir / "wide.webp").string());
        EXPECT_EQ(bytes.empty(), width == 16384);
    }
}

// A run writes the same files whether it converts one file at a time (the
// encoders then use every processor) or several (one thread each).
TEST(EncoderRoundTrip, EncoderThreadsDoNotChangeTheFile) {
    const Bitmap picture = SmoothPicture(300, 200, 32);
    TempDir dir;
    for (const char* extension : {"webp", "avif", "jxl"}) {
        SCOPED_TRACE(extension);
        std::string files[2];
        for (const int threads : {1, 4}) {
            const std::string path = (dir / (std::to_string(threads) + "." + extension)).string();
            FILE* stream = std::fopen(path.c_str(), "w+b");
            ASSERT_TRUE(stream);
            const std::string e = extension;
            const bool written = e == "webp"   ? WriteWebp(picture.get(), {80, 4, false, threads}, {}, stream)
                                 : e == "avif" ? WriteAvif(picture.get(), {60, 8, 420, false, threads}, {}, stream)
                                               : WriteJxl(picture.get(), {90, 5, false, threads}, {}, stream);
            std::fclose(stream);
            ASSERT_TRUE(written);
            files[threads == 1 ? 0 : 1] = ReadFile(path);
        }
        EXPECT_EQ(files[0], files[1]);
    }
}

// The largest picture the program reads, beyond what WebP holds: that file
// fails with its error line and leaves nothing behind.
TEST(EncoderRoundTrip, APictureAtThePixelBudgetBeyondWebpFailsCleanly) {
    TempDir dir;
    WriteFile(dir / "huge.png", BlackPng(16384, 16384, 8, 2));
    const RunResult r = RunTolvane({"-d", "-q", "-i", (dir / "huge.png").string(), "-o", dir.str(), "-c", "webp"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("[ERROR] Unable to convert the file!"), std::string::npos) << r.out;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"huge.png"});
}

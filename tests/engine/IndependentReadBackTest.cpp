// Outputs whose faults a library's own reader would not show, read back with
// ImageMagick.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "support/ImageFixtures.h"
#include "support/Magick.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {

uint32_t Little32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Largest channel difference between two RGBA dumps of the same size; 256
// when the sizes differ.
int LargestRgbaDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool withAlpha) {
    if (a.empty() || a.size() != b.size()) return 256;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!withAlpha && i % 4 == 3) continue;
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    }
    return largest;
}

std::string Convert(const std::string& input, const std::string& folder, const char* extension, int bpp,
                    void (*adjust)(OutputSettings&) = nullptr) {
    Conversion conversion(input, folder, extension, bpp);
    if (adjust) {
        adjust(conversion.settings.output);
        conversion.Prepare();
    }
    return conversion.Convert() ? conversion.file.outputPath : std::string();
}

}  // namespace

// Run-length BMPs (RLE8 at 8 bits, RLE4 at 4) carry the sizes of the file
// they really are and show the same pixels as the uncompressed ones.
TEST(IndependentReadBack, RunLengthBmpsHoldTheRealSizesAndPixels) {
    SKIP_WITHOUT_IMAGEMAGICK();
    TempDir dir;
    const std::string input = (dir / "in.png").string();
    // Flat areas, a ramp and noise, so every kind of run occurs.
    ASSERT_TRUE(SavePng(MakeFixture(Fixture::Rgb24, 121, 90), input));
    for (const int bpp : {8, 4}) {
        SCOPED_TRACE(bpp);
        TempDir plainDir, packedDir;
        const std::string plain = Convert(input, plainDir.str(), "bmp", bpp);
        const std::string packed =
            Convert(input, packedDir.str(), "bmp", bpp, [](OutputSettings& o) { o.bmpCompression = 1; });
        ASSERT_FALSE(plain.empty());
        ASSERT_FALSE(packed.empty());
        const std::string bytes = ReadFile(packed);
        ASSERT_GT(bytes.size(), 54u);
        EXPECT_EQ(Little32(bytes, 2), bytes.size());                               // file size
        EXPECT_EQ(Little32(bytes, 14 + 16), bpp == 8 ? 1u : 2u);                   // RLE8, RLE4
        EXPECT_EQ(Little32(bytes, 14 + 20), bytes.size() - Little32(bytes, 10));  // image size
        EXPECT_LT(bytes.size(), ReadFile(plain).size() * 2);
        const Identified identified = Identify(packed, "%w %h");
        EXPECT_TRUE(identified.ok) << identified.err;
        EXPECT_EQ(identified.text, "121 90");
        EXPECT_EQ(LargestRgbaDifference(MagickRgba(plain), MagickRgba(packed), true), 0);
    }
}

// The one bitmap of a one-image icon as a BMP file of its own, so that a
// reader's BMP decoder judges the header and pixels the icon holds (one
// reader here takes 16-bit icon pixels for palette indices). Empty when the
// icon's directory does not describe the bytes that follow it.
std::string IconBitmapAsBmp(const std::string& icon) {
    if (icon.size() < 22 + 40 || Little32(icon, 0) != 0x10000 || (Little32(icon, 4) & 0xFFFF) != 1) return {};
    const uint32_t size = Little32(icon, 6 + 8);
    const uint32_t offset = Little32(icon, 6 + 12);
    if (offset != 22 || size_t(offset) + size != icon.size()) return {};
    std::string dib = icon.substr(offset);
    const uint32_t height = Little32(dib, 8) / 2;  // colour data and mask
    const uint32_t bpp = Little32(dib, 14) & 0xFFFF;
    const uint32_t compression = Little32(dib, 16);
    const uint32_t colours = bpp <= 8 ? (Little32(dib, 32) ? Little32(dib, 32) : 1u << bpp) : 0;
    std::memcpy(&dib[8], &height, 4);
    std::string bmp = "BM";
    const uint32_t header[3] = {uint32_t(14 + dib.size()), 0,
                                14 + 40 + (compression == 3 ? 12 : 0) + 4 * colours};
    bmp.append(reinterpret_cast<const char*>(header), sizeof header);
    return bmp + dib;
}

// 16-bit icons, of square pictures and of pictures shrunk to the icon limit
// alike, hold the 5-5-5 pixels their header announces.
TEST(IndependentReadBack, SixteenBitIconsOfEverySizeHoldTheirPixels) {
    SKIP_WITHOUT_IMAGEMAGICK();
    struct Case { int width, height, side; };
    for (const Case c : {Case{256, 256, 128}, Case{64, 64, 64}, Case{48, 20, 48}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TempDir dir;
        const std::string input = (dir / "in.png").string();
        ASSERT_TRUE(SavePng(MakeFixture(Fixture::Rgb24, c.width, c.height), input));
        const std::string icon = Convert(input, dir.str(), "ico", 16);
        ASSERT_FALSE(icon.empty());
        const std::string bmp = (dir / "icon-bitmap.bmp").string();
        WriteFile(bmp, IconBitmapAsBmp(ReadFile(icon)));
        const Identified identified = Identify(bmp, "%w %h");
        EXPECT_TRUE(identified.ok) << identified.err;
        const int height = c.width == c.side ? c.height : c.side;
        EXPECT_EQ(identified.text, std::to_string(c.side) + " " + std::to_string(height));
        if (c.width != c.side) continue;  // shrunk: the size is what matters
        // The input as ImageMagick sees it, against the icon's 5 bits a channel.
        EXPECT_LE(LargestRgbaDifference(MagickRgba(input), MagickRgba(bmp), false), 8);
    }
}

// An explicit 32 bits gives an RGBA file even when the picture is opaque.
TEST(IndependentReadBack, ExplicitThirtyTwoBitsKeepAnAlphaChannel) {
    SKIP_WITHOUT_IMAGEMAGICK();
    struct Case { const char* extension; int bpp; const char* alpha; int quality = 75; };
    for (const Case c : {Case{"png", 32, "True"}, Case{"png", 0, "False"}, Case{"webp", 32, "True"},
                         Case{"webp", 32, "True", 100}, Case{"webp", 0, "False"}}) {
        SCOPED_TRACE(std::string(c.extension) + " at " + std::to_string(c.bpp) + " quality " + std::to_string(c.quality));
        TempDir dir;
        const std::string input = (dir / "in.png").string();
        ASSERT_TRUE(SavePng(MakeFixture(Fixture::Rgb24), input));
        Conversion conversion(input, dir.str(), c.extension, c.bpp);
        conversion.settings.output.webpQuality = c.quality;
        conversion.Prepare();
        ASSERT_TRUE(conversion.Convert());
        const std::string output = conversion.file.outputPath;
        ASSERT_FALSE(output.empty());
        const Identified identified = Identify(output, "%A");
        EXPECT_TRUE(identified.ok) << identified.err;
        EXPECT_EQ(identified.text, c.alpha);
        const std::vector<uint8_t> pixels = MagickRgba(output);
        ASSERT_FALSE(pixels.empty());
        for (size_t i = 3; i < pixels.size(); i += 4) ASSERT_EQ(pixels[i], 255);
    }
}

// A PFM file stores its bottom row first.
TEST(IndependentReadBack, PfmRowsRunFromTheBottom) {
    SKIP_WITHOUT_IMAGEMAGICK();
    TempDir dir;
    const std::string input = (dir / "in.png").string();
    // Red top row over a blue bottom row.
    Bitmap source(FreeImage_Allocate(3, 2, 24));
    for (unsigned x = 0; x < 3; ++x) {
        FreeImage_GetScanLine(source.get(), 1)[3 * x + FI_RGBA_RED] = 255;
        FreeImage_GetScanLine(source.get(), 0)[3 * x + FI_RGBA_BLUE] = 255;
    }
    ASSERT_TRUE(SavePng(source, input));
    const std::string output = Convert(input, dir.str(), "pfm", 0);
    ASSERT_FALSE(output.empty());
    const std::string bytes = ReadFile(output);
    const size_t data = bytes.size() - 3 * 2 * 3 * sizeof(float);
    float first[3] = {};
    std::memcpy(first, bytes.data() + data, sizeof first);  // little-endian: the scale is negative
    EXPECT_EQ(first[0], 0.0f);
    EXPECT_EQ(first[2], 1.0f);
    const std::vector<uint8_t> pixels = MagickRgba(output);
    ASSERT_EQ(pixels.size(), 3u * 2 * 4);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 12, pixels.begin() + 16), (std::vector<uint8_t>{0, 0, 255, 255}));
}

// With the depth left automatic, an option that exists only at some depths
// picks one, and the file is what the option says.
TEST(IndependentReadBack, OptionsOfSomeDepthsWorkAsTheirNamesSay) {
    SKIP_WITHOUT_IMAGEMAGICK();
    struct Case {
        const char* extension;
        void (*adjust)(OutputSettings&);
        const char* identified;  // depth, colour space, compression
        int tolerance;           // against the input, as ImageMagick sees both; -1: not compared
    };
    const Case cases[] = {
        {"bmp", [](OutputSettings& o) { o.bmpCompression = 1; }, "8 sRGB RLE", -1},
        {"tiff", [](OutputSettings& o) { o.tiffCompression = 2; }, "1 Gray Group4", -1},
        {"tiff", [](OutputSettings& o) { o.tiffCompression = 1; }, "1 Gray Fax", -1},
        {"tiff", [](OutputSettings& o) { o.tiffColorMode = 1; }, "8 CMYK None", 1},
        {"tiff", [](OutputSettings& o) { o.tiffColorMode = 1, o.tiffCompression = 6; }, "8 CMYK LZW", 1},
        // ImageMagick takes CIELAB as relative to D65 whatever the file says;
        // the values are checked below.
        {"tiff", [](OutputSettings& o) { o.tiffColorMode = 2, o.tiffCompression = 4; }, "8 CIELab Zip", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + " " + c.identified);
        TempDir dir;
        const std::string input = (dir / "in.png").string();
        ASSERT_TRUE(SavePng(MakeFixture(Fixture::Rgb24, 40, 30), input));
        const std::string output = Convert(input, dir.str(), c.extension, 0, c.adjust);
        ASSERT_FALSE(output.empty());
        const Identified identified = Identify(output, "%z %[colorspace] %C");
        EXPECT_TRUE(identified.ok) << identified.err;
        EXPECT_EQ(identified.text, c.identified);
        if (c.tolerance >= 0) EXPECT_LE(LargestRgbaDifference(MagickRgba(input), MagickRgba(output), false), c.tolerance);
    }
}

// CIELAB TIFFs hold the CIE values of the sRGB pixels, relative to D50 as
// colour management has them (and as the file's white point says).
TEST(IndependentReadBack, CieLabTiffHoldsTheColoursValues) {
    SKIP_WITHOUT_IMAGEMAGICK();
    TempDir dir;
    const std::string input = (dir / "in.png").string();
    const PackedRgb colours[] = {0xFFFFFF, 0x000000, 0x808080, 0xFF0000, 0x0000FF};
    const double expected[][3] = {{100, 0, 0}, {0, 0, 0}, {53.6, 0, 0}, {54.3, 80.8, 69.9}, {29.6, 68.3, -112.0}};
    ASSERT_TRUE(SavePng(MakeTrueColour(5, 1, 24, [&](int x, int) { return colours[x]; }), input));
    const std::string output = Convert(input, dir.str(), "tiff", 0, [](OutputSettings& o) { o.tiffColorMode = 2; });
    ASSERT_FALSE(output.empty());
    for (int x = 0; x < 5; ++x) {
        SCOPED_TRACE(x);
        const Identified pixel = Identify(output, "%[pixel:p{" + std::to_string(x) + ",0}]");
        double lab[3] = {-1, -1, -1};
        ASSERT_EQ(std::sscanf(pixel.text.c_str(), "cielab(%lf,%lf,%lf)", &lab[0], &lab[1], &lab[2]), 3) << pixel.text;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(lab[i], expected[x][i], 1.5) << i;
    }
}

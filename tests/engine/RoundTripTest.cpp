#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/ImagePipeline.h"
#include "formats/FormatCatalogue.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {

constexpr Fixture kFixtures[] = {Fixture::Rgb24, Fixture::Rgba32, Fixture::Palette8,
                                 Fixture::Mono1, Fixture::Rgb48,  Fixture::Rgba64};

// Formats whose files give back the pixels they were handed; exr stores
// half floats, JPEG XR floats with a shorter mantissa.
bool IsLossless(const std::string& extension) {
    static const std::set<std::string> lossless = {"bmp", "exr", "gif", "ico", "jxr",  "pbm",  "pcx", "pfm", "pgm",
                                                   "png", "ppm", "psd", "tga", "tiff", "wbmp", "webp", "xpm"};
    return lossless.count(extension) > 0;
}
double Tolerance(const std::string& extension) {
    return extension == "exr" ? 1e-3 : extension == "jxr" ? 1e-4 : 0;
}

// What a reader should see of what was written: the greymap holds grey.
Bitmap AsStored(const std::string& extension, Bitmap written) {
    if (extension == "pgm" && FreeImage_GetColorType(written.get()) == FIC_PALETTE)
        return Bitmap(FreeImage_ConvertToGreyscale(written.get()));
    return written;
}

// The depth a file holds for the depth it was written at. Formats of the JPEG
// family store a colour palette image as 24-bit colour; the grey formats
// store grey. XPM stores colours as text and no depth (0: not checked).
int ExpectedStoredBpp(const std::string& extension, FIBITMAP* written, bool automaticDepth) {
    if (extension == "xpm") return 0;
    const int bpp = static_cast<int>(FreeImage_GetBPP(written));
    const bool colourPalette = bpp <= 8 && FreeImage_GetColorType(written) == FIC_PALETTE;
    if ((extension == "jpg" || extension == "j2k" || extension == "jp2" || extension == "jxr") && colourPalette) {
        bool grey = true;
        const RGBQUAD* palette = FreeImage_GetPalette(written);
        for (unsigned i = 0; i < FreeImage_GetColorsUsed(written); ++i)
            grey = grey && palette[i].rgbRed == palette[i].rgbGreen && palette[i].rgbGreen == palette[i].rgbBlue;
        return grey && extension != "jpg" ? 8 : 24;
    }
    // Only a 32-bit depth asked for keeps an opaque picture's alpha channel.
    if ((extension == "png" || extension == "webp") && automaticDepth && bpp == 32 &&
        FreeImage_GetColorType(written) == FIC_RGB)
        return 24;
    return bpp;
}

class RoundTrip : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(RoundTrip, EveryFixtureAtEveryDepth) {
    const std::string extension = GetParam();
    TempDir dir;
    std::vector<int> depths = {0};
    for (int bpp : AllowedBpps(extension)) depths.push_back(bpp);
    for (Fixture fixture : kFixtures) {
        const std::string input = (dir / (std::string(FixtureName(fixture)) + ".png")).string();
        ASSERT_TRUE(SavePng(MakeFixture(fixture), input));
        for (int bpp : depths) {
            SCOPED_TRACE(std::string(FixtureName(fixture)) + " -> " + extension + " at " + std::to_string(bpp));
            const std::string outFolder = (dir / "out").string() + "/";
            std::filesystem::create_directories(outFolder);

            Conversion expected(input, outFolder, extension, bpp);
            Bitmap written = RenderImage(expected.settings, expected.job, expected.file, nullptr);
            ASSERT_TRUE(written);

            Conversion conversion(input, outFolder, extension, bpp);
            ASSERT_TRUE(conversion.Convert());
            const std::string output = outFolder + FixtureName(fixture) + "." + extension;
            EXPECT_EQ(conversion.file.outputPath, output);
            // A colour palette keeps its colours where 8 bits would be grey.
            int automatic = NearestAllowedBpp(extension, conversion.file.sourceBpp);
            const bool greyAtEight = extension == "jpg" || extension == "j2k" || extension == "jp2" || extension == "jxr";
            if (fixture == Fixture::Palette8 && greyAtEight && automatic == 8) automatic = NearestAllowedBpp(extension, 24);
            EXPECT_EQ(conversion.file.outputBpp, bpp ? bpp : automatic);
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outFolder), {}), 1) << "stray files";

            ReadBack back = ReadOutput(output, extension);
            ASSERT_TRUE(back.bitmap) << "unreadable";
            EXPECT_EQ(FreeImage_GetWidth(back.bitmap.get()), 48u);
            EXPECT_EQ(FreeImage_GetHeight(back.bitmap.get()), 40u);
            if (const int stored = ExpectedStoredBpp(extension, written.get(), bpp == 0)) EXPECT_EQ(back.bpp, stored);
            if (IsLossless(extension)) {
                const Bitmap stored = AsStored(extension, std::move(written));
                const double difference = LargestDifference(stored.get(), back.bitmap.get());
                EXPECT_GE(difference, 0);
                EXPECT_LE(difference, Tolerance(extension));
            }
            std::filesystem::remove_all(outFolder);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, RoundTrip,
                         ::testing::Values("bmp", "dds", "exr", "gif", "hdr", "ico", "j2k", "jng", "jp2", "jpg",
                                           "jxr", "pbm", "pcx", "pfm", "pgm", "png", "ppm", "psd", "tga", "tiff",
                                           "wbmp", "webp", "xpm"),
                         [](const auto& info) { return info.param; });

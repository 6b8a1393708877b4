/*
 * Tests the colour steps AdjustColours, ApplyGreyscale, ApplyThreshold and ApplyDither, each of
 * which takes a Bitmap by move with an AdjustmentSettings and returns a Bitmap. Helpers build
 * settings with one step switched on, and fixtures at each depth. Each case checks the depth of
 * the result and its pixels, read through Colours and ColourAt. Threshold and dither results must
 * be 1-bit pure black and white. Each dither number is compared against FreeImage_Dither run
 * directly on the same source. The last test checks that a switched-off step hands back its input
 * and that an empty Bitmap stays empty.
 */
#include <gtest/gtest.h>

#include "engine/ColourAdjustments.h"
#include "support/ImageFixtures.h"

#include <cmath>
#include <utility>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// Switches on colour correction alone. Correction(0, 0, 1.0f, false) is the neutral call, which
// the first test shows keeps every pixel.
AdjustmentSettings Correction(int brightness, int contrast, float gamma, bool invert) {
    AdjustmentSettings s;
    s.doImageColorCorrection = 1;
    s.imageBrightness = brightness;
    s.imageContrast = contrast;
    s.imageGamma = gamma;
    s.imageInvert = invert;
    return s;
}

// Switches on thresholding alone. The level goes in unclamped, so the cases can pass values above
// 255.
AdjustmentSettings Threshold(int level) {
    AdjustmentSettings s;
    s.doImageThreshold = 1;
    s.imageThreshold = level;
    return s;
}

// The algorithm is narrowed to int8_t, so -1 stays -1. The dither test expects both -1 and 7 to
// fall back to FID_FS.
AdjustmentSettings Dither(int algorithm) {
    AdjustmentSettings s;
    s.doImageDither = 1;
    s.imageDitherAlgorithm = static_cast<int8_t>(algorithm);
    return s;
}

// A fixture of the given depth showing many different colours.
Bitmap Varied(int bpp) {
    // For palettised depths, the index (x*5 + y*3) mod 2^bpp cycles through the palette: 0 or 1 at
    // 1 bpp, 0 to 15 at 4 bpp, and 0 to 47 at 8 bpp for this 9 by 6 size. Deeper depths use the
    // shared Speckle pattern.
    if (bpp <= 8) return MakePalettised(9, 6, bpp, [bpp](int x, int y) { return (x * 5 + y * 3) % (1 << bpp); });
    return MakeTrueColour(9, 6, bpp, Speckle);
}

// 16-bit greyscale, as FreeImage loads a 16-bit grey PNG.
Bitmap Grey16(int width, int height, WORD sample) {
    // Sets every sample to the same value. With 0x0A00 the invert test expects 0xF5F5F5, which is
    // the complement of the high byte 0x0A once the image is widened to 24 bits.
    Bitmap grey(FreeImage_AllocateT(FIT_UINT16, width, height, 16));
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<WORD*>(FreeImage_GetScanLine(grey.get(), y));
        for (int x = 0; x < width; ++x) line[x] = sample;
    }
    return grey;
}

// Needs both the 1-bit depth and only pure black or white pixels, so an 8-bit grey result fails
// even if its levels are 0 and 255.
bool IsBlackAndWhite(const Bitmap& bitmap) {
    if (BppOf(bitmap) != 1) return false;
    for (PackedRgb rgb : Colours(bitmap.get()))
        if (rgb != 0x000000 && rgb != 0xFFFFFF) return false;
    return true;
}

}  // namespace

// Depths 1 and 4 are expected back at 24 bits, while 8, 24 and 32 keep their depth. In every case
// each pixel's colour must be unchanged.
TEST(AdjustColours, NeutralValuesKeepPixelsButWidenLowDepths) {
    struct Case { int bpp, outBpp; };
    const Case cases[] = {{1, 24}, {4, 24}, {8, 8}, {24, 24}, {32, 32}};
    for (const Case& c : cases) {
        Bitmap image = Varied(c.bpp);
        const auto before = Colours(image.get());
        Bitmap adjusted = AdjustColours(std::move(image), Correction(0, 0, 1.0f, false));
        ASSERT_TRUE(adjusted);
        EXPECT_EQ(BppOf(adjusted), c.outBpp) << "bpp " << c.bpp;
        EXPECT_EQ(Colours(adjusted.get()), before) << "bpp " << c.bpp;
    }
}

TEST(AdjustColours, InvertMapsEachLevelToItsComplement) {
    struct Case { const char* name; Bitmap image; PackedRgb expected; int outBpp; };
    // Each channel c should become 255 - c, for example 0x0A to 0xF5, 0x80 to 0x7F and 0xF0 to
    // 0x0F. In the 32-bit case the alpha byte 0x80 is left as it was.
    Case cases[] = {
        {"24-bit", MakeFilled(3, 2, 0x0A0A0A), 0xF5F5F5, 24},
        {"32-bit keeps alpha", MakeFilled(3, 2, 0x800A0A0A, 32), 0x80F5F5F5, 32},
        {"mixed channels", MakeFilled(3, 2, 0x0A80F0), 0xF57F0F, 24},
        {"8-bit palette", MakePalettised(3, 2, 8, [](int, int) { return 10; }), 0xF5F5F5, 8},
        {"1-bit widened first", MakePalettised(3, 2, 1, [](int, int) { return 0; }), 0xFFFFFF, 24},
        {"16-bit grey widened first", Grey16(3, 2, 0x0A00), 0xF5F5F5, 24},
    };
    for (Case& c : cases) {
        Bitmap adjusted = AdjustColours(std::move(c.image), Correction(0, 0, 1.0f, true));
        ASSERT_TRUE(adjusted) << c.name;
        EXPECT_EQ(BppOf(adjusted), c.outBpp) << c.name;
        EXPECT_EQ(ColourAt(adjusted.get(), 2, 1), c.expected) << c.name;
    }
}

TEST(AdjustColours, BrightnessContrastAndGammaChangeLevels) {
    struct Case { AdjustmentSettings settings; bool brighter; };
    // Gamma above 1 is expected to lighten the grey and below 1 to darken it. Positive contrast
    // darkens this grey and negative contrast lightens it.
    const Case cases[] = {{Correction(20, 0, 1.0f, false), true}, {Correction(-20, 0, 1.0f, false), false},
                          {Correction(0, 0, 2.0f, false), true},   {Correction(0, 0, 0.5f, false), false},
                          {Correction(0, 50, 1.0f, false), false}, {Correction(0, -50, 1.0f, false), true}};
    for (const Case& c : cases) {
        // A dark grey: raising contrast pushes it down, lowering pulls it up.
        Bitmap adjusted = AdjustColours(MakeFilled(2, 2, 0x404040), c.settings);
        ASSERT_TRUE(adjusted);
        // The input has equal channels, so the blue byte alone is taken as the level and compared
        // with the starting 0x40.
        const PackedRgb level = ColourAt(adjusted.get(), 0, 0) & 0xFF;
        EXPECT_EQ(level > 0x40, c.brighter) << c.settings.imageBrightness << " " << c.settings.imageContrast << " "
                                            << c.settings.imageGamma << " gives " << level;
    }
}

TEST(ApplyGreyscale, GivesEightBitLuminance) {
    struct Case { const char* name; Bitmap image; PackedRgb colour; };
    // The expected levels follow from the weights below: red gives 0.2126 × 255 ≈ 54.2, green ≈
    // 182.4, and blue ≈ 18.4. In the 32-bit case the alpha byte 0xFF is left out of the colour.
    Case cases[] = {
        {"pure red", MakeFilled(4, 3, 0xFF0000), 0xFF0000},
        {"pure green", MakeFilled(4, 3, 0x00FF00), 0x00FF00},
        {"32-bit blue", MakeFilled(4, 3, 0xFF0000FF, 32), 0x0000FF},
    };
    for (Case& c : cases) {
        Bitmap grey = ApplyGreyscale(std::move(c.image), AdjustmentSettings{.doImageGreyscale = 1});
        ASSERT_TRUE(grey) << c.name;
        EXPECT_EQ(BppOf(grey), 8) << c.name;
        EXPECT_EQ(FreeImage_GetColorType(grey.get()), FIC_MINISBLACK) << c.name;
        // Rec. 709 luminance of the colour
        const double luma = 0.2126 * (c.colour >> 16) + 0.7152 * ((c.colour >> 8) & 0xFF) + 0.0722 * (c.colour & 0xFF);
        const int level = static_cast<int>(ColourAt(grey.get(), 1, 1) & 0xFF);
        // The tolerance of 1 allows for rounding the weighted sum to a whole level.
        EXPECT_NEAR(level, luma, 1.0) << c.name;
    }
}

TEST(ApplyGreyscale, WidensSixteenBitsPerChannelFirst) {
    // Full 16-bit red should give 54, the same level as 8-bit red, so the channels are expected to
    // be scaled to 8 bits before being weighted.
    Bitmap deep(FreeImage_AllocateT(FIT_RGB16, 2, 2, 48));
    for (int y = 0; y < 2; ++y) {
        auto* line = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(deep.get(), y));
        for (int x = 0; x < 2; ++x) line[x] = FIRGB16{0xFFFF, 0, 0};
    }
    Bitmap grey = ApplyGreyscale(std::move(deep), AdjustmentSettings{.doImageGreyscale = 1});
    ASSERT_TRUE(grey);
    EXPECT_EQ(BppOf(grey), 8);
    EXPECT_NEAR(static_cast<int>(ColourAt(grey.get(), 0, 0) & 0xFF), 54, 1);
}

TEST(ApplyThreshold, SplitsLevelsAtTheThreshold) {
    struct Case { int level; int firstWhite; };
    // 256 + 100 is taken as the byte 100.
    const Case cases[] = {{128, 128}, {0, 0}, {255, 255}, {356, 100}};
    for (const Case& c : cases) {
        // Column x holds grey level x, so the first white column is the effective threshold. At
        // 128, columns 0 to 127 are black and 128 to 255 are white.
        Bitmap ramp = MakeTrueColour(256, 1, 24, [](int x, int) { return PackedRgb(x) * 0x010101; });
        Bitmap bw = ApplyThreshold(std::move(ramp), Threshold(c.level));
        ASSERT_TRUE(bw);
        ASSERT_TRUE(IsBlackAndWhite(bw)) << c.level;
        for (int x = 0; x < 256; ++x)
            EXPECT_EQ(ColourAt(bw.get(), x, 0), x >= c.firstWhite ? 0xFFFFFFu : 0u) << "level " << c.level << " at " << x;
    }
}

TEST(ApplyThreshold, EveryDepthGivesBlackAndWhite) {
    for (int bpp : {1, 4, 8, 24, 32}) {
        Bitmap bw = ApplyThreshold(Varied(bpp), Threshold(100));
        ASSERT_TRUE(bw) << bpp;
        EXPECT_TRUE(IsBlackAndWhite(bw)) << bpp;
    }
    // 16-bit grey must also end as 1-bit black and white.
    EXPECT_TRUE(IsBlackAndWhite(ApplyThreshold(Grey16(3, 3, 0x9000), Threshold(100))));
}

TEST(ApplyThreshold, FollowsGreyscaleAndLeadsIntoDither) {
    // One settings object with greyscale, threshold and dither all on is handed to each step in
    // turn, as a chain of steps would use it.
    AdjustmentSettings all = Threshold(60);
    all.doImageGreyscale = 1;
    all.doImageDither = 1;
    // Pure red is dark once grey (luminance 54), so it falls below 60.
    Bitmap image = ApplyGreyscale(MakeFilled(5, 5, 0xFF0000), all);
    image = ApplyThreshold(std::move(image), all);
    ASSERT_TRUE(image);
    EXPECT_EQ(ColourAt(image.get(), 2, 2), 0u);

    // Dithering a black-and-white picture keeps it as it was.
    Bitmap bw = ApplyThreshold(MakeTrueColour(16, 16, 24, Speckle), all);
    const auto before = Colours(bw.get());
    Bitmap dithered = ApplyDither(std::move(bw), all);
    ASSERT_TRUE(dithered);
    EXPECT_TRUE(IsBlackAndWhite(dithered));
    EXPECT_EQ(Colours(dithered.get()), before);
}

TEST(ApplyDither, EachAlgorithmDithersWithItsPattern) {
    struct Case { int algorithm; FREE_IMAGE_DITHER code; };
    // Algorithms 0 to 6 map in order onto FreeImage's seven dither methods. The values 7 and -1
    // are outside that range and are expected to give FID_FS.
    const Case cases[] = {{0, FID_FS},          {1, FID_BAYER4x4},    {2, FID_BAYER8x8},     {3, FID_BAYER16x16},
                          {4, FID_CLUSTER6x6},  {5, FID_CLUSTER8x8},  {6, FID_CLUSTER16x16}, {7, FID_FS},
                          {-1, FID_FS}};
    // A smooth two-way ramp through every grey level.
    const Bitmap source = MakeTrueColour(48, 48, 24, [](int x, int y) { return PackedRgb((x * 3 + y * 2) % 256) * 0x010101; });
    // The const source is only read here, so it can serve every direct run and also be copied
    // below.
    auto direct = [&](FREE_IMAGE_DITHER code) { return Colours(Bitmap(FreeImage_Dither(source.get(), code)).get()); };
    // The fixture tells every pattern apart, so matching one result names the algorithm.
    const FREE_IMAGE_DITHER all[] = {FID_FS,         FID_BAYER4x4,   FID_BAYER8x8,    FID_BAYER16x16,
                                     FID_CLUSTER6x6, FID_CLUSTER8x8, FID_CLUSTER16x16};
    for (FREE_IMAGE_DITHER a : all)
        for (FREE_IMAGE_DITHER b : all)
            if (a != b) ASSERT_NE(direct(a), direct(b)) << a << " vs " << b;

    for (const Case& c : cases) {
        // Copy is needed because ApplyDither consumes its input, and source is const and shared
        // with direct.
        Bitmap dithered = ApplyDither(Copy(source), Dither(c.algorithm));
        ASSERT_TRUE(dithered);
        EXPECT_TRUE(IsBlackAndWhite(dithered)) << c.algorithm;
        EXPECT_EQ(Colours(dithered.get()), direct(c.code)) << "algorithm " << c.algorithm;
    }
}

TEST(ApplyDither, EveryDepthGivesBlackAndWhite) {
    for (int bpp : {1, 4, 8, 24, 32}) {
        Bitmap bw = ApplyDither(Varied(bpp), Dither(0));
        ASSERT_TRUE(bw) << bpp;
        EXPECT_TRUE(IsBlackAndWhite(bw)) << bpp;
    }
}

TEST(ColourSteps, SwitchedOffOrNullPassThrough) {
    // Default settings have every step switched off. The values set here would visibly change the
    // image if a step ignored its switch.
    AdjustmentSettings off;
    off.imageInvert = 1;
    off.imageThreshold = 100;
    off.imageDitherAlgorithm = 2;
    for (auto step : {AdjustColours, ApplyGreyscale, ApplyThreshold, ApplyDither}) {
        Bitmap image = MakePalettised(3, 3, 4, [](int x, int) { return x; });
        FIBITMAP* const original = image.get();
        // The same FIBITMAP pointer must come back at 4 bits. A switched-on AdjustColours would
        // instead widen a 4-bit image to 24 bits.
        Bitmap out = step(std::move(image), off);
        EXPECT_EQ(out.get(), original);
        EXPECT_EQ(BppOf(out), 4);
        AdjustmentSettings on = Correction(10, 10, 1.5f, true);
        on.doImageGreyscale = on.doImageThreshold = on.doImageDither = 1;
        // Even with every switch on, an empty input must give an empty result.
        EXPECT_FALSE(step(Bitmap(), on));
    }
}

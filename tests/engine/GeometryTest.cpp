/*
 * Tests the geometry steps ApplyFlips, ApplyRotation and ApplyResize. Each takes a Bitmap by value
 * and returns the result, driven by a TransformSettings built with the local helpers Rotation,
 * Flips and Resize. Flips are checked by where one marked pixel lands and by undoing themselves.
 * Rotation is checked by output size and depth for each type and angle, by the back-colour fill
 * and by a turn about the centre. Resize is checked by the size each rule computes and by the
 * filter each algorithm number picks. Every step must pass a null Bitmap through.
 */
#include <gtest/gtest.h>

#include "engine/Geometry.h"
#include "support/ImageFixtures.h"

#include <utility>

using namespace tolvane;
using namespace tolvane::test;

namespace {

constexpr PackedRgb kMark = 0xFF0000;
constexpr PackedRgb kPlain = 0x00FF00;

// A bitmap of the given depth with its bottom-left pixel marked.
Bitmap MarkedCorner(int width, int height, int bpp) {
    // At 8 bits or less the mark is palette index 1 among index 0 pixels; deeper bitmaps get kMark
    // among kPlain.
    if (bpp <= 8) return MakePalettised(width, height, bpp, [](int x, int y) { return x == 0 && y == 0 ? 1 : 0; });
    return MakeTrueColour(width, height, bpp, [](int x, int y) { return x == 0 && y == 0 ? kMark : kPlain; });
}

// The back colour is a hex string. The back-colour test expects any string that is not six hex
// digits to give black.
TransformSettings Rotation(int type, int angle, const char* back = "000000") {
    TransformSettings s;
    s.doImageRotation = 1;
    s.imageRotationType = static_cast<int8_t>(type);
    s.imageRotation = angle;
    s.imageRotationBackColor = back;
    return s;
}

TransformSettings Flips(bool horizontal, bool vertical) {
    TransformSettings s;
    s.doImageFlipHorizontal = horizontal;
    s.doImageFlipVertical = vertical;
    return s;
}

}  // namespace

TEST(ApplyFlips, MarkedCornerMovesWhereTheFlipPutsIt) {
    struct Case { bool horizontal, vertical; int x, y; };
    // In the 7x5 bitmap the last column is 6 and the last row 4. A horizontal flip moves the mark
    // from (0,0) to (6,0), a vertical flip moves it to (0,4), and both together to (6,4).
    const Case cases[] = {{false, false, 0, 0}, {true, false, 6, 0}, {false, true, 0, 4}, {true, true, 6, 4}};
    for (int bpp : {1, 4, 8, 24, 32}) {
        for (const Case& c : cases) {
            Bitmap source = MarkedCorner(7, 5, bpp);
            // The mark's colour is read while source still holds the bitmap, before it is moved
            // into ApplyFlips.
            const PackedRgb mark = ColourAt(source.get(), 0, 0);
            Bitmap flipped = ApplyFlips(std::move(source), Flips(c.horizontal, c.vertical));
            ASSERT_TRUE(flipped);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 7; ++x)
                    EXPECT_EQ(ColourAt(flipped.get(), x, y) == mark, x == c.x && y == c.y)
                        << "bpp " << bpp << " h " << c.horizontal << " v " << c.vertical << " at " << x << "," << y;
        }
    }
}

TEST(ApplyFlips, TwiceIsTheIdentity) {
    for (int bpp : {1, 4, 8, 24, 32}) {
        for (const auto& flips : {Flips(true, false), Flips(false, true), Flips(true, true)}) {
            // Palettised pixels are (3x + y) mod 2^bpp: a 1-bit image uses indices 0 and 1, and an
            // 8-bit one reaches 28 at (8,4).
            Bitmap image = bpp <= 8 ? MakePalettised(9, 5, bpp, [bpp](int x, int y) { return (x * 3 + y) % (1 << bpp); })
                                    : MakeTrueColour(9, 5, bpp, Speckle);
            const auto before = Colours(image.get());
            // The same flip applied twice must restore every pixel, since each flip is its own
            // inverse.
            image = ApplyFlips(ApplyFlips(std::move(image), flips), flips);
            EXPECT_EQ(Colours(image.get()), before) << "bpp " << bpp;
        }
    }
}

TEST(ApplyRotation, SizeAndDepthByTypeAndAngle) {
    struct Case { TransformSettings settings; int bpp, width, height, outBpp; };
    // off keeps a 90-degree angle but clears the switch, so the switch alone must leave the image
    // untouched.
    TransformSettings off = Rotation(0, 90);
    off.doImageRotation = 0;
    // Type 0 swaps the sides at 90 and 270. Whenever it turns, 180 included, it widens 1-bit and
    // 8-bit input to 24 bits. At 0, 360 and -90 it leaves both the size and the 8-bit depth as
    // they were. Type 1 at 45 keeps the 400x300 canvas.
    const Case cases[] = {
        {Rotation(0, 90), 24, 300, 400, 24},
        {Rotation(0, 270), 32, 300, 400, 32},
        {Rotation(0, 180), 8, 400, 300, 24},
        {Rotation(0, 90), 1, 300, 400, 24},
        {Rotation(1, 45), 24, 400, 300, 24},
        {Rotation(1, 45), 4, 400, 300, 24},
        {Rotation(0, 0), 8, 400, 300, 8},
        {Rotation(0, 360), 8, 400, 300, 8},
        {Rotation(0, -90), 8, 400, 300, 8},
        {off, 8, 400, 300, 8},
        // an unknown type rotates nothing but still widens
        {Rotation(2, 90), 8, 400, 300, 24},
    };
    for (const Case& c : cases) {
        // A 400x300 source makes a swap of width and height visible.
        Bitmap rotated = ApplyRotation(MarkedCorner(400, 300, c.bpp), c.settings);
        ASSERT_TRUE(rotated);
        EXPECT_EQ(WidthOf(rotated), c.width) << c.settings.imageRotation << " type " << int(c.settings.imageRotationType);
        EXPECT_EQ(HeightOf(rotated), c.height) << c.settings.imageRotation;
        EXPECT_EQ(BppOf(rotated), c.outBpp) << c.settings.imageRotation;
    }
}

TEST(ApplyRotation, FourQuarterTurnsAreTheIdentity) {
    for (int bpp : {24, 32}) {
        Bitmap image = MakeTrueColour(7, 4, bpp, Speckle);
        const auto before = Colours(image.get());
        // Four type-0 quarter turns of a 7x4 image must give back the same pixels. Only truecolour
        // is used, since palettised input would come back widened to 24 bits.
        for (int turn = 0; turn < 4; ++turn) image = ApplyRotation(std::move(image), Rotation(0, 90));
        ASSERT_TRUE(image);
        EXPECT_EQ(Colours(image.get()), before) << "bpp " << bpp;
    }
}

TEST(ApplyRotation, SimpleRotationFillsTheUncoveredCornersWithTheBackColour) {
    struct Case { const char* back; PackedRgb expected; };
    // Hex is read in either case, as "ff0000" shows. "12345" (five digits) and "0g0000" (a non-hex
    // digit) both give black.
    const Case cases[] = {{"1E90FF", 0x1E90FF}, {"ff0000", 0xFF0000}, {"12345", 0x000000}, {"0g0000", 0x000000}};
    for (const Case& c : cases) {
        // A 45-degree type-0 turn of a white 40x30 image enlarges the canvas. Its four corners
        // fall outside the turned picture and take the back colour, while the centre stays white.
        Bitmap rotated = ApplyRotation(MakeFilled(40, 30, 0xFFFFFF), Rotation(0, 45, c.back));
        ASSERT_TRUE(rotated);
        const int w = WidthOf(rotated), h = HeightOf(rotated);
        EXPECT_GT(w, 40);
        EXPECT_GT(h, 30);
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            EXPECT_EQ(ColourAt(rotated.get(), x, y), c.expected) << c.back << " at " << x << "," << y;
        EXPECT_EQ(ColourAt(rotated.get(), w / 2, h / 2), 0xFFFFFFu) << c.back;
    }
}

TEST(ApplyRotation, AdvancedRotationTurnsAboutTheCentreOnTheSameCanvas) {
    // Left half red, right half blue: half a turn about the centre swaps them.
    Bitmap image = MakeTrueColour(400, 300, 24, [](int x, int) { return x < 200 ? 0xFF0000 : 0x0000FF; });
    // Half a type-1 turn keeps 400x300 and maps x to 399 - x. So x=20 shows what was at 379
    // (blue), and x=380 shows what was at 19 (red).
    Bitmap rotated = ApplyRotation(std::move(image), Rotation(1, 180));
    ASSERT_TRUE(rotated);
    EXPECT_EQ(WidthOf(rotated), 400);
    EXPECT_EQ(HeightOf(rotated), 300);
    EXPECT_EQ(ColourAt(rotated.get(), 20, 150), 0x0000FFu);
    EXPECT_EQ(ColourAt(rotated.get(), 380, 150), 0xFF0000u);
}

TEST(ApplyRotation, SixteenBitGreyIsWidenedAndRotated) {
    // A one-channel 16-bit image whose rows ramp 0, 0x4000, 0x8000, 0xC000 from left to right.
    Bitmap grey(FreeImage_AllocateT(FIT_UINT16, 4, 2, 16));
    for (int y = 0; y < 2; ++y) {
        auto* line = reinterpret_cast<WORD*>(FreeImage_GetScanLine(grey.get(), y));
        for (int x = 0; x < 4; ++x) line[x] = static_cast<WORD>(x * 0x4000);
    }
    // The grey input must come out widened to 24 bits, with 4x2 turned into 2x4.
    Bitmap rotated = ApplyRotation(std::move(grey), Rotation(0, 90));
    ASSERT_TRUE(rotated);
    EXPECT_EQ(BppOf(rotated), 24);
    EXPECT_EQ(WidthOf(rotated), 2);
    EXPECT_EQ(HeightOf(rotated), 4);
}

namespace {

// Units are kPx (0) or kPct (1). Going by the cases below, type 1 resizes only when either side is
// at least its target, while type 0 resizes every image.
TransformSettings Resize(int width, int widthUnit, int height, int heightUnit, bool keepAspect = false,
                         int type = 0) {
    TransformSettings s;
    s.doImageResize = 1;
    s.imageWidth = width;
    s.imageWidthUnit = static_cast<int8_t>(widthUnit);
    s.imageHeight = height;
    s.imageHeightUnit = static_cast<int8_t>(heightUnit);
    s.keepAspectRatio = keepAspect;
    s.imageResizeType = static_cast<int8_t>(type);
    return s;
}

constexpr int kPx = 0;
constexpr int kPct = 1;

}  // namespace

TEST(ApplyResize, NewSize) {
    struct Case { const char* name; int width, height; TransformSettings settings; int newWidth, newHeight; };
    TransformSettings off = Resize(10, kPx, 10, kPx);
    off.doImageResize = 0;
    // Percentages round halves to the even neighbour: 166.5 becomes 166, 50.5 becomes 50, 2.5
    // becomes 2 and 7.5 becomes 8. With keepAspectRatio the longer side (width for a square) takes
    // its target, and the other side follows the ratio, rounding halves away from zero: 400x200 at
    // width 101 gives 50.5, which becomes 51. A follower side never drops below 1. A zero,
    // negative, zero-rounding or unknown-unit target leaves the size unchanged.
    const Case cases[] = {
        {"percent halves to even", 333, 101, Resize(50, kPct, 50, kPct), 166, 50},
        {"percent 2.5 to 2, 7.5 to 8", 5, 15, Resize(50, kPct, 50, kPct), 2, 8},
        {"percent enlarges", 10, 20, Resize(150, kPct, 25, kPct), 15, 5},
        {"pixels", 40, 30, Resize(17, kPx, 90, kPx), 17, 90},
        {"mixed units", 40, 30, Resize(17, kPx, 50, kPct), 17, 15},
        {"landscape fits its width", 1600, 1200, Resize(800, kPx, 800, kPx, true), 800, 600},
        {"portrait fits its height", 1200, 1600, Resize(800, kPx, 800, kPx, true), 600, 800},
        {"square fits its width", 50, 50, Resize(20, kPx, 90, kPx, true), 20, 20},
        {"other side ignored", 1600, 1200, Resize(800, kPx, 5, kPx, true), 800, 600},
        {"follower rounds half away from zero", 400, 200, Resize(101, kPx, 1, kPx, true), 101, 51},
        {"follower rounds half away, portrait", 200, 400, Resize(1, kPx, 101, kPx, true), 51, 101},
        {"follower never vanishes", 1000, 1, Resize(10, kPx, 10, kPx, true), 10, 1},
        {"large only leaves a smaller image", 640, 480, Resize(800, kPx, 600, kPx, false, 1), 640, 480},
        {"large only resizes a wider image", 1024, 500, Resize(800, kPx, 600, kPx, false, 1), 800, 600},
        {"large only resizes an equal side", 800, 480, Resize(800, kPx, 600, kPx, false, 1), 800, 600},
        {"all images enlarges", 640, 480, Resize(800, kPx, 600, kPx), 800, 600},
        {"zero width", 40, 30, Resize(0, kPx, 20, kPx), 40, 30},
        {"negative height", 40, 30, Resize(20, kPx, -5, kPx), 40, 30},
        {"percent rounding to zero", 1, 30, Resize(40, kPct, 50, kPct), 1, 30},
        {"unknown unit", 40, 30, Resize(20, 2, 20, kPx), 40, 30},
        {"switched off", 40, 30, off, 40, 30},
    };
    for (const Case& c : cases) {
        Bitmap image = MakeFilled(c.width, c.height, 0x808080);
        FIBITMAP* const original = image.get();
        Bitmap resized = ApplyResize(std::move(image), c.settings, c.width, c.height);
        ASSERT_TRUE(resized) << c.name;
        EXPECT_EQ(WidthOf(resized), c.newWidth) << c.name;
        EXPECT_EQ(HeightOf(resized), c.newHeight) << c.name;
        // An unchanged size must return the very same FIBITMAP, not a resampled copy.
        if (c.newWidth == c.width && c.newHeight == c.height)
            EXPECT_EQ(resized.get(), original) << c.name << ": an untouched image is handed back as it was";
    }
}

TEST(ApplyResize, EachAlgorithmResamplesWithItsFilter) {
    struct Case { int algorithm; FREE_IMAGE_FILTER filter; };
    // Algorithm numbers 0 to 5 pick box, bilinear, B-spline, bicubic, Catmull-Rom and Lanczos3.
    // The out-of-range values 6 and -1 fall back to bicubic.
    const Case cases[] = {{0, FILTER_BOX},     {1, FILTER_BILINEAR},   {2, FILTER_BSPLINE},  {3, FILTER_BICUBIC},
                          {4, FILTER_CATMULLROM}, {5, FILTER_LANCZOS3}, {6, FILTER_BICUBIC}, {-1, FILTER_BICUBIC}};
    const Bitmap source = MakeTrueColour(16, 12, 24, Speckle);
    auto direct = [&](FREE_IMAGE_FILTER filter) {
        return Colours(Bitmap(FreeImage_Rescale(source.get(), 11, 7, filter)).get());
    };
    // The fixture tells every filter apart, so matching one result names the filter.
    const FREE_IMAGE_FILTER all[] = {FILTER_BOX, FILTER_BILINEAR, FILTER_BSPLINE,
                                     FILTER_BICUBIC, FILTER_CATMULLROM, FILTER_LANCZOS3};
    // If two filters gave the same 11x7 result, a match below could not tell which filter was
    // used, so that is ruled out first.
    for (FREE_IMAGE_FILTER a : all)
        for (FREE_IMAGE_FILTER b : all)
            if (a != b) ASSERT_NE(direct(a), direct(b)) << a << " vs " << b;

    for (const Case& c : cases) {
        TransformSettings settings = Resize(11, kPx, 7, kPx);
        settings.imageResizeAlgorithm = static_cast<int8_t>(c.algorithm);
        // Copy keeps source intact for direct() in later cases, because ApplyResize takes
        // ownership of its bitmap.
        Bitmap resized = ApplyResize(Copy(source), settings, 16, 12);
        ASSERT_TRUE(resized);
        EXPECT_EQ(Colours(resized.get()), direct(c.filter)) << "algorithm " << c.algorithm;
    }
    EXPECT_EQ(TransformSettings{}.imageResizeAlgorithm, 3) << "bicubic is the default";
}

// Every step is switched on, so each one must notice the empty Bitmap and return an empty one
// without touching it.
TEST(GeometrySteps, NullBitmapPassesThrough) {
    TransformSettings all = Rotation(0, 90);
    all.doImageResize = 1;
    all.imageWidth = all.imageHeight = 10;
    all.doImageFlipHorizontal = all.doImageFlipVertical = 1;
    EXPECT_FALSE(ApplyRotation(Bitmap(), all));
    EXPECT_FALSE(ApplyResize(Bitmap(), all, 40, 30));
    EXPECT_FALSE(ApplyFlips(Bitmap(), all));
}

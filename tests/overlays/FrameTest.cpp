/*
 * Checks HexToColour and the channel accessors, then ApplyFrame, which draws a solid frame of four
 * bands over a bitmap. Frame gives each side its own colour, so a pixel's colour tells which band
 * covered it, and Framed applies the settings to a grey 24-bit image. The tests cover corner
 * diagonals, opacity over the whole frame, when the bitmap passes untouched or becomes 24 bits,
 * and widths that are too large or negative.
 */
#include <gtest/gtest.h>

#include "engine/Colour.h"
#include "engine/Frame.h"
#include "support/ImageFixtures.h"

using namespace tolvane;
using test::PixelAt;
using test::Rgb;

namespace {

const Rgb kGrey{128, 128, 128};
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

// Left, right, top and bottom are red, green, blue and yellow.
FrameSettings Frame(int left, int right, int top, int bottom) {
    FrameSettings s;
    s.doFrame = 1;
    s.solidLeft = left;
    s.solidRight = right;
    s.solidTop = top;
    s.solidBottom = bottom;
    s.solidLeftColor = "FF0000";
    s.solidRightColor = "00FF00";
    s.solidTopColor = "0000FF";
    s.solidBottomColor = "FFFF00";
    return s;
}

Bitmap Framed(const FrameSettings& s, int width, int height) {
    // Expects a non-null 24-bit result, whatever the frame settings.
    Bitmap out = ApplyFrame(test::SolidBitmap(width, height, 24, kGrey), s);
    EXPECT_TRUE(out);
    EXPECT_EQ(FreeImage_GetBPP(out.get()), 24u);
    return out;
}

}  // namespace

TEST(HexToColour, ReadsPairsAndRejectsOtherLengths) {
    struct Case { const char* text; int alpha; uint32_t colour; };
    // Alpha sits in the top byte and red in the low byte: "FF8000" at alpha 255 is 0xFF0080FF. A
    // length other than six gives black at the given alpha, as "" with 7 gives 0x07000000. In
    // "G0FF1Z" the pairs read 0, 255 and 1: red 0, green 255, blue 1.
    const Case cases[] = {
        {"FF8000", 255, 0xFF0080FF}, {"ff8000", 255, 0xFF0080FF}, {"FF00", 255, 0xFF000000},
        {"", 7, 0x07000000},         {"1234567", 0, 0x00000000},  {"0A0b0C", 128, 0x800C0B0A},
        {"G0FF1Z", 255, 0xFF01FF00},  // a pair reads digits up to the first other character
        {"ZZZZZZ", 255, 0xFF000000},
    };
    for (const Case& c : cases) EXPECT_EQ(HexToColour(c.text, c.alpha), c.colour) << c.text;
    EXPECT_EQ(RedOf(0xFF0080FF), 255);
    EXPECT_EQ(GreenOf(0xFF0080FF), 128);
    EXPECT_EQ(BlueOf(0xFF0080FF), 0);
    EXPECT_EQ(AlphaOf(0xFF0080FF), 255);
}

TEST(ApplyFrame, LeftSideOnlyIsOneFullHeightBand) {
    Bitmap out = Framed(Frame(10, 0, 0, 0), 100, 50);
    // Without top or bottom bands, the left band runs the full height.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(PixelAt(out.get(), x, y), x < 10 ? kRed : kGrey) << x << "," << y;
}

TEST(ApplyFrame, CornersSplitAlongTheirDiagonals) {
    // 100 x 80 with left 20, right 30, top 10, bottom 25.
    Bitmap out = Framed(Frame(20, 30, 10, 25), 100, 80);
    struct Probe { int x, y; Rgb colour; const char* where; };
    // Each corner splits along the line from the outer corner to the inner one: top-left runs from
    // (0, 0) to (20, 10), so (15, 2), with 2 under 15 x 10 / 20 = 7.5, is top blue, while (3, 8)
    // is left red. The inside runs from (20, 10) to (69, 54), since 100 - 30 = 70 and 80 - 25 =
    // 55.
    const Probe probes[] = {
        {15, 2, kBlue, "top-left, above"},      {3, 8, kRed, "top-left, below"},
        {75, 1, kBlue, "top-right, above"},     {97, 8, kGreen, "top-right, below"},
        {97, 58, kGreen, "bottom-right, above"}, {73, 78, kYellow, "bottom-right, below"},
        {2, 58, kRed, "bottom-left, above"},    {18, 78, kYellow, "bottom-left, below"},
        {50, 5, kBlue, "top"},                  {95, 40, kGreen, "right"},
        {50, 70, kYellow, "bottom"},            {10, 40, kRed, "left"},
        {50, 40, kGrey, "inside"},              {20, 10, kGrey, "inner top-left corner"},
        {69, 54, kGrey, "inner bottom-right corner"},
    };
    for (const Probe& p : probes) EXPECT_EQ(PixelAt(out.get(), p.x, p.y), p.colour) << p.where;
}

TEST(ApplyFrame, OpacityBlendsTheWholeFrame) {
    struct Case { int opacity; int expected; };
    // White frame over black: the frame's grey level is its opacity.
    const Case cases[] = {{128, 128}, {255, 255}, {0, 0}, {300, 255}, {-5, 0}};
    for (const Case& c : cases) {
        FrameSettings s = Frame(4, 4, 4, 4);
        s.solidLeftColor = s.solidRightColor = s.solidTopColor = s.solidBottomColor = "FFFFFF";
        s.solidOpacity = c.opacity;
        Bitmap out = ApplyFrame(test::SolidBitmap(20, 20, 24, {0, 0, 0}), s);
        // Every frame pixel, diagonals and band joins included, gets the
        // same opacity: no seams, nothing blended twice.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool inFrame = x < 4 || x >= 16 || y < 4 || y >= 16;
                const int level = inFrame ? c.expected : 0;
                ASSERT_TRUE(test::Near(PixelAt(out.get(), x, y), Rgb{level, level, level}, 2))
                    << c.opacity << " at " << x << "," << y << ": " << PixelAt(out.get(), x, y);
            }
    }
}

TEST(ApplyFrame, DepthAndAlphaHandling) {
    // Off: the bitmap passes untouched, alpha channel and all.
    FrameSettings off = Frame(5, 5, 5, 5);
    off.doFrame = 0;
    Bitmap in = test::SolidBitmap(10, 10, 32, kGrey, 40);
    FIBITMAP* raw = in.get();
    Bitmap same = ApplyFrame(std::move(in), off);
    // With doFrame 0 the same bitmap object comes back, its 32 bits and alpha kept.
    EXPECT_EQ(same.get(), raw);
    EXPECT_EQ(FreeImage_GetBPP(same.get()), 32u);

    // On with nothing to draw, or a frame type that is not drawn: still 24 bits.
    for (int8_t type : {1, 2}) {
        // With zero widths, doFrame 1 or 2 still converts to 24 bits and leaves the pixels grey.
        FrameSettings none = Frame(0, 0, 0, 0);
        none.doFrame = type;
        Bitmap out = ApplyFrame(test::SolidBitmap(10, 10, 32, kGrey, 40), none);
        ASSERT_TRUE(out);
        EXPECT_EQ(FreeImage_GetBPP(out.get()), 24u);
        EXPECT_EQ(PixelAt(out.get(), 5, 5), kGrey);
    }
}

TEST(ApplyFrame, OversizedAndNegativeWidthsGiveACleanFrame) {
    // Left 80 + right 40 on 100 pixels: they share the width 2:1 and meet.
    Bitmap wide = Framed(Frame(80, 40, 0, 0), 100, 40);
    // 80 + 40 = 120 exceeds 100, so both shrink by 100 / 120 to about 66.7 and 33.3: x 65 is red,
    // x 67 green, and no pixel on the row stays grey.
    EXPECT_EQ(PixelAt(wide.get(), 65, 20), kRed);
    EXPECT_EQ(PixelAt(wide.get(), 67, 20), kGreen);
    for (int x = 0; x < 100; ++x) EXPECT_NE(PixelAt(wide.get(), x, 20), kGrey) << x;

    // A side wider than the image on its own covers it.
    Bitmap tall = Framed(Frame(0, 0, 500, 0), 30, 20);
    // Top 500 on a height of 20 covers every row.
    for (int y = 0; y < 20; ++y) EXPECT_EQ(PixelAt(tall.get(), 15, y), kBlue) << y;

    // Negative widths draw nothing.
    Bitmap negative = Framed(Frame(-10, -10, -10, -10), 30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(PixelAt(negative.get(), x, y), kGrey);
}

// Our resampler against FreeImage_Rescale, whose results it must give: every
// filter, every depth it takes, shrinking and enlarging, and the edge cases
// of the weights (one-pixel sides, extreme ratios, odd widths).

#include "engine/steps/Resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "formats/Bitmap.h"

namespace tolvane {
namespace {

// Each kind of picture the resampler is compared on; the palette kinds differ from Grey8 only in
// their palette and transparency table.
enum class Depth { Grey8, Palette8, TransparentPalette8, Rgb24, Rgba32, Grey16, Rgb48, Rgba64 };

const char* NameOf(Depth depth) {
    switch (depth) {
    case Depth::Grey8: return "grey8";
    case Depth::Palette8: return "palette8";
    case Depth::TransparentPalette8: return "palette8+alpha";
    case Depth::Rgb24: return "rgb24";
    case Depth::Rgba32: return "rgba32";
    case Depth::Grey16: return "grey16";
    case Depth::Rgb48: return "rgb48";
    case Depth::Rgba64: return "rgba64";
    }
    return "?";
}

// A picture with what makes resampling hard: smooth ramps, noise, and hard
// edges between black and white whose overshoots must be clamped.
Bitmap MakePicture(Depth depth, int width, int height, unsigned seed = 7) {
    std::mt19937 random(seed);
    // Cells three pixels wide and two high cycle, shifted per channel, through black, full scale
    // and two noisy ramp cells: x 0 to 2, y 0 to 1, channel 0 is black. The ramp plus noise of up
    // to 20 either way is clamped to 0..top.
    const auto sample = [&](int x, int y, int c, int top) {
        const int cell = ((x / 3) + (y / 2) + c) % 4;
        if (cell == 0) return 0;
        if (cell == 1) return top;
        const int ramp = (x * 37 + y * 11 + c * 50) % (top + 1);
        return std::clamp(ramp + static_cast<int>(random() % 41) - 20, 0, top);
    };
    FREE_IMAGE_TYPE type = FIT_BITMAP;
    // 8-bit kinds stay FIT_BITMAP at 8 bits; the wider ones use FreeImage's types with 16 bits per
    // sample.
    int bpp = 8;
    switch (depth) {
    case Depth::Grey8: case Depth::Palette8: case Depth::TransparentPalette8: break;
    case Depth::Rgb24: bpp = 24; break;
    case Depth::Rgba32: bpp = 32; break;
    case Depth::Grey16: type = FIT_UINT16; bpp = 16; break;
    case Depth::Rgb48: type = FIT_RGB16; bpp = 48; break;
    case Depth::Rgba64: type = FIT_RGBA16; bpp = 64; break;
    }
    Bitmap bitmap(FreeImage_AllocateT(type, width, height, bpp));
    if (!bitmap) return bitmap;
    // Bytes per pixel from the padded scanline length, rounded down: rgb24 at width 97 has a
    // 292-byte line, and 292 / 97 gives 3.
    const unsigned bytes = FreeImage_GetLine(bitmap.get()) / static_cast<unsigned>(width);
    const bool words = type != FIT_BITMAP;
    // Samples per pixel: rgb48 has 6 bytes and so 3 channels of 16 bits.
    const int channels = static_cast<int>(words ? bytes / 2 : bytes);
    for (int y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap.get(), y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                if (words)
                    reinterpret_cast<uint16_t*>(line)[x * channels + c] = static_cast<uint16_t>(sample(x, y, c, 65535));
                else
                    line[x * channels + c] = static_cast<BYTE>(sample(x, y, c, 255));
            }
    }
    if (depth == Depth::Palette8 || depth == Depth::TransparentPalette8) {
        RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
        // Red rises, blue falls and green steps by 7, wrapping at index 37, so each index maps to
        // a colour that differs in every channel.
        for (unsigned i = 0; i < 256; ++i) {
            palette[i].rgbRed = static_cast<BYTE>(i);
            palette[i].rgbGreen = static_cast<BYTE>((i * 7) & 0xFF);
            palette[i].rgbBlue = static_cast<BYTE>(255 - i);
        }
    }
    if (depth == Depth::TransparentPalette8) {
        std::vector<BYTE> alpha(200);
        // The table covers indices 0 to 199 only: every third index is fully transparent, and the
        // rest fall from 255 downwards.
        for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<BYTE>(i % 3 == 0 ? 0 : 255 - i);
        FreeImage_SetTransparencyTable(bitmap.get(), alpha.data(), static_cast<int>(alpha.size()));
    }
    return bitmap;
}

// The largest difference of any sample of two pictures of one type, size
// and depth; -1 when they are not alike.
long LargestDifference(FIBITMAP* expected, FIBITMAP* actual) {
    // -1 also answers a null bitmap, so a failed rescale can never pass for a difference of 0.
    if (!expected || !actual || FreeImage_GetImageType(expected) != FreeImage_GetImageType(actual) ||
        FreeImage_GetBPP(expected) != FreeImage_GetBPP(actual) ||
        FreeImage_GetWidth(expected) != FreeImage_GetWidth(actual) ||
        FreeImage_GetHeight(expected) != FreeImage_GetHeight(actual))
        return -1;
    const bool words = FreeImage_GetImageType(expected) != FIT_BITMAP;
    // Whole scanlines are compared, padding bytes included; 16-bit types are read as line / 2
    // words.
    const unsigned line = FreeImage_GetLine(expected);
    long largest = 0;
    for (unsigned y = 0; y < FreeImage_GetHeight(expected); ++y) {
        const BYTE* a = FreeImage_GetScanLine(expected, static_cast<int>(y));
        const BYTE* b = FreeImage_GetScanLine(actual, static_cast<int>(y));
        if (words) {
            for (unsigned i = 0; i < line / 2; ++i)
                largest = std::max(largest, std::labs(long(reinterpret_cast<const uint16_t*>(a)[i]) -
                                                      long(reinterpret_cast<const uint16_t*>(b)[i])));
        } else {
            for (unsigned i = 0; i < line; ++i) largest = std::max(largest, std::labs(long(a[i]) - long(b[i])));
        }
    }
    return largest;
}

// AVX2 is compared only where the machine reports it; SSE2 is compared on every machine.
std::vector<SimdLevel> Levels() {
    if (BestSimdLevel() == SimdLevel::Avx2) return {SimdLevel::Sse2, SimdLevel::Avx2};
    return {SimdLevel::Sse2};
}

struct Size {
    int width;
    int height;
};

struct Case {
    const char* what;
    Size from;
    Size to;
};

const FREE_IMAGE_FILTER kFilters[] = {FILTER_BOX, FILTER_BILINEAR, FILTER_BSPLINE,
                                      FILTER_BICUBIC, FILTER_CATMULLROM, FILTER_LANCZOS3};
const Depth kDepths[] = {Depth::Grey8, Depth::Palette8, Depth::TransparentPalette8, Depth::Rgb24,
                         Depth::Rgba32, Depth::Grey16, Depth::Rgb48, Depth::Rgba64};

// Compares every filter, depth and SIMD level for each case; our sums are
// taken in FreeImage's order, so the results are the same to the bit.
void ExpectSameAsFreeImage(const Case& c, const std::vector<Depth>& depths) {
    for (const Depth depth : depths) {
        const Bitmap source = MakePicture(depth, c.from.width, c.from.height);
        ASSERT_TRUE(source);
        for (const FREE_IMAGE_FILTER filter : kFilters) {
            // FreeImage's result is made once per filter and held against each SIMD level; the
            // difference must be exactly 0, which also rules out -1.
            const Bitmap expected(FreeImage_Rescale(source.get(), c.to.width, c.to.height, filter));
            for (const SimdLevel level : Levels()) {
                const Bitmap actual(Rescale(source.get(), c.to.width, c.to.height, filter, level));
                EXPECT_EQ(LargestDifference(expected.get(), actual.get()), 0)
                    << c.what << ": " << NameOf(depth) << " " << c.from.width << "x" << c.from.height << " to "
                    << c.to.width << "x" << c.to.height << ", filter " << filter << ", level "
                    << (level == SimdLevel::Avx2 ? "avx2" : "sse2");
            }
        }
    }
}

TEST(Resampler, GivesFreeImagesResultsForEveryFilterDepthAndDirection) {
    const std::vector<Depth> depths(std::begin(kDepths), std::end(kDepths));
    // Shrinking, enlarging and one side growing while the other shrinks, then each side changed on
    // its own.
    for (const Case& c : {Case{"shrink", {97, 61}, {40, 23}},
                          Case{"enlarge", {31, 17}, {75, 50}},
                          Case{"narrower and taller", {64, 20}, {21, 47}},
                          Case{"wider and shorter", {20, 64}, {47, 21}},
                          Case{"width alone", {50, 9}, {13, 9}},
                          Case{"height alone", {9, 50}, {9, 77}}})
        ExpectSameAsFreeImage(c, depths);
}

TEST(Resampler, GivesFreeImagesResultsAtTheEdgesOfTheWeights) {
    // Four depths for the edge cases: grey, colour, colour with alpha and 16-bit colour.
    const std::vector<Depth> depths{Depth::Grey8, Depth::Rgb24, Depth::Rgba32, Depth::Rgb48};
    // 3001 pixels to 2 gives each output pixel a window of over a thousand source pixels; 2 to 900
    // spreads two pixels across hundreds.
    for (const Case& c : {Case{"one pixel to many", {1, 1}, {5, 3}},
                          Case{"a column to a row", {1, 40}, {40, 1}},
                          Case{"to one pixel", {33, 7}, {1, 1}},
                          Case{"extreme shrink", {3001, 2}, {2, 1}},
                          Case{"extreme enlarge", {2, 3}, {900, 2}},
                          Case{"odd widths", {33, 9}, {17, 5}},
                          Case{"odd widths up", {7, 5}, {11, 13}}})
        ExpectSameAsFreeImage(c, depths);
}

TEST(Resampler, KeepsTheMetadataAndLeavesOtherPicturesToFreeImage) {
    Bitmap source = MakePicture(Depth::Rgb24, 20, 10);
    FITAG* tag = FreeImage_CreateTag();
    FreeImage_SetTagKey(tag, "Comment");
    FreeImage_SetTagType(tag, FIDT_ASCII);
    // Count and length are 3 for "hi" and its terminating zero.
    FreeImage_SetTagCount(tag, 3);
    FreeImage_SetTagLength(tag, 3);
    FreeImage_SetTagValue(tag, "hi");
    FreeImage_SetMetadata(FIMD_COMMENTS, source.get(), "Comment", tag);
    FreeImage_DeleteTag(tag);
    const Bitmap resized(Rescale(source.get(), 7, 4, FILTER_BICUBIC));
    ASSERT_TRUE(resized);
    // The resized copy must carry the one comment over.
    EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_COMMENTS, resized.get()), 1u);

    // 4-bit and float pictures, and a size that does not change, are FreeImage's.
    const Bitmap nibbles(FreeImage_Allocate(13, 5, 4));
    const Bitmap fromNibbles(Rescale(nibbles.get(), 6, 9, FILTER_LANCZOS3));
    ASSERT_TRUE(fromNibbles);
    // Passed on, the 4-bit picture comes back at 8 bits, and the float picture below stays
    // FIT_FLOAT.
    EXPECT_EQ(FreeImage_GetBPP(fromNibbles.get()), 8u);
    const Bitmap floats(FreeImage_AllocateT(FIT_FLOAT, 8, 8, 32));
    const Bitmap fromFloats(Rescale(floats.get(), 3, 3, FILTER_BOX));
    ASSERT_TRUE(fromFloats);
    EXPECT_EQ(FreeImage_GetImageType(fromFloats.get()), FIT_FLOAT);
    const Bitmap palette = MakePicture(Depth::Palette8, 6, 4);
    const Bitmap same(Rescale(palette.get(), 6, 4, FILTER_BICUBIC));
    // At an unchanged size, the result must match FreeImage's own in every pixel byte; the palette
    // itself is not compared.
    EXPECT_EQ(LargestDifference(Bitmap(FreeImage_Rescale(palette.get(), 6, 4, FILTER_BICUBIC)).get(), same.get()), 0);

    // A zero side or a null source gives null, not a bitmap.
    EXPECT_EQ(Rescale(source.get(), 0, 4, FILTER_BICUBIC), nullptr);
    EXPECT_EQ(Rescale(nullptr, 4, 4, FILTER_BICUBIC), nullptr);
}

}  // namespace
}  // namespace tolvane

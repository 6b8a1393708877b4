/*
 * Runs the tolvane command to convert a 40x20 speckled PNG to BMP with transform options, then
 * checks the BMP it wrote against a picture made by applying the matching FreeImage calls to the
 * same source. Convert writes the source into a temporary folder and loads photo.bmp back from it,
 * while Expected folds a list of oracle steps over a fresh source, each step's result replacing
 * the last. The tests compare sizes and colours, the depth of black-and-white results and the
 * block of lines that --debug prints.
 */
#include <gtest/gtest.h>

#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

#include <functional>
#include <string>
#include <vector>

using namespace tolvane;
using namespace tolvane::test;

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 20;

// Called by both Convert and Expected, so each side builds its own copy from the same call.
Bitmap Source() { return MakeTrueColour(kWidth, kHeight, 24, Speckle); }

// Writes the source picture as photo.png, converts it to bmp with the
// options given and loads the result; empty when nothing was written.
struct Converted {
    RunResult run;
    Bitmap image;
};

// The result is looked for as photo.bmp beside the input; image stays empty when the run wrote
// none, which every caller asserts on.
Converted Convert(const std::vector<std::string>& options) {
    TempDir dir;
    const std::string input = (dir / "photo.png").string();
    Bitmap source = Source();
    EXPECT_TRUE(FreeImage_Save(FIF_PNG, source.get(), input.c_str(), 0));
    std::vector<std::string> args = {"-i", input, "-c", "bmp"};
    args.insert(args.end(), options.begin(), options.end());
    Converted result;
    result.run = RunTolvane(args);
    result.image = Bitmap(FreeImage_Load(FIF_BMP, (dir / "photo.bmp").string().c_str(), 0));
    return result;
}

// The expected picture, made with FreeImage calls on the source directly.
using Oracle = std::function<FIBITMAP*(FIBITMAP*)>;

Bitmap Expected(const std::vector<Oracle>& steps) {
    Bitmap image = Source();
    // Steps run in list order, each taking the bitmap the previous one returned.
    for (const Oracle& step : steps) image = Bitmap(step(image.get()));
    return image;
}

// Adapts calls that change a bitmap in place, such as the flips and colour adjustments, to the
// Oracle shape by working on a clone, so the bitmap passed in is left as it was.
Oracle InPlace(std::function<void(FIBITMAP*)> change) {
    return [change](FIBITMAP* b) {
        FIBITMAP* copy = FreeImage_Clone(b);
        change(copy);
        return copy;
    };
}

// Every word is followed by a space; used only in failure messages.
std::string Joined(const std::vector<std::string>& words) {
    std::string all;
    for (const std::string& w : words) all += w + " ";
    return all;
}

}  // namespace

TEST(TransformOptionsEndToEnd, EachOptionReachesItsStep) {
    const RGBQUAD black{0, 0, 0, 0};
    // RGBQUAD holds blue, green, red in that order, so this is red, matching FF0000 on the command
    // line.
    const RGBQUAD red{0, 0, 255, 0};
    struct Case { std::vector<std::string> options; std::vector<Oracle> steps; };
    // Keeping the ratio, 30x3 expects 30x15 from the source's 2:1 shape; the largeimages case has
    // no steps, so its output must equal the untouched source.
    const Case cases[] = {
        {{}, {}},
        {{"--rotation=90"}, {[&](FIBITMAP* b) { return FreeImage_Rotate(b, 90, &black); }}},
        {{"--rotation=30", "--rotation-back-color=FF0000"},
         {[&](FIBITMAP* b) { return FreeImage_Rotate(b, 30, &red); }}},
        {{"--rotation=45", "--rotation-type=advanced"},
         {[](FIBITMAP* b) { return FreeImage_RotateEx(b, 45, 0, 0, kWidth / 2.0, kHeight / 2.0, FALSE); }}},
        {{"--width=11", "--height=7", "--resize-algorithm=box"},
         {[](FIBITMAP* b) { return FreeImage_Rescale(b, 11, 7, FILTER_BOX); }}},
        {{"--width=30", "--height=3", "--keep-aspect-ratio"},
         {[](FIBITMAP* b) { return FreeImage_Rescale(b, 30, 15, FILTER_BICUBIC); }}},
        {{"--width=80", "--height=60", "--resize-type=largeimages"}, {}},
        {{"--flip-vertical"}, {InPlace([](FIBITMAP* b) { FreeImage_FlipVertical(b); })}},
        {{"--contrast=30", "--gamma=1.5", "--invert"},
         {InPlace([](FIBITMAP* b) { FreeImage_AdjustColors(b, 0, 30, 1.5, TRUE); })}},
        {{"--threshold=100"}, {[](FIBITMAP* b) { return FreeImage_Threshold(b, 100); }}},
        {{"--dither=bayer16"}, {[](FIBITMAP* b) { return FreeImage_Dither(b, FID_BAYER16x16); }}},
    };
    for (const Case& c : cases) {
        const Converted out = Convert(c.options);
        ASSERT_TRUE(out.image) << Joined(c.options) << "\n" << out.run.out;
        const Bitmap expected = Expected(c.steps);
        EXPECT_EQ(WidthOf(out.image), WidthOf(expected)) << Joined(c.options);
        EXPECT_EQ(HeightOf(out.image), HeightOf(expected)) << Joined(c.options);
        // Beyond the size, the pictures must hold the same colours.
        EXPECT_EQ(Colours(out.image.get()), Colours(expected.get())) << Joined(c.options);
    }
}

TEST(TransformOptionsEndToEnd, AllStepsInOrder) {
    const Converted out = Convert({"--rotation=90", "--width=50", "--width-unit=percent", "--height=50",
                                   "--height-unit=percent", "--flip-horizontal", "--brightness=20", "--greyscale"});
    ASSERT_TRUE(out.image) << out.run.out;
    const RGBQUAD black{0, 0, 0, 0};
    // Rotation, resize, flip, brightness and greyscale in this order; the colours compared below
    // depend on it.
    const Bitmap expected = Expected({
        [&](FIBITMAP* b) { return FreeImage_Rotate(b, 90, &black); },
        [](FIBITMAP* b) { return FreeImage_Rescale(b, kHeight / 2, kWidth / 2, FILTER_BICUBIC); },
        InPlace([](FIBITMAP* b) { FreeImage_FlipHorizontal(b); }),
        InPlace([](FIBITMAP* b) { FreeImage_AdjustColors(b, 20, 0, 1.0, FALSE); }),
        FreeImage_ConvertToGreyscale,
    });
    // Rotating 90 degrees makes the picture 20x40, and 50 percent of each side then gives 10x20.
    EXPECT_EQ(WidthOf(out.image), 10);
    EXPECT_EQ(HeightOf(out.image), 20);
    EXPECT_EQ(Colours(out.image.get()), Colours(expected.get()));
}

TEST(TransformOptionsEndToEnd, BlackAndWhiteResultsAreWrittenAtTheOutputDepth) {
    struct Case { std::vector<std::string> options; int bpp; };
    // The source is 24-bit, so without --bmp-bpp the threshold and dither results stay at 24 bits.
    const Case cases[] = {
        {{"--threshold=100"}, 24},  // automatic: the depth of the 24-bit source
        {{"--dither=fs"}, 24},
        {{"--threshold=100", "--bmp-bpp=8"}, 8},
        {{"--dither=cluster6", "--bmp-bpp=1"}, 1},
    };
    for (const Case& c : cases) {
        const Converted out = Convert(c.options);
        ASSERT_TRUE(out.image) << Joined(c.options);
        EXPECT_EQ(BppOf(out.image), c.bpp) << Joined(c.options);
        // Whatever the depth, every colour must be pure black or pure white.
        for (PackedRgb colour : Colours(out.image.get()))
            ASSERT_TRUE(colour == 0 || colour == 0xFFFFFF) << Joined(c.options) << " " << colour;
    }
}

TEST(TransformOptionsEndToEnd, DebugListsTransformAndAdjustmentLines) {
    struct Case { std::vector<std::string> options; std::vector<std::string> lines; };
    const Case cases[] = {
        {{"--rotation=90", "--width=50", "--width-unit=percent", "--height=50", "--height-unit=percent",
          "--flip-horizontal", "--brightness=20", "--greyscale"},
         {"Image Rotation Type: SIMPLE", "Image Rotation: 90", "Image Rotation Back Color: 000000",
          "Width: 50 PERCENT", "Height: 50 PERCENT", "Keep Aspect Ratio: 0", "Image Resize Type: ALLIMAGES",
          "Image Resize Algorithm: BICUBIC", "Flip Horizontal: 1", "Flip Vertical: 0", "Brightness: 20",
          "Contrast: 0", "Gamma: 1.00", "Invert: 0", "Greyscale: 1"}},
        {{"--gamma=0.5", "--threshold=128", "--dither=bayer16", "--flip-vertical"},
         {"Flip Horizontal: 0", "Flip Vertical: 1", "Brightness: 0", "Contrast: 0", "Gamma: 0.50", "Invert: 0",
          "Greyscale: 0", "Image Threshold: 128", "Image Dithering Algorithm: BAYER16"}},
        {{"--gamma=2.345", "--rotation=10", "--rotation-type=advanced"},
         {"Image Rotation Type: ADVANCED", "Image Rotation: 10", "Image Rotation Back Color: 000000",
          "Flip Horizontal: 0", "Flip Vertical: 0", "Brightness: 0", "Contrast: 0", "Gamma: 2.35", "Invert: 0",
          "Greyscale: 0"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options = c.options;
        options.push_back("--debug");
        const Converted out = Convert(options);
        // The lines follow one another, between the format lines and the frame line.
        const std::string block = Lines(c.lines);
        // Finds the first expected line, then needs the whole block to follow from there and the
        // text right after it to begin with "Frame: ".
        const size_t at = out.run.out.find(Lines({c.lines.front()}));
        ASSERT_NE(at, std::string::npos) << out.run.out;
        EXPECT_EQ(out.run.out.substr(at, block.size()), block) << out.run.out;
        EXPECT_EQ(out.run.out.compare(at + block.size(), 7, "Frame: "), 0) << out.run.out;
        EXPECT_TRUE(out.image) << out.run.out;
    }
}

/*
 * Tests for stamping a text or picture watermark onto a bitmap, judged only by the pixels of the
 * result. The input is a plain black image, and the fixture uses white text on an opaque red
 * block, so every pixel that changed belongs to the stamp. Changed() finds the smallest box around
 * those pixels, and the tests compare its edges and colours with the expected position, size, cut
 * and blending. LoadWatermarkResources() must run before ApplyWatermark() whenever the font or
 * picture settings change, because ApplyWatermark() draws with the font and decoded picture held
 * in WatermarkResources.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <set>

#include "engine/Watermark.h"
#include "overlays/Drawing.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

using namespace tolvane;
using test::PixelAt;
using test::Rgb;

namespace {

// Black is the untouched image, red the fixture's text block background, and white its glyphs.
const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kWhite{255, 255, 255};

// Edges are pixel coordinates of a rectangle, with y counting from the top row.
struct Box {
    int left = -1, top = -1, right = -1, bottom = -1;  // inclusive
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    // A default box is empty, yet width() and height() still return 1, so callers check empty()
    // first.
    bool empty() const { return left < 0; }
};

// The smallest box holding every pixel that is not `background`.
Box Changed(FIBITMAP* bitmap, Rgb background = kBlack) {
    Box box;
    const int w = static_cast<int>(FreeImage_GetWidth(bitmap)), h = static_cast<int>(FreeImage_GetHeight(bitmap));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (PixelAt(bitmap, x, y) == background) continue;
            // The first changed pixel seeds every edge, so the min and max below start from a real
            // pixel instead of from -1.
            if (box.empty()) box = {x, y, x, y};
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

// Rows of `box` holding at least one pixel of `colour`.
std::vector<int> RowsWith(FIBITMAP* bitmap, const Box& box, Rgb colour) {
    // The break adds each row at most once, and rows come out in ascending order.
    std::vector<int> rows;
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x)
            if (PixelAt(bitmap, x, y) == colour) {
                rows.push_back(y);
                break;
            }
    return rows;
}

// Stamps white text on a fully opaque red block, so the whole block, padding included, differs
// from the black image.
class TextWatermark : public ::testing::Test {
protected:
    // Resources are loaded once here, and tests that change the font size load them again before
    // stamping.
    void SetUp() override {
        settings.watermark.doWatermark = 1;
        settings.watermark.text = "Tolvane";
        settings.watermark.fontColor = "FFFFFF";
        settings.watermark.backColor = "FF0000";
        settings.watermark.backOpacity = 255;
        ASSERT_TRUE(LoadWatermarkResources(settings, resources));
    }

    // The output is expected to be 24 bits whatever the input depth, and to be a real bitmap.
    Bitmap Stamp(int width = 640, int height = 480, int bpp = 24) {
        Bitmap out = ApplyWatermark(test::SolidBitmap(width, height, bpp, kBlack), settings, &resources, expand);
        EXPECT_TRUE(out);
        EXPECT_EQ(FreeImage_GetBPP(out.get()), 24u);
        return out;
    }

    ConversionSettings settings;
    WatermarkResources resources;
    // Returns the text unchanged, so the stamp shows exactly what was written.
    TokenExpander expand = [](const std::string& text) { return text; };
};

}  // namespace

TEST(LoadWatermarkResources, FamilyResolvesToItselfAMetricAliasOrTheBestMatch) {
    // fontconfig's best match for a family that is not installed on the
    // test machine (with the DejaVu and Liberation fonts).
    const std::string best = drawing::ResolveFontFamily("sans-serif").family;
    ASSERT_FALSE(best.empty());
    struct Case { const char* family; int size; bool loads; std::string resolved; bool standIn; };
    const Case cases[] = {
        {"Arial", 14, true, "Liberation Sans", false},  {"arial", 14, true, "Liberation Sans", false},
        {"DejaVu Sans", 9, true, "DejaVu Sans", false}, {"Times New Roman", 12, true, "Liberation Serif", false},
        {"No Such Family", 14, true, best, true},       {"", 14, true, best, true},
        {"Arial", 0, false, "", false},
    };
    for (const Case& c : cases) {
        // Fresh settings and resources for each case keep one row's font from leaking into the
        // next.
        ConversionSettings settings;
        settings.watermark.doWatermark = 1;
        settings.watermark.font = c.family;
        settings.watermark.fontSize = c.size;
        WatermarkResources resources;
        EXPECT_EQ(LoadWatermarkResources(settings, resources), c.loads) << c.family;
        EXPECT_EQ(resources.fontLoaded, c.loads) << c.family;
        EXPECT_EQ(resources.font.family, c.resolved) << c.family;
        EXPECT_EQ(resources.fontStandIn, c.standIn) << c.family;
    }
}

TEST(LoadWatermarkResources, StyleEffectAndKinds) {
    ConversionSettings settings;
    settings.watermark.doWatermark = 1;
    // Style 3 is expected to set both bold and italic, and effect 2 to set strike-out but not
    // underline.
    settings.watermark.fontStyle = 3;
    settings.watermark.fontEffect = 2;
    WatermarkResources resources;
    ASSERT_TRUE(LoadWatermarkResources(settings, resources));
    EXPECT_TRUE(resources.font.bold && resources.font.italic && resources.font.strikeOut);
    EXPECT_FALSE(resources.font.underline);
    // With no size set, the font is expected to load at 14 points.
    EXPECT_EQ(resources.font.points, 14);

    // A picture watermark needs no font, whatever the font setting says.
    settings.watermark.doWatermark = 2;
    settings.watermark.font = "No Such Family";
    EXPECT_TRUE(LoadWatermarkResources(settings, resources));
    EXPECT_FALSE(resources.fontLoaded);
}

// With default settings, the block sits bottom-right, 10 pixels from both edges.
TEST_F(TextWatermark, BottomRightKeepsItsOffsetsFromTheEdges) {
    Bitmap out = Stamp();
    const Box box = Changed(out.get());
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(box.right, 640 - 10 - 1);
    EXPECT_EQ(box.bottom, 480 - 10 - 1);
    // The block's corners are background, so they are red and not glyph white.
    EXPECT_EQ(PixelAt(out.get(), box.right, box.bottom), kRed);
    EXPECT_EQ(PixelAt(out.get(), box.left, box.top), kRed);
}

TEST_F(TextWatermark, PositionsOffsetsAndCentring) {
    settings.watermark.textXOffset = 50;
    settings.watermark.textYOffset = 70;
    settings.watermark.textPosition = 8;
    // Position 8 measures the block once, and its width w and height h give the expected corner of
    // every other position.
    const Box reference = Changed(Stamp().get());
    const int w = reference.width(), h = reference.height();
    struct Case { int position; int left, top; };
    // Positions 0 to 8 walk a three-by-three grid row by row. Offsets apply from the near edges,
    // and the centred axes ignore them: with w = 100, position 4 puts the left edge at (640 - 100)
    // / 2 = 270. Position 9 is expected at 0,0 with no offsets.
    const Case cases[] = {
        {0, 50, 70},           {1, (640 - w) / 2, 70},           {2, 640 - w - 50, 70},
        {3, 50, (480 - h) / 2}, {4, (640 - w) / 2, (480 - h) / 2}, {5, 640 - w - 50, (480 - h) / 2},
        {6, 50, 480 - h - 70}, {7, (640 - w) / 2, 480 - h - 70},  {8, 640 - w - 50, 480 - h - 70},
        {9, 0, 0},
    };
    for (const Case& c : cases) {
        settings.watermark.textPosition = static_cast<int8_t>(c.position);
        const Box box = Changed(Stamp().get());
        EXPECT_EQ(box.left, c.left) << c.position;
        EXPECT_EQ(box.top, c.top) << c.position;
        // Only the place changes with the position, never the size.
        EXPECT_EQ(box.width(), w) << c.position;
    }
}

TEST_F(TextWatermark, LineBreaksInAnyCaseWithLeading) {
    settings.watermark.fontLeading = 5;
    settings.watermark.textPosition = 0;
    // A line is at least 10 pixels high, so the expected height uses the same floor as the
    // drawing.
    const int lineHeight =
        std::max(10, static_cast<int>(drawing::MeasureText(resources.font, drawing::TextRendering::Plain, "Line one").height));

    // %EOL% starts a new line, and the next test uses %eol%, so the case does not matter.
    settings.watermark.text = "Line one%EOL%Line two";
    Bitmap two = Stamp();
    const Box box = Changed(two.get());
    // Leading adds only to lines after the first: a measured line height of 17 gives 17 + (17 + 5)
    // = 39.
    EXPECT_EQ(box.height(), lineHeight + (lineHeight + 5));
    // Both lines begin with "Line": their first glyph rows are one line step apart.
    const std::vector<int> rows = RowsWith(two.get(), box, kWhite);
    ASSERT_FALSE(rows.empty());
    // The first break in the run of white rows marks the last row of the first line, so gap + 1 is
    // the first glyph row of the second line.
    auto gap = std::adjacent_find(rows.begin(), rows.end(), [](int a, int b) { return b != a + 1; });
    ASSERT_NE(gap, rows.end()) << "expected two separate lines of glyphs";
    EXPECT_EQ(*(gap + 1) - rows.front(), lineHeight + 5);

    // The same words on one line give one line's height and a wider block.
    settings.watermark.text = "Line one Line two";
    const Box one = Changed(Stamp().get());
    EXPECT_EQ(one.height(), lineHeight);
    EXPECT_GT(one.width(), box.width());
}

TEST_F(TextWatermark, ShortLinesHaveAMinimumOnlyInMultiLineBlocks) {
    settings.watermark.textPadding = 3;
    settings.watermark.text = "i%eol%l";
    // Padding 3 on each side of a 10-pixel minimum line gives at least 16 pixels, even for the
    // narrow letters.
    EXPECT_GE(Changed(Stamp().get()).width(), 10 + 2 * 3);
    settings.watermark.text = "i";
    // A single-line block is not widened to that minimum.
    EXPECT_LT(Changed(Stamp().get()).width(), 10 + 2 * 3);
}

TEST_F(TextWatermark, PlainTextWritesExactOpacitiesWithoutAntialiasing) {
    settings.watermark.fontSize = 28;
    // The font size lives in the resources, so they are loaded again before stamping.
    ASSERT_TRUE(LoadWatermarkResources(settings, resources));
    settings.watermark.textOpacity = 128;
    Bitmap out = Stamp();
    const Box box = Changed(out.get());
    std::set<std::tuple<int, int, int>> colours;
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x) {
            const Rgb c = PixelAt(out.get(), x, y);
            colours.insert({c.r, c.g, c.b});
        }
    // Red background at 255 and white glyphs at 128 over black: nothing else.
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_TRUE(colours.count({255, 0, 0}));
    // The set holds exactly two colours, so whichever one is not red is the glyph colour.
    const auto glyph = *colours.begin() == std::tuple{255, 0, 0} ? *colours.rbegin() : *colours.begin();
    // White at opacity 128 over black lands at about 128, and the tolerance of 1 allows for
    // rounding.
    EXPECT_NEAR(std::get<0>(glyph), 128, 1);

    // The anti-aliased text blends its edges.
    settings.watermark.textAntialiasing = 1;
    settings.watermark.textOpacity = 255;
    Bitmap smooth = Stamp();
    const Box smoothBox = Changed(smooth.get());
    int edges = 0;
    for (int y = smoothBox.top; y <= smoothBox.bottom; ++y)
        for (int x = smoothBox.left; x <= smoothBox.right; ++x) {
            const Rgb c = PixelAt(smooth.get(), x, y);
            // Red background has green 0 and white glyphs have green 255, so any green in between
            // is a blended edge.
            edges += c.g > 0 && c.g < 255;
        }
    EXPECT_GT(edges, 10);
    // Anti-aliasing must not touch the padding, so the block's corner stays pure red.
    EXPECT_EQ(PixelAt(smooth.get(), smoothBox.left, smoothBox.top), kRed);
}

TEST_F(TextWatermark, FrameBoundaryMovesTheAreaInside) {
    settings.watermark.textPosition = 0;
    settings.watermark.textBoundary = 1;
    // Each frame side is 20 pixels, but these sizes count only once doFrame is set.
    settings.frame.solidLeft = settings.frame.solidRight = settings.frame.solidTop = settings.frame.solidBottom = 20;
    Box box = Changed(Stamp().get());
    // The frame is off, so the offset of 10 is measured from the image edge.
    EXPECT_EQ(box.left, 10) << "no frame: the whole image is the area";
    EXPECT_EQ(box.top, 10);
    settings.frame.doFrame = 1;
    box = Changed(Stamp().get());
    // Inside a 20-pixel frame, the offset of 10 puts the block at 20 + 10 = 30.
    EXPECT_EQ(box.left, 30);
    EXPECT_EQ(box.top, 30);
    settings.watermark.textPosition = 8;
    box = Changed(Stamp().get());
    // From the bottom-right: 640 - 20 - 10 - 1 = 609.
    EXPECT_EQ(box.right, 640 - 20 - 10 - 1);
    EXPECT_EQ(box.bottom, 480 - 20 - 10 - 1);
}

TEST_F(TextWatermark, OversizedBlockIsCutToTheArea) {
    settings.watermark.fontSize = 72;
    ASSERT_TRUE(LoadWatermarkResources(settings, resources));
    settings.watermark.text = "A watermark far wider than the image";
    for (int position : {0, 8}) {
        settings.watermark.textPosition = static_cast<int8_t>(position);
        const Box box = Changed(Stamp(200, 100).get());
        // Both positions keep 190 of 200 pixels. Position 0 starts after the 10-pixel offset, and
        // position 8 ends 10 pixels before the far edge, so its block is cut at 0.
        EXPECT_EQ(box.width(), 200 - 10) << position;
        EXPECT_EQ(box.height(), 100 - 10) << position;
        EXPECT_EQ(box.left, position == 0 ? 10 : 0);
        EXPECT_EQ(box.top, position == 0 ? 10 : 0);
    }
}

TEST_F(TextWatermark, NothingStampedButStill24Bits) {
    struct Case { const char* what; int xOffset; int fontSize; bool withResources; };
    const Case cases[] = {
        {"negative offset: paste refused", -5, 14, true},
        {"offset beyond the area", 700, 14, true},
        {"no font loaded", 10, 14, false},
    };
    for (const Case& c : cases) {
        settings.watermark.textPosition = 0;
        settings.watermark.textXOffset = c.xOffset;
        // A 32-bit input shows that the conversion to 24 bits happens even when nothing is
        // stamped.
        Bitmap out = ApplyWatermark(test::SolidBitmap(640, 480, 32, kBlack), settings,
                                    c.withResources ? &resources : nullptr, expand);
        ASSERT_TRUE(out) << c.what;
        EXPECT_EQ(FreeImage_GetBPP(out.get()), 24u) << c.what;
        EXPECT_TRUE(Changed(out.get()).empty()) << c.what;
    }

    // With watermarking off, the bitmap passes straight through, neither converted nor replaced.
    settings.watermark.doWatermark = 0;
    Bitmap in = test::SolidBitmap(8, 8, 32, kBlack, 10);
    FIBITMAP* raw = in.get();
    Bitmap out = ApplyWatermark(std::move(in), settings, &resources, expand);
    // The same FIBITMAP pointer comes back, so the input was not copied.
    EXPECT_EQ(out.get(), raw);
    EXPECT_EQ(FreeImage_GetBPP(out.get()), 32u);
}

TEST_F(TextWatermark, TokensExpandOnlyWithTwoPercentSigns) {
    int calls = 0;
    expand = [&calls](const std::string& text) {
        ++calls;
        std::string out = text;
        const size_t at = out.find("%FileName%");
        // 10 is the length of "%FileName%", so only the token is replaced.
        if (at != std::string::npos) out.replace(at, 10, "WWWWWWWW");
        return out;
    };
    settings.watermark.textPosition = 0;
    settings.watermark.text = "%FileName%";
    const int expanded = Changed(Stamp().get()).width();
    EXPECT_EQ(calls, 1);
    // With default padding, the block is exactly as wide as the measured expanded text.
    EXPECT_EQ(expanded, static_cast<int>(drawing::MeasureText(resources.font, drawing::TextRendering::Plain, "WWWWWWWW").width));
    // A text with a single percent sign is drawn without calling the expander, so the call count
    // stays at 1.
    settings.watermark.text = "50% off";
    Stamp();
    EXPECT_EQ(calls, 1);
}

namespace {

// Writes a picture of `width` x `height` pixels in one colour with FreeImage.
std::string WritePicture(const test::TempDir& dir, const std::string& name, FREE_IMAGE_FORMAT format, int bpp,
                         Rgb colour, int alpha, int width = 6, int height = 4) {
    // The picture is a solid colour, so any pixel of the stamp can be checked against one expected
    // value.
    Bitmap picture = test::SolidBitmap(width, height, bpp, colour, alpha);
    const std::string path = (dir / name).string();
    // JPEG is saved at its best quality to keep the error small; other formats get flag 0.
    EXPECT_TRUE(FreeImage_Save(format, picture.get(), path.c_str(), format == FIF_JPEG ? JPEG_QUALITYSUPERB : 0));
    return path;
}

// Null resources make ApplyWatermark read the picture from the settings on this call. The tests
// here do not load resources.
Bitmap StampPicture(const ConversionSettings& settings) {
    Bitmap out =
        ApplyWatermark(test::SolidBitmap(40, 30, 24, kBlack), settings, nullptr, TokenExpander{});
    EXPECT_EQ(FreeImage_GetBPP(out.get()), 24u);
    return out;
}

}  // namespace

TEST(PictureWatermark, OpacityAndGreyscale) {
    test::TempDir dir;
    struct Case { const char* what; FREE_IMAGE_FORMAT format; const char* name; int bpp; Rgb colour; int alpha;
                  int opacity; bool grey; Rgb expected; int tolerance; };
    // Each row checks the colour blended over black. PNG alpha 200 at opacity 128 gives 200 × 128
    // / 255 ≈ 100, so white lands at 100. JPEG's tolerance allows for its lossy coding. The 32-bit
    // BMP is written with alpha 0 and must still show as opaque.
    const Case cases[] = {
        {"png alpha 200 at 128 lands at alpha 100", FIF_PNG, "a.png", 32, kWhite, 200, 128, false, {100, 100, 100}, 1},
        {"png copied unchanged at 255", FIF_PNG, "b.png", 32, {10, 200, 30}, 255, 255, false, {10, 200, 30}, 0},
        {"greyscale turns red into 76", FIF_PNG, "c.png", 24, kRed, 255, 255, true, {76, 76, 76}, 0},
        {"jpeg at 128 is half see-through", FIF_JPEG, "d.jpg", 24, kWhite, 255, 128, false, {128, 128, 128}, 2},
        {"bmp", FIF_BMP, "e.bmp", 24, {0, 0, 255}, 255, 255, false, {0, 0, 255}, 0},
        {"32-bit bmp without alpha is opaque", FIF_BMP, "f.bmp", 32, {0, 0, 255}, 0, 255, false, {0, 0, 255}, 0},
    };
    for (const Case& c : cases) {
        ConversionSettings settings;
        settings.watermark.doWatermark = 2;
        settings.watermark.image = WritePicture(dir, c.name, c.format, c.bpp, c.colour, c.alpha);
        settings.watermark.imageOpacity = c.opacity;
        settings.watermark.imageGreyscale = c.grey;
        settings.watermark.imagePosition = 0;
        settings.watermark.imageXOffset = 3;
        settings.watermark.imageYOffset = 2;
        Bitmap out = StampPicture(settings);
        const Box box = Changed(out.get());
        EXPECT_EQ(box.left, 3) << c.what;
        EXPECT_EQ(box.top, 2) << c.what;
        EXPECT_EQ(box.width(), 6) << c.what;
        EXPECT_EQ(box.height(), 4) << c.what;
        // The 6 × 4 picture placed at 3,2 covers x 3 to 8 and y 2 to 5, so pixel 5,4 lies inside
        // it.
        EXPECT_TRUE(test::Near(PixelAt(out.get(), 5, 4), c.expected, c.tolerance))
            << c.what << ": " << PixelAt(out.get(), 5, 4);
    }
}

TEST(PictureWatermark, RotationAndUnreadablePictures) {
    test::TempDir dir;
    ConversionSettings settings;
    settings.watermark.doWatermark = 2;
    settings.watermark.image = WritePicture(dir, "bar.png", FIF_PNG, 24, kWhite, 255, 8, 2);
    settings.watermark.imagePosition = 0;
    settings.watermark.imageXOffset = settings.watermark.imageYOffset = 0;
    struct Case { int rotation; int width, height; };
    // An 8 × 2 bar stays 8 × 2 at 0 and 360 and turns to 2 × 8 at 90. At -90 it is expected to
    // stay as it is.
    for (const Case& c : {Case{0, 8, 2}, Case{360, 8, 2}, Case{90, 2, 8}, Case{-90, 8, 2}}) {
        settings.watermark.imageRotation = c.rotation;
        const Box box = Changed(StampPicture(settings).get());
        EXPECT_EQ(box.width(), c.width) << c.rotation;
        EXPECT_EQ(box.height(), c.height) << c.rotation;
    }

    test::WriteFile(dir / "text.png", "not a picture");
    // A missing file, a file that is not a picture and an empty path each leave the image
    // untouched without failing it.
    for (const std::string& path : {(dir / "missing.png").string(), (dir / "text.png").string(), std::string()}) {
        settings.watermark.image = path;
        EXPECT_TRUE(Changed(StampPicture(settings).get()).empty()) << path;
    }
}

TEST(PictureWatermark, DecodedOnceForTheRun) {
    test::TempDir dir;
    ConversionSettings settings;
    settings.watermark.doWatermark = 2;
    settings.watermark.image = WritePicture(dir, "mark.png", FIF_PNG, 24, kRed, 255);
    settings.watermark.imagePosition = 0;
    // The 6 × 4 red picture turned by 90 degrees is expected as a 4 × 6 block.
    settings.watermark.imageRotation = 90;
    WatermarkResources resources;
    ASSERT_TRUE(LoadWatermarkResources(settings, resources));
    // What the run loaded is what every file gets, whatever the file holds now.
    WritePicture(dir, "mark.png", FIF_PNG, 24, kWhite, 255, 3, 3);
    std::vector<std::thread> workers;
    std::atomic<int> stamped{0};
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            Bitmap out =
                ApplyWatermark(test::SolidBitmap(40, 30, 24, kBlack), settings, &resources, TokenExpander{});
            const Box box = Changed(out.get());
            // A stamp counts only if it has the loaded size and colour, so 4 means every thread
            // used the decoded copy.
            stamped += box.width() == 4 && box.height() == 6 && PixelAt(out.get(), box.left, box.top) == kRed;
        });
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(stamped.load(), 4);

    // A picture the guard refuses stops the run before any file, with the reason.
    test::WriteFile(dir / "bomb.bmp", test::BmpBytes(16384, 16384));
    settings.watermark.image = (dir / "bomb.bmp").string();
    EXPECT_FALSE(LoadWatermarkResources(settings, resources));
    // The header claims far more pixels than the file's bytes hold, so the load fails and gives
    // this reason.
    EXPECT_EQ(resources.pictureRefusal, "declares 16384 x 16384 pixels, more than its bytes can hold");
    // A refused load also clears the picture kept from the earlier load.
    EXPECT_FALSE(resources.picture);
}

TEST_F(TextWatermark, ATextTooLongOnceExpandedFailsTheFile) {
    // 300 tokens of a long file name: short as written, 90 KB expanded.
    settings.watermark.text.clear();
    // As written, the text is 300 × 10 = 3000 characters.
    for (int i = 0; i < 300; ++i) settings.watermark.text += "%filename%";
    const TokenExpander longNames = [](const std::string& text) {
        std::string out;
        // The expander returns 300 characters per token, 300 × 300 = 90,000 in all.
        for (size_t at = 0; (at = text.find("%filename%", at)) != std::string::npos; at += 10) out += std::string(300, 'n');
        return out;
    };
    // An empty result fails the file. The identity expander's 3000 characters still stamp.
    EXPECT_FALSE(ApplyWatermark(test::SolidBitmap(64, 48, 24, kBlack), settings, &resources, longNames));
    EXPECT_TRUE(ApplyWatermark(test::SolidBitmap(64, 48, 24, kBlack), settings, &resources, expand));
}

TEST_F(TextWatermark, FilesStampedAtOnceShareTheFont) {
    settings.watermark.textAntialiasing = 1;
    const Bitmap reference = Stamp(160, 60);
    // Pitch times the 60 rows covers every byte of the pixel data, row padding included.
    const unsigned bytes = FreeImage_GetPitch(reference.get()) * 60;
    std::vector<std::thread> workers;
    std::atomic<int> same{0};
    for (int i = 0; i < 6; ++i)
        workers.emplace_back([&] {
            for (int round = 0; round < 5; ++round) {
                Bitmap out = ApplyWatermark(test::SolidBitmap(160, 60, 24, kBlack), settings, &resources, expand);
                same += memcmp(FreeImage_GetBits(out.get()), FreeImage_GetBits(reference.get()), bytes) == 0;
            }
        });
    for (std::thread& worker : workers) worker.join();
    // 6 threads × 5 rounds = 30 stamps, each byte-identical to the one-thread reference.
    EXPECT_EQ(same.load(), 30);
}

TEST_F(TextWatermark, TurnedTextHasNoDarkSeams) {
    // White anti-aliased text on a clear block over a white image: turning it
    // must not bring the colour of the clear pixels into the glyph edges.
    settings.watermark.textAntialiasing = 1;
    // With the block fully clear, only the glyphs should change the white image.
    settings.watermark.backOpacity = 0;
    settings.watermark.fontSize = 24;
    ASSERT_TRUE(LoadWatermarkResources(settings, resources));
    for (int rotation : {15, 90, 200}) {
        settings.watermark.textRotation = rotation;
        Bitmap out = ApplyWatermark(test::SolidBitmap(300, 200, 24, kWhite), settings, &resources, expand);
        int darkest = 255;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) darkest = std::min(darkest, PixelAt(out.get(), x, y).r);
        EXPECT_GE(darkest, 250) << rotation;
    }
}

TEST(PictureWatermark, CutKeepsTheTopLeftPartAndHugeOffsetsAreRefused) {
    test::TempDir dir;
    // 20 x 20: red top-left quarter, blue elsewhere.
    Bitmap picture = test::SolidBitmap(20, 20, 24, {0, 0, 255});
    for (int y = 10; y < 20; ++y)  // FreeImage rows run bottom-up
        for (int x = 0; x < 10; ++x) {
            // FreeImage's y 10 to 19 are the top rows, so this fills the picture's top-left
            // quarter.
            RGBQUAD red{0, 0, 255, 0};
            FreeImage_SetPixelColor(picture.get(), x, y, &red);
        }
    const std::string path = (dir / "quarters.png").string();
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, picture.get(), path.c_str(), 0));

    ConversionSettings settings;
    settings.watermark.doWatermark = 2;
    settings.watermark.image = path;
    settings.watermark.imagePosition = 8;
    // Placed bottom-right 12 pixels from the edges of a 24 × 24 image, the 20 × 20 picture would
    // span x and y from -8 to 11. Only the 12 × 12 part on the image is kept, and it must be the
    // picture's top-left corner, red through 9 and blue at 11.
    settings.watermark.imageXOffset = settings.watermark.imageYOffset = 12;
    Bitmap out = ApplyWatermark(test::SolidBitmap(24, 24, 24, kBlack), settings, nullptr, TokenExpander{});
    const Box box = Changed(out.get());
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.width(), 12);
    EXPECT_EQ(box.height(), 12);
    EXPECT_EQ(PixelAt(out.get(), 0, 0), kRed);
    // Had the bottom-right 12 × 12 part been kept, red would reach only 0 and 1 here.
    EXPECT_EQ(PixelAt(out.get(), 0, 9), kRed) << "bottom rows kept instead";
    EXPECT_EQ(PixelAt(out.get(), 9, 0), kRed) << "right columns kept instead";
    EXPECT_EQ(PixelAt(out.get(), 11, 11), (Rgb{0, 0, 255}));

    // For each position, an x offset at either end of the int range must leave the image
    // untouched, with no wraparound into view.
    for (int offset : {INT32_MAX, INT32_MIN}) {
        settings.watermark.imageXOffset = offset;
        for (int8_t position : {0, 2, 8}) {
            settings.watermark.imagePosition = position;
            Bitmap untouched =
                ApplyWatermark(test::SolidBitmap(24, 24, 24, kBlack), settings, nullptr, TokenExpander{});
            EXPECT_TRUE(Changed(untouched.get()).empty()) << offset << " " << int{position};
        }
    }
}

// Each row pushes one setting to an extreme, for both rendering modes, and still expects an image
// of the input's size.
TEST_F(TextWatermark, ExtremeSettingsGiveAnImage) {
    struct Case { int padding, leading, size, rotation, xOffset; };
    const Case cases[] = {
        {INT32_MAX, 0, 14, 0, 10},   {0, INT32_MIN, 14, 0, 10}, {0, INT32_MAX, 14, 45, 10},
        {-50, 0, 14, 0, INT32_MIN},  {0, 0, 3000, 0, 10},       {0, 0, 1, 359, INT32_MAX},
    };
    settings.watermark.text = "one%eol%two%eol%three";
    for (const Case& c : cases) {
        settings.watermark.textPadding = c.padding;
        settings.watermark.fontLeading = c.leading;
        settings.watermark.fontSize = c.size;
        settings.watermark.textRotation = c.rotation;
        settings.watermark.textXOffset = c.xOffset;
        // Sizes of 3000 and 1 must still load, since the font size is part of the resources.
        ASSERT_TRUE(LoadWatermarkResources(settings, resources));
        for (int8_t aa : {0, 1}) {
            settings.watermark.textAntialiasing = aa;
            Bitmap out = Stamp(64, 48);
            EXPECT_EQ(FreeImage_GetWidth(out.get()), 64u);
        }
    }
}

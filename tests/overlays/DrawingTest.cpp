/*
 * Exercises the drawing layer: Image holds straight-alpha RGBA pixels and encodes PNG, Canvas
 * draws paths, rectangles and images onto an Image with colours, layers and blend modes,
 * WritePixels copies one image onto another, DecodePicture reads pictures by their content, and
 * the font functions resolve families and measure text. FreeImage decodes and encodes
 * independently, so results are not checked only against the code under test. Each canvas lives in
 * its own block, and pixels are read only after it has gone.
 */
#include <gtest/gtest.h>

#include <FreeImage.h>

#include "overlays/Drawing.h"
#include "support/TempDir.h"

using namespace tolvane;
using drawing::Canvas;
using drawing::Image;
using drawing::Rgba;

namespace {

// Compares each channel within the tolerance and reports what on any failure.
void ExpectNear(Rgba actual, Rgba expected, int tolerance, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
    EXPECT_NEAR(actual.a, expected.a, tolerance) << what;
}

// Decodes PNG bytes with FreeImage and reads one pixel (top row is y = 0).
Rgba PngPixel(std::vector<uint8_t>& png, int x, int y) {
    // FreeImage_OpenMemory takes a non-const buffer, hence the non-const reference.
    FIMEMORY* stream = FreeImage_OpenMemory(png.data(), static_cast<DWORD>(png.size()));
    FIBITMAP* bitmap = FreeImage_LoadFromMemory(FIF_PNG, stream, 0);
    EXPECT_NE(bitmap, nullptr);
    Rgba c;
    if (bitmap) {
        EXPECT_EQ(FreeImage_GetBPP(bitmap), 32u);
        // FreeImage stores scanlines bottom up, so row y from the top is scanline height - 1 - y;
        // FI_RGBA_* give each channel's byte position on this platform.
        const BYTE* p = FreeImage_GetScanLine(bitmap, FreeImage_GetHeight(bitmap) - 1 - y) + x * 4;
        c = {p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE], p[FI_RGBA_ALPHA]};
        FreeImage_Unload(bitmap);
    }
    FreeImage_CloseMemory(stream);
    // On a decode failure the failure is recorded and a default Rgba returned.
    return c;
}

}  // namespace

TEST(DrawingImage, StraightAlphaInPixelsAndPng) {
    Image image = Image::Create(3, 2);
    ASSERT_TRUE(image.valid());
    // A new image starts as all zeros, transparent black.
    EXPECT_EQ(image.Pixel(0, 0), Rgba{});
    const Rgba half{200, 100, 50, 128}, faint{255, 255, 255, 3};
    image.SetPixel(1, 0, half);
    image.SetPixel(2, 1, faint);
    ExpectNear(image.Pixel(1, 0), half, 1, "read back");
    std::vector<uint8_t> png;
    ASSERT_TRUE(image.EncodePng(png));
    ExpectNear(PngPixel(png, 1, 0), half, 1, "png");
    // A white at alpha 3 must survive PNG encoding exactly, so colour is kept even at very low
    // alpha.
    EXPECT_EQ(PngPixel(png, 2, 1), faint);
    EXPECT_EQ(PngPixel(png, 0, 1), Rgba{});

    // A zero or oversized dimension gives an invalid image.
    EXPECT_FALSE(Image::Create(0, 5).valid());
    EXPECT_FALSE(Image::Create(40000, 5).valid());
    EXPECT_EQ(Image::Filled(2, 2, {1, 2, 3, 255}).Pixel(1, 1), (Rgba{1, 2, 3, 255}));
}

TEST(DrawingCanvas, PathsLayersAndBlending) {
    Image image = Image::Create(20, 20);
    {
        Canvas canvas(image);
        ASSERT_TRUE(canvas.ok());
        // A path with a C command is refused, as is an l command with a single number.
        EXPECT_FALSE(canvas.AddPathData("M 0 0 C 1 2 3 4 5 6"));
        EXPECT_FALSE(canvas.AddPathData("M 0 0 l 5"));
        canvas.SetColour({255, 0, 0, 255});
        // A right triangle above the diagonal from (0, 0) to (10, 10).
        ASSERT_TRUE(canvas.AddPathData("M 0 0 l 10 0 l 0 10 Z"));
        canvas.Fill();
        // The blue rectangle, drawn opaque inside a layer at 128, lands on transparent pixels with
        // alpha 128.
        canvas.PushLayer(128);
        canvas.SetColour({0, 0, 255, 255});
        canvas.AddRectangle(12, 12, 4, 4);
        canvas.Fill();
        canvas.PopLayer();
    }
    EXPECT_EQ(image.Pixel(8, 2), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(image.Pixel(2, 8), Rgba{});
    const Rgba diagonal = image.Pixel(5, 5);
    EXPECT_GT(diagonal.a, 0) << "edges are anti-aliased";
    EXPECT_LT(diagonal.a, 255);
    ExpectNear(image.Pixel(13, 13), {0, 0, 255, 128}, 1, "layer at 128");

    // Drawing at an opacity blends; the replace mode writes alpha as given.
    Image target = Image::Filled(4, 4, {0, 0, 0, 255});
    Image white = Image::Filled(2, 2, {255, 255, 255, 255});
    {
        Canvas canvas(target);
        // White at opacity 64 over opaque black gives grey 64 with alpha 255; pixel (2, 2) lies
        // outside the 2 x 2 image and stays black.
        canvas.DrawImage(white, 0, 0, 64);
        canvas.SetBlend(drawing::Blend::Replace);
        canvas.SetColour({9, 9, 9, 10});
        canvas.AddRectangle(3, 3, 1, 1);
        canvas.Fill();
    }
    ExpectNear(target.Pixel(1, 1), {64, 64, 64, 255}, 1, "drawn at 64");
    EXPECT_EQ(target.Pixel(2, 2), (Rgba{0, 0, 0, 255}));
    // Replace writes without blending, so alpha is exactly 10, while the colour is only checked
    // within 13 at that alpha.
    ExpectNear(target.Pixel(3, 3), {9, 9, 9, 10}, 13, "replaced");
    EXPECT_EQ(target.Pixel(3, 3).a, 10);
}

TEST(DrawingCanvas, WritePixelsScalesAlphaAndFilters) {
    Image source = Image::Create(2, 1);
    source.SetPixel(0, 0, {255, 0, 0, 255});
    source.SetPixel(1, 0, {255, 255, 255, 200});
    Image target = Image::Filled(2, 1, {0, 255, 0, 255});
    // Target pixels are replaced, not blended, and source alpha is scaled by opacity / 255: 255
    // becomes 128, and 200 becomes 200 x 128 / 255 = 100.4, read back as 100.
    drawing::WritePixels(target, source, 128);
    EXPECT_EQ(target.Pixel(0, 0).a, 128);
    EXPECT_EQ(target.Pixel(1, 0).a, 100);
    ExpectNear(target.Pixel(0, 0), {255, 0, 0, 128}, 1, "colour kept");
    // The filter sees each source pixel; copying green into all three channels turns red, whose
    // green is 0, to black, and opacity 255 keeps alpha 255.
    drawing::WritePixels(target, source, 255, [](Rgba p) { return Rgba{p.g, p.g, p.g, p.a}; });
    EXPECT_EQ(target.Pixel(0, 0), (Rgba{0, 0, 0, 255}));
}

static Image Decode(const std::string& bytes) {
    return Image::DecodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(DrawingPicture, LoadsByContent) {
    test::TempDir dir;
    struct Case { const char* name; FREE_IMAGE_FORMAT format; FREE_IMAGE_TYPE type; int bpp; int depth; };
    const Case cases[] = {
        {"rgba.png", FIF_PNG, FIT_BITMAP, 32, 32},  {"rgb.png", FIF_PNG, FIT_BITMAP, 24, 24},
        {"grey.png", FIF_PNG, FIT_BITMAP, 8, 24},   {"deep.png", FIF_PNG, FIT_RGB16, 48, 24},
        {"photo.jpg", FIF_JPEG, FIT_BITMAP, 24, 24}, {"picture.bmp", FIF_BMP, FIT_BITMAP, 24, 24},
        {"named.bmp", FIF_PNG, FIT_BITMAP, 24, 24},  // the content decides, not the name
    };
    for (const Case& c : cases) {
        // Each case saves a 5 x 3 picture in its own format, pixel type and bit count, then
        // decodes the file's bytes.
        FIBITMAP* bitmap = FreeImage_AllocateT(c.type, 5, 3, c.bpp);
        if (c.bpp == 8) {
            RGBQUAD* palette = FreeImage_GetPalette(bitmap);
            // An 8-bit bitmap needs a grey ramp palette so that index 0xC0 is grey 0xC0.
            for (int i = 0; i < 256; ++i) palette[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
        }
        // Every byte 0xC0 (16-bit samples 0xC0C0): a light grey, opaque where there is alpha.
        for (unsigned y = 0; y < 3; ++y) memset(FreeImage_GetScanLine(bitmap, y), 0xC0, FreeImage_GetLine(bitmap));
        const std::string path = (dir / c.name).string();
        ASSERT_TRUE(FreeImage_Save(c.format, bitmap, path.c_str(), c.format == FIF_JPEG ? JPEG_QUALITYSUPERB : 0));
        FreeImage_Unload(bitmap);

        const Image picture = Decode(test::ReadFile(path));
        ASSERT_TRUE(picture.valid()) << c.name;
        EXPECT_EQ(picture.width(), 5) << c.name;
        EXPECT_EQ(picture.height(), 3) << c.name;
        EXPECT_EQ(picture.depth(), c.depth) << c.name;
        // Depth is 32 only with alpha, and only then is alpha 0xC0; grey, 48-bit, JPEG and BMP
        // pictures come in as 24 bits and opaque, with 16-bit samples reduced to 0xC0.
        const uint8_t alpha = c.depth == 32 ? 0xC0 : 0xFF;
        ExpectNear(picture.Pixel(4, 2), {0xC0, 0xC0, 0xC0, alpha}, 1, c.name);
    }

    // Truncated, short, unrelated and empty inputs all give an invalid image.
    for (const std::string& bytes : {std::string("\x89PNG\r\n\x1a\n", 8) + "truncated", std::string("hello"),
                                     std::string("\xFF\xD8\xFF"), std::string("BM"), std::string()})
        EXPECT_FALSE(Decode(bytes).valid()) << bytes;
}

TEST(DrawingText, FontsResolveAndTextMeasures) {
    EXPECT_EQ(drawing::ResolveFontFamily("Arial").family, "Liberation Sans");
    EXPECT_FALSE(drawing::ResolveFontFamily("Arial").standIn);
    EXPECT_EQ(drawing::ResolveFontFamily("Courier New").family, "Liberation Mono");
    const drawing::ResolvedFamily missing = drawing::ResolveFontFamily("Definitely Not Installed");
    EXPECT_FALSE(missing.family.empty());
    EXPECT_TRUE(missing.standIn);

    drawing::Font small{"Liberation Sans", 10};
    drawing::Font large{"Liberation Sans", 20};
    const auto a = drawing::MeasureText(small, drawing::TextRendering::Plain, "Hello");
    const auto b = drawing::MeasureText(large, drawing::TextRendering::Plain, "Hello");
    EXPECT_GT(a.width, 0);
    // Doubling the size must roughly double the width, within 0.25 of a factor of 2.
    EXPECT_NEAR(b.width / a.width, 2.0, 0.25);
    EXPECT_EQ(a.width, static_cast<int>(a.width)) << "plain metrics are whole pixels";
    // Empty text has no width but still a line height.
    const auto empty = drawing::MeasureText(small, drawing::TextRendering::Vector, "");
    EXPECT_EQ(empty.width, 0);
    EXPECT_GT(empty.height, 0);
    // 20 points at 96 dpi are about 27 pixels; a line is a little taller.
    EXPECT_GE(b.height, 26);
    EXPECT_LE(b.height, 36);
}

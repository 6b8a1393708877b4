#pragma once
// Pictures made in the tests: files of any declared size for the guards,
// small bitmaps in memory with ways to read their pixels back, the fixture
// kinds the conversions start from, and outputs read back independently.
// Bitmaps have two addressings: packed colours with y counted from the
// bottom row, as FreeImage does; and Rgb triples with y counted from the top,
// as a picture is looked at. The conversion and read-back parts are defined
// in engine/ImageFixtures.cpp, built into the core tests only (they need the
// independent decoders).

#include <FreeImage.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "formats/Bitmap.h"
#include "engine/ConversionJob.h"
#include "settings/ConversionSettings.h"

namespace tolvane::test {

// A 24-bit gradient of the given size saved in `format` (PNG by default),
// whatever the file's name says. False when FreeImage cannot write it.
bool WriteImage(const std::filesystem::path& path, int width = 8, int height = 6,
                FREE_IMAGE_FORMAT format = FIF_PNG);

// Pictures that declare any size, for the guards against hostile files
// (PNG ones: see reliability/PngBytes.h): a BMP header (54 bytes) with
// `stored` bytes of pixel data after it; a JPEG of its frame header alone.
std::string BmpBytes(int32_t width, int32_t height, int bpp = 24, uint32_t compression = 0, size_t stored = 0);
std::string JpegHeaderBytes(uint16_t width, uint16_t height);
// A PNG whose one IDAT chunk holds `imageData`, checksums right.
std::string PngBytes(uint32_t width, uint32_t height, int bitDepth, int colourType, const std::string& imageData);

// 0xRRGGBB, plus alpha in the high byte for 32-bit images.
using PackedRgb = uint32_t;

inline PackedRgb RgbOf(const RGBQUAD& q, bool withAlpha) {
    return (withAlpha ? PackedRgb(q.rgbReserved) << 24 : 0) | PackedRgb(q.rgbRed) << 16 | PackedRgb(q.rgbGreen) << 8 | q.rgbBlue;
}

inline RGBQUAD QuadOf(PackedRgb rgb) {
    RGBQUAD q{};
    q.rgbRed = (rgb >> 16) & 0xFF;
    q.rgbGreen = (rgb >> 8) & 0xFF;
    q.rgbBlue = rgb & 0xFF;
    q.rgbReserved = (rgb >> 24) & 0xFF;
    return q;
}

// A 24 or 32-bit image whose pixel (x, y) is paint(x, y); y counts from the
// bottom row, as FreeImage does.
inline Bitmap MakeTrueColour(int width, int height, int bpp, const std::function<PackedRgb(int, int)>& paint) {
    Bitmap bitmap(FreeImage_Allocate(width, height, bpp));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            RGBQUAD q = QuadOf(paint(x, y));
            FreeImage_SetPixelColor(bitmap.get(), x, y, &q);
        }
    return bitmap;
}

inline Bitmap MakeFilled(int width, int height, PackedRgb rgb, int bpp = 24) {
    return MakeTrueColour(width, height, bpp, [rgb](int, int) { return rgb; });
}

// A 1, 4 or 8-bit image with a grey ramp palette; pixel (x, y) takes the
// palette index index(x, y).
inline Bitmap MakePalettised(int width, int height, int bpp, const std::function<int(int, int)>& index) {
    Bitmap bitmap(FreeImage_Allocate(width, height, bpp));
    const int colours = 1 << bpp;
    RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
    for (int i = 0; i < colours; ++i) {
        const BYTE level = static_cast<BYTE>(i * 255 / (colours - 1));
        palette[i] = RGBQUAD{level, level, level, 0};
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            BYTE i = static_cast<BYTE>(index(x, y));
            FreeImage_SetPixelIndex(bitmap.get(), x, y, &i);
        }
    return bitmap;
}

// The colour shown at (x, y), whatever the depth.
inline PackedRgb ColourAt(FIBITMAP* bitmap, int x, int y) {
    RGBQUAD q{};
    if (FreeImage_GetBPP(bitmap) <= 8) {
        BYTE index = 0;
        FreeImage_GetPixelIndex(bitmap, x, y, &index);
        q = FreeImage_GetPalette(bitmap)[index];
        return RgbOf(q, false);
    }
    FreeImage_GetPixelColor(bitmap, x, y, &q);
    return RgbOf(q, FreeImage_GetBPP(bitmap) == 32);
}

// Every colour, row by row from the bottom.
inline std::vector<PackedRgb> Colours(FIBITMAP* bitmap) {
    std::vector<PackedRgb> all;
    const int width = static_cast<int>(FreeImage_GetWidth(bitmap));
    const int height = static_cast<int>(FreeImage_GetHeight(bitmap));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) all.push_back(ColourAt(bitmap, x, y));
    return all;
}

inline Bitmap Copy(const Bitmap& bitmap) { return Bitmap(FreeImage_Clone(bitmap.get())); }

inline int WidthOf(const Bitmap& bitmap) { return static_cast<int>(FreeImage_GetWidth(bitmap.get())); }
inline int HeightOf(const Bitmap& bitmap) { return static_cast<int>(FreeImage_GetHeight(bitmap.get())); }
inline int BppOf(const Bitmap& bitmap) { return static_cast<int>(FreeImage_GetBPP(bitmap.get())); }

// A pattern in which no two neighbours are alike, so that every resampling
// filter and every dither pattern leaves its own trace.
inline PackedRgb Speckle(int x, int y) {
    const uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
    return ((h * 2654435761u) >> 8) & 0xFFFFFF;
}

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

inline bool Near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A 24 or 32-bit bitmap filled with one colour.
inline Bitmap SolidBitmap(int width, int height, int bpp, Rgb colour, int alpha = 255) {
    const PackedRgb packed = PackedRgb(alpha & 0xFF) << 24 | PackedRgb(colour.r) << 16 | PackedRgb(colour.g) << 8 |
                             PackedRgb(colour.b);
    return MakeFilled(width, height, packed, bpp);
}

// The colour at (x, y) of a 24 or 32-bit bitmap, y counted from the top row.
inline Rgb PixelAt(FIBITMAP* bitmap, int x, int y) {
    const PackedRgb packed = ColourAt(bitmap, x, static_cast<int>(FreeImage_GetHeight(bitmap)) - 1 - y);
    return {static_cast<int>((packed >> 16) & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
            static_cast<int>(packed & 0xFF)};
}

enum class Fixture { Rgb24, Rgba32, Palette8, Mono1, Rgb48, Rgba64 };
const char* FixtureName(Fixture fixture);

// A width x height image of the kind, with varied pixels; Rgba32 has fully
// transparent, half transparent and opaque areas, Palette8 uses 16 colours.
Bitmap MakeFixture(Fixture fixture, int width = 48, int height = 40);
bool SavePng(const Bitmap& bitmap, const std::string& path);

// Settings, run choices and a file record for converting `input` to
// `extension` into `outputFolder` with the format's depth set to `bpp`.
struct Conversion {
    ConversionSettings settings;
    ConversionJob job;
    ConversionFile file;
    Conversion(const std::string& input, const std::string& outputFolder, const std::string& extension, int bpp = 0);
    // Fixes the run choices again after a test changed the settings.
    void Prepare();
    bool Convert();
};

// An output file read back with the library that reads its format, and the
// depth it holds: FreeImage, the JPEG XR library for jxr.
struct ReadBack {
    Bitmap bitmap;
    int bpp = 0;
};
ReadBack ReadOutput(const std::string& path, const std::string& extension);

// Largest difference of any channel between two images of the same size,
// after both are widened to 8 bits per channel (or compared as 16-bit or
// float channels when both are). Colour under fully transparent pixels is
// not compared. -1 when the sizes or kinds differ.
double LargestDifference(FIBITMAP* expected, FIBITMAP* actual);

}  // namespace tolvane::test

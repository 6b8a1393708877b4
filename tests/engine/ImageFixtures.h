#pragma once
// Small images made in the tests, conversion set-up, and reading outputs back.

#include <string>

#include "engine/Bitmap.h"
#include "engine/ConversionJob.h"
#include "settings/ConversionSettings.h"

namespace tolvane::test {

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
// depth it holds: FreeImage, DevIL for pcx and dds, the JPEG XR library
// for jxr.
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

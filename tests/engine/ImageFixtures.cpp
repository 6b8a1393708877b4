/*
 * Builds the test helpers declared in ImageFixtures.h: synthetic bitmaps of each Fixture kind with
 * fixed pixel patterns, PNG saving, output reading and image comparison. A Conversion sets up
 * console-default settings, run choices and a file record for one input. A test may change its
 * settings and call Prepare to redo the choices, then calls Convert. ReadOutput loads a result
 * through a format-specific path, and LargestDifference measures it against the expected image.
 */
#include "support/ImageFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ImagePipeline.h"
#include "engine/JxrDecode.h"
#include "formats/FormatCatalogue.h"
#include "support/Magick.h"

namespace tolvane::test {

const char* FixtureName(Fixture fixture) {
    switch (fixture) {
    case Fixture::Rgb24: return "rgb24";
    case Fixture::Rgba32: return "rgba32";
    case Fixture::Palette8: return "palette8";
    case Fixture::Mono1: return "mono1";
    case Fixture::Rgb48: return "rgb48";
    case Fixture::Rgba64: return "rgba64";
    }
    // Reached only for a value outside the enum, since the switch names every enumerator.
    return "";
}

Bitmap MakeFixture(Fixture fixture, int width, int height) {
    // Each channel mixes x and y so that neighbouring pixels differ, wrapping at 256. For example,
    // red at (3,2) is 3*37 + 2*11 = 133.
    const auto red = [](int x, int y) { return static_cast<BYTE>((x * 37 + y * 11) & 0xFF); };
    const auto green = [](int x, int y) { return static_cast<BYTE>((x * 5 + y * 29) & 0xFF); };
    const auto blue = [](int x, int y) { return static_cast<BYTE>((x * y * 3 + 40) & 0xFF); };
    Bitmap bitmap;
    switch (fixture) {
    case Fixture::Rgb24:
    case Fixture::Rgba32: {
        const int bpp = fixture == Fixture::Rgb24 ? 24 : 32;
        bitmap.reset(FreeImage_Allocate(width, height, bpp));
        const int step = bpp / 8;
        for (int y = 0; y < height; ++y) {
            BYTE* line = FreeImage_GetScanLine(bitmap.get(), y);
            for (int x = 0; x < width; ++x) {
                line[step * x + FI_RGBA_RED] = red(x, y);
                line[step * x + FI_RGBA_GREEN] = green(x, y);
                line[step * x + FI_RGBA_BLUE] = blue(x, y);
                // Alpha is 0 in the left third, 128 in the middle third and 255 in the rest. At
                // width 48 the bounds are x < 16 and x < 32.
                if (bpp == 32) line[step * x + FI_RGBA_ALPHA] = x < width / 3 ? 0 : x < 2 * width / 3 ? 128 : 255;
            }
        }
        break;
    }
    case Fixture::Palette8: {
        bitmap.reset(FreeImage_Allocate(width, height, 8));
        RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
        // All 256 entries are filled, with BYTE wrapping the products, though the pixels only use
        // indices 0 to 15.
        for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(i * 16 + 3), BYTE(255 - i * 13), BYTE(i * 7), 0};
        for (int y = 0; y < height; ++y) {
            BYTE* line = FreeImage_GetScanLine(bitmap.get(), y);
            // (x/3 + y) mod 16 gives runs of three equal pixels, shifted by one index on each row.
            for (int x = 0; x < width; ++x) line[x] = static_cast<BYTE>((x / 3 + y) % 16);
        }
        break;
    }
    case Fixture::Mono1: {
        bitmap.reset(FreeImage_Allocate(width, height, 1));
        RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
        palette[0] = RGBQUAD{0, 0, 0, 0};
        palette[1] = RGBQUAD{255, 255, 255, 0};
        for (int y = 0; y < height; ++y) {
            BYTE* line = FreeImage_GetScanLine(bitmap.get(), y);
            for (int x = 0; x < width; ++x) {
                // Pixel x is bit 7 - x%8 of byte x/8, most significant bit first, giving a checker
                // of 4x3 cells. Bits are only ever set, so the line must start at zero.
                if ((x / 4 + y / 3) % 2) line[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
            }
        }
        break;
    }
    case Fixture::Rgb48:
    case Fixture::Rgba64: {
        const bool alpha = fixture == Fixture::Rgba64;
        bitmap.reset(FreeImage_AllocateT(alpha ? FIT_RGBA16 : FIT_RGB16, width, height));
        for (int y = 0; y < height; ++y) {
            BYTE* line = FreeImage_GetScanLine(bitmap.get(), y);
            for (int x = 0; x < width; ++x) {
                // A 16-bit pixel is 3 or 4 consecutive WORDs in red, green, blue (and alpha)
                // order, not placed by the FI_RGBA offsets.
                WORD* pixel = reinterpret_cast<WORD*>(line) + (alpha ? 4 : 3) * x;
                // Multiplying by 257 maps 0..255 exactly onto 0..65535; for example, 133 becomes
                // 34181.
                pixel[0] = static_cast<WORD>(red(x, y) * 257);
                pixel[1] = static_cast<WORD>(green(x, y) * 257);
                pixel[2] = static_cast<WORD>(blue(x, y) * 257);
                if (alpha) pixel[3] = x < width / 2 ? 0 : 65535;
            }
        }
        break;
    }
    }
    return bitmap;
}

bool SavePng(const Bitmap& bitmap, const std::string& path) {
    return bitmap && FreeImage_Save(FIF_PNG, bitmap.get(), path.c_str(), 0);
}

Conversion::Conversion(const std::string& input, const std::string& outputFolder, const std::string& extension,
                       int bpp) {
    settings.SetDefaults(DefaultsVariant::Console);
    // BppField gives null for an extension without a depth setting, and then bpp is ignored.
    if (int32_t* field = settings.output.BppField(extension)) *field = bpp;
    RunState run;
    run.outputFolder = outputFolder;
    run.conversion = extension;
    // The run choices come from the settings and a RunState naming the folder and target
    // extension. StartFile builds the file record from those choices, so it has to come after.
    PrepareRunChoices(job.choices, settings, run);
    job.counters.Reset();
    file = StartFile(job.choices, input, "");
}

// Rebuilds the run choices from the current settings, keeping the folder and conversion already
// chosen. It then restarts the file record with the same input path and subfolder, since the
// earlier choices do not see changed settings.
void Conversion::Prepare() {
    RunState run;
    run.outputFolder = job.choices.outputFolder;
    run.conversion = job.choices.conversion;
    PrepareRunChoices(job.choices, settings, run);
    file = StartFile(job.choices, file.inputPath, file.subfolder);
}

bool Conversion::Convert() { return ConvertImage(settings, job, file, nullptr); }

ReadBack ReadOutput(const std::string& path, const std::string& extension) {
    ReadBack result;
    // JPEG XR goes through its own decoder, which also reports the depth.
    if (extension == "jxr") {
        result.bitmap = DecodeJxr(path, result.bpp);
        return result;
    }
    // A translucent picture is a layer besides the merged image, whose colours
    // are blended over white; the layer holds them as they are.
    if (extension == "psd" && Identify(path, "%n\n").text.starts_with("2")) {
        const std::vector<uint8_t> rgba = MagickRgba(path + "[1]");
        const Identified size = Identify(path + "[1]", "%w %h");
        int width = 0, height = 0;
        // Returns an empty result when the size text does not parse or the RGBA dump is not
        // width*height*4 bytes (4800 for a 40x30 layer).
        if (std::sscanf(size.text.c_str(), "%d %d", &width, &height) != 2 || rgba.size() != size_t(width) * height * 4)
            return result;
        result.bitmap.reset(FreeImage_Allocate(width, height, 32));
        for (int y = 0; y < height; ++y) {
            // The dump runs from the top row down, while FreeImage scanline 0 is the bottom row,
            // so row y goes to scanline height-1-y.
            BYTE* line = FreeImage_GetScanLine(result.bitmap.get(), height - 1 - y);
            for (int x = 0; x < width; ++x) {
                const uint8_t* pixel = &rgba[(size_t(y) * width + x) * 4];
                line[4 * x + FI_RGBA_RED] = pixel[0];
                line[4 * x + FI_RGBA_GREEN] = pixel[1];
                line[4 * x + FI_RGBA_BLUE] = pixel[2];
                line[4 * x + FI_RGBA_ALPHA] = pixel[3];
            }
        }
        result.bpp = 32;
        return result;
    }
    // PSD, PCX and DDS use fixed FreeImage codes; every other extension goes through
    // OutputFormatCode.
    const int code = extension == "psd"   ? FIF_PSD
                     : extension == "pcx" ? FIF_PCX
                     : extension == "dds" ? FIF_DDS
                                          : OutputFormatCode(extension);
    result.bitmap.reset(FreeImage_Load(static_cast<FREE_IMAGE_FORMAT>(code), path.c_str(), 0));
    if (result.bitmap) result.bpp = static_cast<int>(FreeImage_GetBPP(result.bitmap.get()));
    // FreeImage's reader takes PFM rows top first; the format stores the
    // bottom row first.
    if (result.bitmap && extension == "pfm") FreeImage_FlipVertical(result.bitmap.get());
    return result;
}

double LargestDifference(FIBITMAP* expected, FIBITMAP* actual) {
    // -1 marks a pair that cannot be compared: a null side or different sizes here, and further
    // down different types or a type other than RGB16, RGBF or a standard bitmap.
    if (!expected || !actual || FreeImage_GetWidth(expected) != FreeImage_GetWidth(actual) ||
        FreeImage_GetHeight(expected) != FreeImage_GetHeight(actual))
        return -1;
    const unsigned width = FreeImage_GetWidth(expected);
    const unsigned height = FreeImage_GetHeight(expected);
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(expected);
    if (type != FreeImage_GetImageType(actual)) return -1;
    double largest = 0;
    if (type == FIT_RGB16 || type == FIT_RGBF) {
        for (unsigned y = 0; y < height; ++y) {
            // width*3 walks each row's red, green and blue values as one flat array of WORDs or
            // floats.
            for (unsigned x = 0; x < width * 3; ++x) {
                double a = 0;
                double b = 0;
                if (type == FIT_RGB16) {
                    a = reinterpret_cast<const WORD*>(FreeImage_GetScanLine(expected, y))[x];
                    b = reinterpret_cast<const WORD*>(FreeImage_GetScanLine(actual, y))[x];
                } else {
                    a = reinterpret_cast<const float*>(FreeImage_GetScanLine(expected, y))[x];
                    b = reinterpret_cast<const float*>(FreeImage_GetScanLine(actual, y))[x];
                }
                largest = std::max(largest, std::fabs(a - b));
            }
        }
        return largest;
    }
    if (type != FIT_BITMAP) return -1;
    // Any standard bitmap is widened to 32 bits, so palettised and 24-bit images compare channel
    // by channel.
    Bitmap a(FreeImage_ConvertTo32Bits(expected));
    Bitmap b(FreeImage_ConvertTo32Bits(actual));
    // Alpha counts only when both inputs are 32-bit, so a 24-bit image is not judged on the alpha
    // that widening gives it.
    const bool compareAlpha = FreeImage_GetBPP(expected) == 32 && FreeImage_GetBPP(actual) == 32;
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* pa = FreeImage_GetScanLine(a.get(), y);
        const BYTE* pb = FreeImage_GetScanLine(b.get(), y);
        for (unsigned x = 0; x < width; ++x, pa += 4, pb += 4) {
            if (compareAlpha) largest = std::max(largest, std::fabs(double(pa[FI_RGBA_ALPHA]) - pb[FI_RGBA_ALPHA]));
            // Colour under a fully transparent expected pixel is skipped, but its alpha difference
            // has already been counted.
            if (compareAlpha && pa[FI_RGBA_ALPHA] == 0) continue;
            for (int c : {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE}) {
                largest = std::max(largest, std::fabs(double(pa[c]) - pb[c]));
            }
        }
    }
    return largest;
}

}  // namespace tolvane::test

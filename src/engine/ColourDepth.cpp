/*
 * Brings a bitmap to the bit depth a file is written at and flattens transparency for formats that
 * do not carry it. ApplyColourDepth picks the depth, automatic or from the run's setting, and then
 * the FreeImage conversion for it, with helpers that choose grey or palette at 8 bits and 555 or
 * 565 at 16 by the output extension. FlattenUnlessKept widens the bitmap when needed and
 * composites it onto white.
 */
#include "engine/ColourDepth.h"

#include "engine/TrueColour.h"
#include "formats/FormatCatalogue.h"

namespace tolvane {

namespace {

// These formats take 8 bits as greyscale rather than as a palette.
bool IsGreyAtEightBits(const std::string& extension) {
    // Extensions are compared exactly, so they must already be lower case.
    return extension == "j2k" || extension == "jp2" || extension == "jpg" || extension == "jxr";
}

// Formats that carry transparency; every other output is flattened onto white.
bool KeepsTransparency(const std::string& extension) {
    for (const char* keeps : {"ico", "png", "jng", "jxr", "webp", "tga", "psd", "dds", "avif", "jxl"}) {
        if (extension == keeps) return true;
    }
    return false;
}

// ico and tga get 16-bit 555; every other format gets 565.
bool UsesRgb555(const std::string& extension) { return extension == "ico" || extension == "tga"; }

// An empty bitmap and one already at 24 bits pass unchanged.
Bitmap ToTwentyFourBits(Bitmap bitmap) {
    if (!bitmap || FreeImage_GetBPP(bitmap.get()) == 24) return bitmap;
    return Replace(std::move(bitmap), FreeImage_ConvertTo24Bits);
}

Bitmap ToPalette(Bitmap bitmap) {
    // Widened to 24 bits first, then quantized with Wu's method to at most 256 colours with no
    // reserved palette entries.
    bitmap = ToTwentyFourBits(std::move(bitmap));
    return Replace(std::move(bitmap), [](FIBITMAP* in) {
        return FreeImage_ColorQuantizeEx(in, FIQ_WUQUANT, 256, 0, nullptr);
    });
}

Bitmap ToSixteenBits(Bitmap bitmap, const std::string& extension) {
    // Depths above 32 bits are first brought down to 24 before the 16-bit conversion.
    if (bitmap && FreeImage_GetBPP(bitmap.get()) > 32) bitmap = ToTwentyFourBits(std::move(bitmap));
    return Replace(std::move(bitmap), UsesRgb555(extension) ? FreeImage_ConvertTo16Bits555
                                                           : FreeImage_ConvertTo16Bits565);
}

}  // namespace

int32_t ChooseOutputBpp(const RunChoices& choices, int32_t sourceBpp) {
    return choices.automaticDepth ? NearestAllowedBpp(choices.conversion, sourceBpp) : choices.bppSetting;
}

Bitmap ApplyColourDepth(Bitmap bitmap, const RunChoices& choices, ConversionFile& file) {
    // Done before the empty check, so the file's recorded depth is set even when no bitmap
    // arrives.
    if (choices.automaticDepth) file.outputBpp = ChooseOutputBpp(choices, file.sourceBpp);
    if (!bitmap) return bitmap;
    // A colour palette (its transparency flattened or not) is 8 bits deep,
    // but formats that take 8 bits as grey would lose its colours: an
    // automatic depth keeps them at 24 bits.
    if (choices.automaticDepth && file.outputBpp == 8 && IsGreyAtEightBits(choices.conversion) &&
        FreeImage_GetColorType(bitmap.get()) != FIC_MINISBLACK && !IsGreyPalette(bitmap.get()))
        file.outputBpp = NearestAllowedBpp(choices.conversion, 24);
    // A bitmap already at the target depth is returned without conversion.
    if (static_cast<int32_t>(FreeImage_GetBPP(bitmap.get())) == file.outputBpp) return bitmap;
    switch (file.outputBpp) {
    case 1:
        // One bit is reached by Floyd-Steinberg dithering rather than a plain threshold.
        return Replace(std::move(bitmap), [](FIBITMAP* in) { return FreeImage_Dither(in, FID_FS); });
    case 4:
        return Replace(std::move(bitmap), FreeImage_ConvertTo4Bits);
    case 8:
        if (IsGreyAtEightBits(choices.conversion)) return Replace(std::move(bitmap), FreeImage_ConvertTo8Bits);
        return ToPalette(std::move(bitmap));
    case 16:
        return ToSixteenBits(std::move(bitmap), choices.conversion);
    case 24:
        return Replace(std::move(bitmap), FreeImage_ConvertTo24Bits);
    case 32:
        return Replace(std::move(bitmap), FreeImage_ConvertTo32Bits);
    case 48:
        return Replace(std::move(bitmap), FreeImage_ConvertToRGB16);
    case 64:
        return Replace(std::move(bitmap), FreeImage_ConvertToRGBA16);
    case 96:
        return Replace(std::move(bitmap), FreeImage_ConvertToRGBF);
    default:
        return Bitmap();
    }
}

Bitmap FlattenUnlessKept(Bitmap bitmap, const std::string& extension) {
    if (!bitmap || !FreeImage_IsTransparent(bitmap.get()) || KeepsTransparency(extension)) return bitmap;
    const unsigned bpp = FreeImage_GetBPP(bitmap.get());
    // Bitmaps under 8 or over 32 bits are widened to 32 before compositing.
    if (bpp < 8 || bpp > 32) bitmap = Replace(std::move(bitmap), FreeImage_ConvertTo32Bits);
    RGBQUAD white{255, 255, 255, 0};
    // FALSE composites onto the white given here rather than a background colour stored in the
    // file; null means no background image.
    return Replace(std::move(bitmap), [&white](FIBITMAP* in) { return FreeImage_Composite(in, FALSE, &white, nullptr); });
}

}  // namespace tolvane

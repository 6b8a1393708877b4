#include "engine/ColourAdjustments.h"

#include "engine/TrueColour.h"
#include "settings/SettingValues.h"

#include <iterator>

namespace tolvane {

namespace {

// Anything but a known code diffuses errors the Floyd-Steinberg way.
FREE_IMAGE_DITHER LibraryDither(int setting) {
    switch (CodeIn<DitherAlgorithm>(kDitherAlgorithms, setting).value_or(DitherAlgorithm::FloydSteinberg)) {
    case DitherAlgorithm::FloydSteinberg: return FID_FS;
    case DitherAlgorithm::Bayer4: return FID_BAYER4x4;
    case DitherAlgorithm::Bayer8: return FID_BAYER8x8;
    case DitherAlgorithm::Bayer16: return FID_BAYER16x16;
    case DitherAlgorithm::Cluster6: return FID_CLUSTER6x6;
    case DitherAlgorithm::Cluster8: return FID_CLUSTER8x8;
    case DitherAlgorithm::Cluster16: return FID_CLUSTER16x16;
    }
    return FID_FS;
}

// FreeImage adjusts only standard 8, 24 and 32-bit images and quietly does
// nothing to any other, so everything else is widened first.
bool CanAdjust(FIBITMAP* bitmap) {
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    return FreeImage_GetImageType(bitmap) == FIT_BITMAP && (bpp == 8 || bpp == 24 || bpp == 32);
}

// Threshold and dither read at least 4 bits per pixel and at most 32.
Bitmap WidenForBlackAndWhite(Bitmap bitmap) {
    const unsigned bpp = FreeImage_GetBPP(bitmap.get());
    if (bpp > 32 || bpp < 4) return ToTrueColour(std::move(bitmap));
    return bitmap;
}

}  // namespace

Bitmap AdjustColours(Bitmap bitmap, const AdjustmentSettings& settings) {
    if (!bitmap || !settings.doImageColorCorrection) return bitmap;
    if (!CanAdjust(bitmap.get())) bitmap = ToTrueColour(std::move(bitmap));
    if (!bitmap) return bitmap;
    // FreeImage answers false when every value is neutral; that is no failure.
    FreeImage_AdjustColors(bitmap.get(), static_cast<double>(settings.imageBrightness),
                           static_cast<double>(settings.imageContrast), settings.imageGamma,
                           settings.imageInvert ? TRUE : FALSE);
    return bitmap;
}

Bitmap ApplyGreyscale(Bitmap bitmap, const AdjustmentSettings& settings) {
    if (!bitmap || !settings.doImageGreyscale) return bitmap;
    if (FreeImage_GetBPP(bitmap.get()) > 32) bitmap = ToTrueColour(std::move(bitmap));
    return Replace(std::move(bitmap), FreeImage_ConvertToGreyscale);
}

Bitmap ApplyThreshold(Bitmap bitmap, const AdjustmentSettings& settings) {
    if (!bitmap || !settings.doImageThreshold) return bitmap;
    const auto level = static_cast<BYTE>(settings.imageThreshold);
    return Replace(WidenForBlackAndWhite(std::move(bitmap)),
                   [level](FIBITMAP* b) { return FreeImage_Threshold(b, level); });
}

Bitmap ApplyDither(Bitmap bitmap, const AdjustmentSettings& settings) {
    if (!bitmap || !settings.doImageDither) return bitmap;
    const FREE_IMAGE_DITHER algorithm = LibraryDither(settings.imageDitherAlgorithm);
    return Replace(WidenForBlackAndWhite(std::move(bitmap)),
                   [algorithm](FIBITMAP* b) { return FreeImage_Dither(b, algorithm); });
}

}  // namespace tolvane

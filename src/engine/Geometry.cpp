#include "engine/Geometry.h"

#include "engine/Colour.h"
#include "engine/TrueColour.h"
#include "engine/steps/Resampler.h"
#include "settings/SettingValues.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>

namespace tolvane {

namespace {

// Anything but a known code resamples bicubic.
FREE_IMAGE_FILTER LibraryFilter(int setting) {
    switch (CodeIn<ResizeFilter>(kResizeFilters, setting).value_or(ResizeFilter::Bicubic)) {
    case ResizeFilter::Box: return FILTER_BOX;
    case ResizeFilter::Bilinear: return FILTER_BILINEAR;
    case ResizeFilter::Bspline: return FILTER_BSPLINE;
    case ResizeFilter::Bicubic: return FILTER_BICUBIC;
    case ResizeFilter::CatmullRom: return FILTER_CATMULLROM;
    case ResizeFilter::Lanczos: return FILTER_LANCZOS3;
    }
    return FILTER_BICUBIC;
}

// The target length of one side; 0 or less means "do not resize".
int TargetSide(int value, int unit, int current) {
    const std::optional<SizeUnit> known = CodeIn<SizeUnit>(kSizeUnits, unit);
    if (!known) return 0;
    if (*known == SizeUnit::Pixels) return value;
    // value percent of the current side, halves going to the even neighbour;
    // done in integers so that a true half is never mistaken for a near one.
    const int64_t scaled = static_cast<int64_t>(value) * current;
    if (scaled <= 0) return 0;
    int64_t whole = scaled / 100;
    const int64_t rest = scaled % 100;
    if (rest > 50 || (rest == 50 && whole % 2 != 0)) ++whole;
    return static_cast<int>(std::min<int64_t>(whole, INT_MAX));
}

// The other side follows the image's proportions, computed in single
// precision. A sliver never shrinks to nothing: FreeImage cannot make an
// image without pixels.
int FollowingSide(int leading, float ratio) {
    const float side = static_cast<float>(leading) / ratio;
    return static_cast<int>(std::max(1L, std::lround(side)));
}

// FreeImage shifts 4-bit rows of odd width by one pixel when it mirrors them,
// losing a column, so those are mirrored here pixel by pixel.
void FlipHorizontal(FIBITMAP* bitmap) {
    if (FreeImage_GetBPP(bitmap) != 4) {
        FreeImage_FlipHorizontal(bitmap);
        return;
    }
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned left = 0; left < width / 2; ++left) {
            const unsigned right = width - 1 - left;
            BYTE a = 0, b = 0;
            FreeImage_GetPixelIndex(bitmap, left, y, &a);
            FreeImage_GetPixelIndex(bitmap, right, y, &b);
            FreeImage_SetPixelIndex(bitmap, left, y, &b);
            FreeImage_SetPixelIndex(bitmap, right, y, &a);
        }
}

}  // namespace

Bitmap ApplyRotation(Bitmap bitmap, const TransformSettings& settings) {
    const int angle = settings.imageRotation;
    if (!bitmap || !settings.doImageRotation || angle < 1 || angle > 359) return bitmap;

    const double centreX = FreeImage_GetWidth(bitmap.get()) / 2.0;
    const double centreY = FreeImage_GetHeight(bitmap.get()) / 2.0;
    const unsigned bpp = FreeImage_GetBPP(bitmap.get());
    if (bpp <= 16 || bpp > 32) bitmap = ToTrueColour(std::move(bitmap));

    const std::optional<RotationType> type = CodeIn<RotationType>(kRotationTypes, settings.imageRotationType);
    if (!type) return bitmap;
    switch (*type) {
        case RotationType::Simple: {
            const uint32_t colour = HexToColour(settings.imageRotationBackColor, 0);
            RGBQUAD back{};
            back.rgbRed = RedOf(colour);
            back.rgbGreen = GreenOf(colour);
            back.rgbBlue = BlueOf(colour);
            return Replace(std::move(bitmap), [&](FIBITMAP* b) { return FreeImage_Rotate(b, angle, &back); });
        }
        case RotationType::Advanced:
            return Replace(std::move(bitmap), [&](FIBITMAP* b) {
                return FreeImage_RotateEx(b, angle, 0.0, 0.0, centreX, centreY, FALSE);
            });
    }
    return bitmap;
}

Bitmap ApplyResize(Bitmap bitmap, const TransformSettings& settings, int width, int height) {
    if (!bitmap || !settings.doImageResize) return bitmap;

    const int targetWidth = TargetSide(settings.imageWidth, settings.imageWidthUnit, width);
    const int targetHeight = TargetSide(settings.imageHeight, settings.imageHeightUnit, height);
    if (targetWidth <= 0 || targetHeight <= 0) return bitmap;
    if (targetWidth == width && targetHeight == height) return bitmap;
    // Large images only: an image smaller than the target both ways stays.
    if (settings.imageResizeType == static_cast<int>(ResizeType::LargeImages) && width < targetWidth && height < targetHeight) return bitmap;

    int newWidth = targetWidth;
    int newHeight = targetHeight;
    if (settings.keepAspectRatio) {
        if (width >= height) {
            newHeight = FollowingSide(targetWidth, static_cast<float>(width) / static_cast<float>(height));
        } else {
            newWidth = FollowingSide(targetHeight, static_cast<float>(height) / static_cast<float>(width));
        }
    }
    const FREE_IMAGE_FILTER filter = LibraryFilter(settings.imageResizeAlgorithm);
    return Replace(std::move(bitmap),
                   [&](FIBITMAP* b) { return Rescale(b, newWidth, newHeight, filter); });
}

Bitmap ApplyFlips(Bitmap bitmap, const TransformSettings& settings) {
    if (!bitmap) return bitmap;
    if (settings.doImageFlipHorizontal) FlipHorizontal(bitmap.get());
    if (settings.doImageFlipVertical) FreeImage_FlipVertical(bitmap.get());
    return bitmap;
}

Bitmap FitIconLimit(Bitmap bitmap, const std::string& extension) {
    constexpr unsigned kIconLimit = 128;
    if (!bitmap || extension != "ico" ||
        (FreeImage_GetWidth(bitmap.get()) <= kIconLimit && FreeImage_GetHeight(bitmap.get()) <= kIconLimit))
        return bitmap;
    return Replace(std::move(bitmap),
                   [](FIBITMAP* in) { return Rescale(in, kIconLimit, kIconLimit, FILTER_BICUBIC); });
}

}  // namespace tolvane

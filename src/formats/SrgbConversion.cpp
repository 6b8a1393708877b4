/*
 * Converts a FreeImage bitmap's pixels to sRGB with LittleCMS. ConvertToSrgb finds how the rows
 * are laid out, or treats a bitmap of 8 bits or fewer with no row format as a palette. It builds a
 * source profile from the embedded ICC bytes, or from the gamma and chromaticity values, and
 * targets sRGB or a grey profile with the sRGB curve. It then converts the rows or the palette in
 * place. Only after success is the metadata rewritten to the cached sRGB profile bytes.
 * ConvertInksToSrgb instead writes a CMYK bitmap, through its own profile, into a separate RGB
 * bitmap.
 */
#include "formats/SrgbConversion.h"

#include <lcms2.h>

#include <memory>
#include <string>
#include <vector>

namespace tolvane {

namespace {

// Lets unique_ptr own an lcms profile handle; a null handle, as a failed open gives, is skipped.
struct ProfileCloser {
    void operator()(void* profile) const {
        if (profile) cmsCloseProfile(profile);
    }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void* transform) const {
        if (transform) cmsDeleteTransform(transform);
    }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

// The sRGB tone curve as an ICC parametric curve (type 4).
cmsToneCurve* SrgbCurve() {
    const cmsFloat64Number parameters[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, parameters);
}

// A grey profile with a D50 white point and the sRGB tone curve; the curve is freed once the
// profile has been built.
Profile GreySrgbProfile() {
    cmsToneCurve* curve = SrgbCurve();
    Profile profile(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    return profile;
}

// The first save with a null buffer only reports the size; the second fills the string. Empty on a
// null profile or on either failure.
std::string ProfileBytes(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile, nullptr, &size)) return {};
    std::string bytes(size, '\0');
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) return {};
    return bytes;
}

// Both profiles are serialised once, on the first call, whichever is asked for; the returned
// references live until the program ends.
const std::string& SrgbProfileBytes(bool grey) {
    static const std::string rgb = ProfileBytes(Profile(cmsCreate_sRGBProfile()).get());
    static const std::string gray = ProfileBytes(GreySrgbProfile().get());
    return grey ? gray : rgb;
}

// cHRM stores each coordinate times 100000, so 31270 becomes 0.3127.
double ToXy(uint32_t value) { return value / 100000.0; }

// The colours a PNG describes with gAMA and cHRM instead of a profile; the
// missing one of the two is taken from sRGB. The decoder has already brought
// the values of a file with a gamma to a display gamma of 2.2.
Profile ProfileFromChunks(const ImageMetadata& metadata, bool grey) {
    constexpr double kDecodedGamma = 2.2;
    // A file with gAMA gets a plain 2.2 power curve, because its values are already at display
    // gamma; one without it gets the sRGB curve.
    cmsToneCurve* curve = metadata.gamma ? cmsBuildGamma(nullptr, kDecodedGamma) : SrgbCurve();
    if (!curve) return Profile();
    Profile profile;
    if (grey) {
        profile.reset(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    } else {
        const auto& c = metadata.chromaticities;
        // sRGB's white point and primaries, used when the PNG has no cHRM.
        cmsCIExyY white{0.3127, 0.3290, 1.0};
        cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
        if (metadata.hasChromaticities) {
            // The eight values run white x, y, then red, green and blue x, y, in cHRM's order.
            white = {ToXy(c[0]), ToXy(c[1]), 1.0};
            primaries = {{ToXy(c[2]), ToXy(c[3]), 1.0}, {ToXy(c[4]), ToXy(c[5]), 1.0}, {ToXy(c[6]), ToXy(c[7]), 1.0}};
        }
        cmsToneCurve* curves[3] = {curve, curve, curve};
        profile.reset(cmsCreateRGBProfile(&white, &primaries, curves));
    }
    // Freed whether or not the profile was built; a null profile reaches the caller, which checks
    // it.
    cmsFreeToneCurve(curve);
    return profile;
}

Profile SourceProfile(const ImageMetadata& metadata, bool grey) {
    if (!metadata.iccProfile.empty()) {
        // An embedded profile whose grey-ness differs from the pixels gives no profile, so the
        // picture is left unconverted.
        if (metadata.iccIsGrey != grey) return Profile();
        return Profile(cmsOpenProfileFromMem(metadata.iccProfile.data(),
                                             static_cast<cmsUInt32Number>(metadata.iccProfile.size())));
    }
    return ProfileFromChunks(metadata, grey);
}

// How the colour library reads the bitmap's rows; 0 for what it cannot take.
cmsUInt32Number PixelFormat(FIBITMAP* bitmap, bool& grey) {
    // Cleared first, so every return leaves it set.
    grey = false;
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_BITMAP:
        if (bpp == 24) return TYPE_BGR_8;
        if (bpp == 32) return TYPE_BGRA_8;
        // Other 8-bit bitmaps return 0, and ConvertToSrgb takes them as palettes.
        if (bpp == 8 && FreeImage_GetColorType(bitmap) == FIC_MINISBLACK) {
            grey = true;
            return TYPE_GRAY_8;
        }
        return 0;
    case FIT_UINT16: grey = true; return TYPE_GRAY_16;
    case FIT_RGB16: return TYPE_RGB_16;
    case FIT_RGBA16: return TYPE_RGBA_16;
    default: return 0;
    }
}

// Input and output share one format, so each scanline converts in place, width pixels at a time;
// the flag carries alpha through unchanged.
bool ConvertRows(FIBITMAP* bitmap, cmsHPROFILE source, cmsHPROFILE target, cmsUInt32Number format) {
    Transform transform(cmsCreateTransform(source, format, target, format, INTENT_PERCEPTUAL,
                                           cmsFLAGS_COPY_ALPHA));
    if (!transform) return false;
    const unsigned width = FreeImage_GetWidth(bitmap);
    for (unsigned y = 0; y < FreeImage_GetHeight(bitmap); ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
        cmsDoTransform(transform.get(), row, row, width);
    }
    return true;
}

// A palette picture converts through its palette, the pixels untouched.
bool ConvertPalette(FIBITMAP* bitmap, cmsHPROFILE source, cmsHPROFILE target) {
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    if (!palette) return false;
    Transform transform(cmsCreateTransform(source, TYPE_BGRA_8, target, TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                           cmsFLAGS_COPY_ALPHA));
    if (!transform) return false;
    // Each palette entry is four bytes, converted as one BGRA pixel; only the colours in use are
    // converted.
    cmsDoTransform(transform.get(), palette, palette, FreeImage_GetColorsUsed(bitmap));
    return true;
}

}  // namespace

bool ConvertInksToSrgb(FIBITMAP* inks, const std::string& cmykProfile, FIBITMAP* rgb, ImageMetadata* metadata) {
    if (!inks || !rgb || FreeImage_GetWidth(inks) != FreeImage_GetWidth(rgb) ||
        FreeImage_GetHeight(inks) != FreeImage_GetHeight(rgb))
        return false;
    cmsUInt32Number inkFormat = 0;
    // 16-bit CMYK arrives as four 16-bit channels (FIT_RGBA16), 8-bit CMYK as a 32-bit bitmap.
    if (FreeImage_GetImageType(inks) == FIT_RGBA16) inkFormat = TYPE_CMYK_16;
    else if (FreeImage_GetImageType(inks) == FIT_BITMAP && FreeImage_GetBPP(inks) == 32) inkFormat = TYPE_CMYK_8;
    bool grey = false;
    const cmsUInt32Number rgbFormat = PixelFormat(rgb, grey);
    // The destination must be a colour bitmap; a grey one is refused.
    if (!inkFormat || !rgbFormat || grey) return false;
    Profile source(cmsOpenProfileFromMem(cmykProfile.data(), static_cast<cmsUInt32Number>(cmykProfile.size())));
    Profile target(cmsCreate_sRGBProfile());
    // The profile must describe CMYK, or it would not match the ink format given to the transform.
    if (!source || !target || IccColourSpace(cmykProfile) != "CMYK") return false;
    // Without the copy flag the colour library leaves the alpha bytes of the
    // destination alone.
    Transform transform(cmsCreateTransform(source.get(), inkFormat, target.get(), rgbFormat, INTENT_PERCEPTUAL, 0));
    if (!transform) return false;
    const unsigned width = FreeImage_GetWidth(rgb);
    // Reads each ink row and writes the matching RGB row; the size check above keeps the rows
    // equal in width and count.
    for (unsigned y = 0; y < FreeImage_GetHeight(rgb); ++y)
        cmsDoTransform(transform.get(), FreeImage_GetScanLine(inks, static_cast<int>(y)),
                       FreeImage_GetScanLine(rgb, static_cast<int>(y)), width);
    if (metadata) {
        metadata->iccProfile = SrgbProfileBytes(false);
        metadata->iccIsGrey = false;
        metadata->declaresSrgb = true;
    }
    return true;
}

Bitmap ConvertToSrgb(Bitmap bitmap, ImageMetadata& metadata) {
    // No colour information means the picture is taken as sRGB already.
    if (!bitmap || !metadata.HasColourInformation()) return bitmap;
    bool grey = false;
    cmsUInt32Number format = PixelFormat(bitmap.get(), grey);
    const bool palette = format == 0 && FreeImage_GetImageType(bitmap.get()) == FIT_BITMAP &&
                         FreeImage_GetBPP(bitmap.get()) <= 8;
    if (format == 0 && !palette) return bitmap;
    // A grey palette is grey to the colour library; its profile, if any, says so.
    if (palette) grey = false;
    // A palette's source profile is RGB, since its entries are converted as BGRA colours.
    Profile source = SourceProfile(metadata, grey && !palette);
    // release() hands the grey profile's ownership to the new Profile.
    Profile target(grey ? GreySrgbProfile().release() : cmsCreate_sRGBProfile());
    if (!source || !target) return bitmap;
    const bool converted = palette ? ConvertPalette(bitmap.get(), source.get(), target.get())
                                   : ConvertRows(bitmap.get(), source.get(), target.get(), format);
    if (!converted) return bitmap;
    metadata.iccProfile = SrgbProfileBytes(grey);
    metadata.iccIsGrey = grey;
    metadata.declaresSrgb = true;
    // Gamma and chromaticities are cleared so that no later step applies them to pixels that are
    // already sRGB.
    metadata.gamma = 0;
    metadata.hasChromaticities = false;
    return bitmap;
}

}  // namespace tolvane

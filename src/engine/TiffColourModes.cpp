#include <lcms2.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/ImageWriters.h"

namespace tolvane {

namespace {

// The TIFF compression of each code of the compression setting; 0 for the
// codes a colour mode cannot take (the run refuses those beforehand).
uint16_t LibTiffCompression(int32_t setting) {
    switch (static_cast<TiffCompression>(setting)) {
    case TiffCompression::None: return COMPRESSION_NONE;
    case TiffCompression::PackBits: return COMPRESSION_PACKBITS;
    case TiffCompression::Deflate: return COMPRESSION_DEFLATE;
    case TiffCompression::AdobeDeflate: return COMPRESSION_ADOBE_DEFLATE;
    case TiffCompression::Lzw: return COMPRESSION_LZW;
    case TiffCompression::Jpeg: return COMPRESSION_JPEG;
    case TiffCompression::CcittFax3:
    case TiffCompression::CcittFax4:
    case TiffCompression::LogLuv: return 0;
    }
    return 0;
}

struct ProfileClose {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformDelete {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Profile = std::unique_ptr<void, ProfileClose>;
using Transform = std::unique_ptr<void, TransformDelete>;

// A generic CMYK space of our own, made with lcms2: the inks are the
// complements of the sRGB primaries and black takes over all the grey
// (full grey component replacement). Readers that know no profile assume
// much the same; the profile travels with the file for those that do.
// Grid points a side: the separation needs a finer table than its smooth
// inverse, whose four dimensions would otherwise make the profile large.
constexpr int kSeparationGrid = 17;
constexpr int kInverseGrid = 9;

// The separation of one sRGB colour (channels 0 to 1) into the four inks.
void Separate(const double rgb[3], double inks[4]) {
    const double c = 1 - rgb[0], m = 1 - rgb[1], y = 1 - rgb[2];
    const double k = std::min({c, m, y});
    const double rest = k < 1 ? 1 - k : 1;
    inks[0] = (c - k) / rest;
    inks[1] = (m - k) / rest;
    inks[2] = (y - k) / rest;
    inks[3] = k;
}

cmsInt32Number CmykFromLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* toRgb) {
    cmsCIELab lab;
    cmsLabEncoded2FloatV2(&lab, in);
    double rgb[3];
    cmsDoTransform(static_cast<cmsHTRANSFORM>(toRgb), &lab, rgb, 1);
    for (double& channel : rgb) channel = std::clamp(channel, 0.0, 1.0);
    double inks[4];
    Separate(rgb, inks);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<cmsUInt16Number>(std::lround(std::clamp(inks[i], 0.0, 1.0) * 65535.0));
    return TRUE;
}

cmsInt32Number LabFromCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void* toLab) {
    const double k = in[3] / 65535.0;
    double rgb[3];
    for (int i = 0; i < 3; ++i) rgb[i] = (1 - in[i] / 65535.0) * (1 - k);
    cmsCIELab lab;
    cmsDoTransform(static_cast<cmsHTRANSFORM>(toLab), rgb, &lab, 1);
    cmsFloat2LabEncodedV2(out, &lab);
    return TRUE;
}

Profile MakeGenericCmykProfile() {
    Profile srgb(cmsCreate_sRGBProfile());
    Profile lab(cmsCreateLab4Profile(nullptr));
    if (!srgb || !lab) return Profile();
    Transform toRgb(cmsCreateTransform(lab.get(), TYPE_Lab_DBL, srgb.get(), TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, 0));
    Transform toLab(cmsCreateTransform(srgb.get(), TYPE_RGB_DBL, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0));
    Profile cmyk(cmsCreateProfilePlaceholder(nullptr));
    if (!toRgb || !toLab || !cmyk) return Profile();
    // Version 2 stores a table-only separation, which version 4 cannot.
    cmsSetProfileVersion(cmyk.get(), 2.1);
    cmsSetDeviceClass(cmyk.get(), cmsSigOutputClass);
    cmsSetColorSpace(cmyk.get(), cmsSigCmykData);
    cmsSetPCS(cmyk.get(), cmsSigLabData);
    std::unique_ptr<cmsPipeline, void (*)(cmsPipeline*)> toInks(cmsPipelineAlloc(nullptr, 3, 4), cmsPipelineFree);
    std::unique_ptr<cmsPipeline, void (*)(cmsPipeline*)> fromInks(cmsPipelineAlloc(nullptr, 4, 3), cmsPipelineFree);
    cmsStage* separate = cmsStageAllocCLut16bit(nullptr, kSeparationGrid, 3, 4, nullptr);
    cmsStage* combine = cmsStageAllocCLut16bit(nullptr, kInverseGrid, 4, 3, nullptr);
    if (!toInks || !fromInks || !separate || !combine ||
        !cmsPipelineInsertStage(toInks.get(), cmsAT_BEGIN, separate) ||
        !cmsPipelineInsertStage(fromInks.get(), cmsAT_BEGIN, combine))
        return Profile();
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "Tolvane generic CMYK");
    const bool made = cmsStageSampleCLut16bit(separate, CmykFromLab, toRgb.get(), 0) &&
                      cmsStageSampleCLut16bit(combine, LabFromCmyk, toLab.get(), 0) &&
                      cmsWriteTag(cmyk.get(), cmsSigBToA0Tag, toInks.get()) &&
                      cmsWriteTag(cmyk.get(), cmsSigAToB0Tag, fromInks.get()) &&
                      cmsWriteTag(cmyk.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ()) &&
                      cmsWriteTag(cmyk.get(), cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    return made ? std::move(cmyk) : Profile();
}

std::vector<uint8_t> ProfileBytes(void* profile) {
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile, nullptr, &size) || size == 0) return {};
    std::vector<uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) return {};
    return bytes;
}

// Made once: sampling the tables takes longer than converting a picture.
const std::vector<uint8_t>& GenericCmykProfile() {
    static const std::vector<uint8_t> bytes = ProfileBytes(MakeGenericCmykProfile().get());
    return bytes;
}

// sRGB to CIELAB (D50), made once; lcms2 transforms may be used by several
// threads at once.
cmsHTRANSFORM ToLab() {
    static const Transform transform = [] {
        Profile srgb(cmsCreate_sRGBProfile());
        Profile lab(cmsCreateLab4Profile(nullptr));
        // FreeImage keeps pixels as blue, green, red.
        return Transform(srgb && lab ? cmsCreateTransform(srgb.get(), TYPE_BGR_8, lab.get(), TYPE_Lab_8,
                                                          INTENT_PERCEPTUAL, 0)
                                     : nullptr);
    }();
    return transform.get();
}

// A row of 32-bit pixels separated into inks exactly as the profile's
// tables describe: lcms2 would reach the inks through CIELAB and blur
// saturated colours, which readers without colour management (most of
// them) take to be separated this way.
void SeparateRow(const BYTE* pixels, unsigned width, uint8_t* inks) {
    for (unsigned x = 0; x < width; ++x, pixels += 4, inks += 4) {
        const double rgb[3] = {pixels[FI_RGBA_RED] / 255.0, pixels[FI_RGBA_GREEN] / 255.0, pixels[FI_RGBA_BLUE] / 255.0};
        double amounts[4];
        Separate(rgb, amounts);
        for (int i = 0; i < 4; ++i) inks[i] = static_cast<uint8_t>(std::lround(amounts[i] * 255.0));
    }
}

// libtiff on the pending file's stream.
tmsize_t ReadStream(thandle_t s, void* data, tmsize_t size) {
    return static_cast<tmsize_t>(std::fread(data, 1, static_cast<size_t>(size), static_cast<FILE*>(s)));
}
tmsize_t WriteStream(thandle_t s, void* data, tmsize_t size) {
    return static_cast<tmsize_t>(std::fwrite(data, 1, static_cast<size_t>(size), static_cast<FILE*>(s)));
}
toff_t SeekStream(thandle_t s, toff_t offset, int whence) {
    FILE* stream = static_cast<FILE*>(s);
    if (std::fseek(stream, static_cast<long>(offset), whence) != 0) return static_cast<toff_t>(-1);
    return static_cast<toff_t>(std::ftell(stream));
}
int CloseStream(thandle_t) { return 0; }  // the pending file owns the stream
toff_t StreamSize(thandle_t s) {
    FILE* stream = static_cast<FILE*>(s);
    const long at = std::ftell(stream);
    std::fseek(stream, 0, SEEK_END);
    const long size = std::ftell(stream);
    std::fseek(stream, at, SEEK_SET);
    return static_cast<toff_t>(size);
}

struct TiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

}  // namespace

bool WriteTiffInColourMode(FIBITMAP* bitmap, int32_t colourMode, int32_t compressionSetting, FILE* stream) {
    const bool cmyk = colourMode == 1;
    const unsigned bpp = cmyk ? 32 : 24;
    const uint16_t compression = LibTiffCompression(compressionSetting);
    if (!bitmap || !stream || (colourMode != 1 && colourMode != 2) || compression == 0 ||
        FreeImage_GetImageType(bitmap) != FIT_BITMAP || FreeImage_GetBPP(bitmap) != bpp)
        return false;
    if (cmyk ? GenericCmykProfile().empty() : !ToLab()) return false;

    std::unique_ptr<TIFF, TiffClose> tiff(TIFFClientOpen("output", "w", stream, ReadStream, WriteStream, SeekStream,
                                                         CloseStream, StreamSize, nullptr, nullptr));
    if (!tiff) return false;
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    const uint16_t samples = cmyk ? 4 : 3;
    TIFF* t = tiff.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, cmyk ? PHOTOMETRIC_SEPARATED : PHOTOMETRIC_CIELAB);
    if (cmyk) TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
    // lcms2's Lab is relative to D50; said so, as readers otherwise assume D65.
    float whitePoint[2] = {0.3457f, 0.3585f};
    if (!cmyk) TIFFSetField(t, TIFFTAG_WHITEPOINT, whitePoint);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    const double dpi = FreeImage_GetDotsPerMeterX(bitmap) * 0.0254;
    if (dpi > 0) {
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(dpi));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(FreeImage_GetDotsPerMeterY(bitmap) * 0.0254));
    }
    if (cmyk)
        TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(GenericCmykProfile().size()), GenericCmykProfile().data());

    std::vector<uint8_t> row(static_cast<size_t>(width) * samples);
    for (unsigned y = 0; y < height; ++y) {  // FreeImage keeps the bottom row first
        const BYTE* pixels = FreeImage_GetScanLine(bitmap, static_cast<int>(height - 1 - y));
        if (cmyk) {
            SeparateRow(pixels, width, row.data());
        } else {
            cmsDoTransform(ToLab(), pixels, row.data(), width);
            // TIFF stores a* and b* as signed numbers; lcms2 offsets them by 128.
            for (size_t i = 0; i < row.size(); i += 3) row[i + 1] ^= 0x80, row[i + 2] ^= 0x80;
        }
        if (TIFFWriteScanline(t, row.data(), y, 0) < 0) return false;
    }
    const bool flushed = TIFFFlush(t) == 1;
    tiff.reset();
    return flushed && !std::ferror(stream);
}

}  // namespace tolvane

#include "engine/SaveFlags.h"

#include <FreeImage.h>

#include <array>
#include <span>

namespace tolvane {

namespace {

// Flag of a setting code, 0 for a code outside the table.
int32_t FlagOf(std::span<const int32_t> byCode, int32_t code) {
    return code >= 0 && static_cast<size_t>(code) < byCode.size() ? byCode[static_cast<size_t>(code)] : 0;
}

constexpr std::array<int32_t, 5> kExrCompression = {EXR_NONE, EXR_ZIP, EXR_PIZ, EXR_PXR24, EXR_B44};
constexpr std::array<int32_t, 4> kJpgChroma = {JPEG_SUBSAMPLING_444, JPEG_SUBSAMPLING_422, JPEG_SUBSAMPLING_420,
                                               JPEG_SUBSAMPLING_411};
constexpr std::array<int32_t, 4> kJpgSaveAs = {0, JPEG_BASELINE, JPEG_OPTIMIZE, JPEG_PROGRESSIVE};
constexpr std::array<int32_t, 4> kPngCompression = {PNG_Z_NO_COMPRESSION, PNG_Z_BEST_SPEED,
                                                    PNG_Z_DEFAULT_COMPRESSION, PNG_Z_BEST_COMPRESSION};
constexpr std::array<int32_t, 9> kTiffCompression = {TIFF_NONE,   TIFF_CCITTFAX3, TIFF_CCITTFAX4,
                                                     TIFF_PACKBITS, TIFF_DEFLATE, TIFF_ADOBE_DEFLATE,
                                                     TIFF_LZW,    TIFF_JPEG,      TIFF_LOGLUV};

}  // namespace

int32_t ComputeSaveFlags(std::string_view extension, const OutputSettings& output) {
    if (extension == "bmp") return output.bmpCompression == 1 ? BMP_SAVE_RLE : 0;
    if (extension == "exr") return FlagOf(kExrCompression, output.exrCompression);
    if (extension == "jpg") {
        return output.jpgQuality | FlagOf(kJpgChroma, output.jpgChroma) | FlagOf(kJpgSaveAs, output.jpgSaveAs);
    }
    if (extension == "jxr") return JXR_LOSSLESS;
    if (extension == "png") {
        return FlagOf(kPngCompression, output.pngCompression) | (output.pngInterlaced != 0 ? PNG_INTERLACED : 0);
    }
    if (extension == "tga") return output.tgaCompression == 1 ? TARGA_SAVE_RLE : 0;
    if (extension == "tiff") {
        return FlagOf(kTiffCompression, output.tiffCompression) | (output.tiffColorMode == 1 ? TIFF_CMYK : 0);
    }
    if (extension == "webp") return output.webpQuality == 100 ? WEBP_LOSSLESS : output.webpQuality;
    return 0;
}

}  // namespace tolvane

/*
 * Turns an output extension and the output settings into FreeImage save flags, and lists the
 * depths that some settings can only be written at. A setting's code indexes the matching table
 * below, so each table's order is the order of that setting's codes. DepthDemands adds one demand
 * per restricting option, and DemandedDepths keeps only the depths all of them share, in the first
 * demand's order.
 */
#include "engine/SaveFlags.h"

#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <span>

#include "settings/SettingValues.h"

namespace tolvane {

namespace {

// Flag of a setting code, 0 for a code outside the table.
int32_t FlagOf(std::span<const int32_t> byCode, int32_t code) {
    // A negative code or one past the end gives 0; for example, code 7 against the five EXR
    // entries gives 0.
    return code >= 0 && static_cast<size_t>(code) < byCode.size() ? byCode[static_cast<size_t>(code)] : 0;
}

constexpr std::array<int32_t, 5> kExrCompression = {EXR_NONE, EXR_ZIP, EXR_PIZ, EXR_PXR24, EXR_B44};
constexpr std::array<int32_t, 4> kJpgChroma = {JPEG_SUBSAMPLING_444, JPEG_SUBSAMPLING_422, JPEG_SUBSAMPLING_420,
                                               JPEG_SUBSAMPLING_411};
// Save-as code 0 adds no flag.
constexpr std::array<int32_t, 4> kJpgSaveAs = {0, JPEG_BASELINE, JPEG_OPTIMIZE, JPEG_PROGRESSIVE};
constexpr std::array<int32_t, 4> kPngCompression = {PNG_Z_NO_COMPRESSION, PNG_Z_BEST_SPEED,
                                                    PNG_Z_DEFAULT_COMPRESSION, PNG_Z_BEST_COMPRESSION};
constexpr std::array<int32_t, 9> kTiffCompression = {TIFF_NONE,   TIFF_CCITTFAX3, TIFF_CCITTFAX4,
                                                     TIFF_PACKBITS, TIFF_DEFLATE, TIFF_ADOBE_DEFLATE,
                                                     TIFF_LZW,    TIFF_JPEG,      TIFF_LOGLUV};

}  // namespace

int32_t ComputeSaveFlags(std::string_view extension, const OutputSettings& output) {
    // Only these exact strings match, so any other spelling of an extension, such as "jpeg" or
    // "JPG", falls through to 0.
    if (extension == "bmp") return Is(output.bmpCompression, RleCompression::Rle) ? BMP_SAVE_RLE : 0;
    if (extension == "exr") return FlagOf(kExrCompression, output.exrCompression);
    if (extension == "jpg") {
        // The quality number is ORed in as it stands, next to the subsampling and mode flags.
        return output.jpgQuality | FlagOf(kJpgChroma, output.jpgChroma) | FlagOf(kJpgSaveAs, output.jpgSaveAs);
    }
    // JPEG XR is always saved lossless, whatever the settings say.
    if (extension == "jxr") return JXR_LOSSLESS;
    if (extension == "png") {
        return FlagOf(kPngCompression, output.pngCompression) | (output.pngInterlaced != 0 ? PNG_INTERLACED : 0);
    }
    if (extension == "tga") return Is(output.tgaCompression, RleCompression::Rle) ? TARGA_SAVE_RLE : 0;
    if (extension == "tiff") {
        return FlagOf(kTiffCompression, output.tiffCompression) |
               (Is(output.tiffColorMode, ColourMode::Cmyk) ? TIFF_CMYK : 0);
    }
    // Quality 100 selects the lossless flag; any other quality, say 75, is passed as the number
    // 75.
    if (extension == "webp") return output.webpQuality == 100 ? WEBP_LOSSLESS : output.webpQuality;
    return 0;
}

std::vector<DepthDemand> DepthDemands(std::string_view extension, const OutputSettings& output) {
    using Setting = DepthDemand::Setting;
    std::vector<DepthDemand> demands;
    if (extension == "bmp" && Is(output.bmpCompression, RleCompression::Rle))
        demands.push_back({Setting::Compression, output.bmpCompression, {8, 4}});
    // Besides RLE BMP, only TIFF options restrict the depth.
    if (extension != "tiff") return demands;
    const int32_t compression = output.tiffCompression;
    const int32_t mode = output.tiffColorMode;
    if (Is(compression, TiffCompression::CcittFax3) || Is(compression, TiffCompression::CcittFax4))
        demands.push_back({Setting::Compression, compression, {1}});
    if (Is(compression, TiffCompression::LogLuv)) demands.push_back({Setting::Compression, compression, {96}});
    if (Is(mode, ColourMode::Cmyk)) demands.push_back({Setting::ColourMode, mode, {32}});
    if (Is(mode, ColourMode::Lab)) demands.push_back({Setting::ColourMode, mode, {24}});
    // JPEG-compressed CIELAB comes out in false colours in other readers.
    if (Is(mode, ColourMode::Lab) && Is(compression, TiffCompression::Jpeg))
        demands.push_back({Setting::Compression, compression, {}});
    return demands;
}

std::optional<std::vector<int>> DemandedDepths(std::string_view extension, const OutputSettings& output) {
    const std::vector<DepthDemand> demands = DepthDemands(extension, output);
    // No demand means no restriction (nullopt), which is different from an empty list, where
    // nothing is allowed.
    if (demands.empty()) return std::nullopt;
    std::vector<int> depths = demands.front().depths;
    for (const DepthDemand& demand : demands)
        std::erase_if(depths, [&](int bpp) { return std::ranges::find(demand.depths, bpp) == demand.depths.end(); });
    return depths;
}

}  // namespace tolvane

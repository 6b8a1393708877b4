/*
 * Reads only the headers of AVIF and JPEG XL data to fill in the width and height and return a
 * verdict, without decoding any pixels. The verdict is Unreadable when no decoder can be created
 * and Damaged when parsing fails or a side is zero. For AVIF it is also Damaged when the metadata
 * is too large. Otherwise PlausiblePixelCount, which weighs the pixel count against the byte
 * count, chooses between Accepted and Implausible.
 */
#include <avif/avif.h>
#include <jxl/decode.h>

#include <algorithm>
#include <memory>

#include "codecs/Codecs.h"
#include "formats/PictureGuard.h"

namespace tolvane::codecs {

PictureVerdict CheckAvifHeader(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits& limits) {
    std::unique_ptr<avifDecoder, decltype(&avifDecoderDestroy)> decoder(avifDecoderCreate(), avifDecoderDestroy);
    if (!decoder) return PictureVerdict::Unreadable;
    // The smaller of the caller's pixel limit and libavif's default applies, so the result always
    // fits the 32-bit field.
    decoder->imageSizeLimit = static_cast<uint32_t>(std::min<uint64_t>(limits.maxPixels, AVIF_DEFAULT_IMAGE_SIZE_LIMIT));
    // Caps how many images libavif will take from an image sequence during the parse.
    decoder->imageCountLimit = 1024;
    if (avifDecoderSetIOMemory(decoder.get(), data, size) != AVIF_RESULT_OK) return PictureVerdict::Damaged;
    const avifResult result = avifDecoderParse(decoder.get());
    if (result != AVIF_RESULT_OK) return PictureVerdict::Damaged;
    facts.width = decoder->image->width;
    facts.height = decoder->image->height;
    if (!facts.width || !facts.height) return PictureVerdict::Damaged;
    // The Exif, XMP and ICC sizes are summed and measured against one shared limit.
    if (decoder->image->exif.size + decoder->image->xmp.size + decoder->image->icc.size > limits.maxMetadataBytes)
        return PictureVerdict::Damaged;
    return PlausiblePixelCount(uint64_t{facts.width} * facts.height, size) ? PictureVerdict::Accepted
                                                                 : PictureVerdict::Implausible;
}

// The limits go unused here: only the width and height are read.
PictureVerdict CheckJxlHeader(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits&) {
    std::unique_ptr<JxlDecoder, decltype(&JxlDecoderDestroy)> decoder(JxlDecoderCreate(nullptr), JxlDecoderDestroy);
    if (!decoder) return PictureVerdict::Unreadable;
    if (JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), data, size) != JXL_DEC_SUCCESS)
        return PictureVerdict::Damaged;
    // Closing the input means truncated data ends in an error rather than a request for more
    // input, and either one is reported as Damaged.
    JxlDecoderCloseInput(decoder.get());
    // Basic info is the only event subscribed to, so it must be the first and only result.
    if (JxlDecoderProcessInput(decoder.get()) != JXL_DEC_BASIC_INFO) return PictureVerdict::Damaged;
    JxlBasicInfo info;
    if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS || !info.xsize || !info.ysize)
        return PictureVerdict::Damaged;
    facts.width = info.xsize;
    facts.height = info.ysize;
    return PlausiblePixelCount(uint64_t{facts.width} * facts.height, size) ? PictureVerdict::Accepted
                                                                 : PictureVerdict::Implausible;
}

}  // namespace tolvane::codecs

/*
 * Encodes an 8-bit FreeImage bitmap as AVIF. It first checks there is memory to spare, then copies
 * the pixels into top-down RGB or RGBA rows and converts them into a YUV avifImage tagged with a
 * colour profile or sRGB and carrying Exif and XMP. It then encodes with one fixed quantizer and
 * writes the bytes to the stream. Quality 100 switches to 4:4:4 with the identity matrix, so the
 * RGB values are stored without a colour conversion.
 */
#include "codecs/Codecs.h"

#include <avif/avif.h>

#include <algorithm>
#include <memory>

namespace tolvane::codecs {

namespace {

// The encoder's quantizer for a quality of 1 to 100: 100 is 0 (lossless),
// 1 is close to the worst, 63.
int Quantizer(int quality) {
    const int q = std::clamp(quality, 1, 100);
    // Rounds to the nearest step, with 63 as the worst: quality 60 gives (40*63+50)/100 = 25,
    // quality 100 gives 0, and quality 1 gives (99*63+50)/100 = 62.
    return ((100 - q) * AVIF_QUANTIZER_WORST_QUALITY + 50) / 100;
}

avifPixelFormat ChromaFormat(int chroma) {
    if (chroma == 444) return AVIF_PIXEL_FORMAT_YUV444;
    if (chroma == 422) return AVIF_PIXEL_FORMAT_YUV422;
    // Any other value, 0 included, falls back to 4:2:0.
    return AVIF_PIXEL_FORMAT_YUV420;
}

// The encoder's working memory: measured at 15 bytes a pixel for a 268
// megapixel picture.
constexpr uint64_t kWorkingBytesPerPixel = 20;

}  // namespace

bool WriteAvif(FIBITMAP* bitmap, const AvifEncoding& encoding, const EmbeddedItems& items, FILE* stream) {
    if (!bitmap || !stream || FreeImage_GetImageType(bitmap) != FIT_BITMAP) return false;
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    if (bpp != 24 && bpp != 32) return false;
    const bool lossless = encoding.quality >= 100;
    const uint64_t pixels = uint64_t{FreeImage_GetWidth(bitmap)} * FreeImage_GetHeight(bitmap);
    // The estimate is checked before any pixel copy is made: a 100 megapixel picture asks for
    // 2,000,000,000 bytes.
    if (!MemoryToSpare(pixels * kWorkingBytesPerPixel)) return false;
    RgbRows rows;
    // Alpha is kept only for 32-bit bitmaps, and only when it is asked for or some pixel is
    // transparent; otherwise the rows have 3 channels.
    if (!TopDownRgb(bitmap, bpp == 32 && (encoding.alpha || HasTransparency(bitmap)), rows)) return false;

    const std::unique_ptr<avifImage, decltype(&avifImageDestroy)> image(
        avifImageCreate(FreeImage_GetWidth(bitmap), FreeImage_GetHeight(bitmap), 8,
                        lossless ? AVIF_PIXEL_FORMAT_YUV444 : ChromaFormat(encoding.chroma)),
        avifImageDestroy);
    if (!image) return false;
    image->yuvRange = AVIF_RANGE_FULL;
    image->matrixCoefficients = lossless ? AVIF_MATRIX_COEFFICIENTS_IDENTITY : AVIF_MATRIX_COEFFICIENTS_BT601;
    // An embedded ICC profile takes the place of the BT.709/sRGB tags set in the other branch.
    if (!items.iccProfile.empty()) {
        avifImageSetProfileICC(image.get(), reinterpret_cast<const uint8_t*>(items.iccProfile.data()),
                               items.iccProfile.size());
    } else {
        image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
        image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
    }
    if (!items.exif.empty())
        avifImageSetMetadataExif(image.get(), reinterpret_cast<const uint8_t*>(items.exif.data()), items.exif.size());
    if (!items.xmp.empty())
        avifImageSetMetadataXMP(image.get(), reinterpret_cast<const uint8_t*>(items.xmp.data()), items.xmp.size());

    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image.get());
    rgb.format = rows.channels == 4 ? AVIF_RGB_FORMAT_RGBA : AVIF_RGB_FORMAT_RGB;
    rgb.depth = 8;
    rgb.pixels = rows.bytes.data();
    rgb.rowBytes = static_cast<uint32_t>(rows.stride);
    if (avifImageRGBToYUV(image.get(), &rgb) != AVIF_RESULT_OK) return false;
    // The RGB copy is released once it is in YUV form, so it does not sit in memory beside the
    // encoder's working memory.
    rows.bytes = {};

    const std::unique_ptr<avifEncoder, decltype(&avifEncoderDestroy)> encoder(avifEncoderCreate(),
                                                                             avifEncoderDestroy);
    if (!encoder) return false;
    // Neither tiles nor the codec's row threads, which would give more
    // threads work but make the file depend on how many files the run
    // converts at once; the threads it keeps give the same file as one.
    encoder->maxThreads = EncoderThreads(encoding.threads);
    if (encoder->maxThreads > 1) avifEncoderSetCodecSpecificOption(encoder.get(), "row-mt", "0");
    encoder->speed = std::clamp(encoding.speed, AVIF_SPEED_SLOWEST, AVIF_SPEED_FASTEST);
    // Setting the minimum and maximum to the same value pins the encoder to a single quantizer for
    // colour.
    encoder->minQuantizer = encoder->maxQuantizer = Quantizer(encoding.quality);
    // Alpha is always quantized losslessly, whatever the colour quality.
    encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = AVIF_QUANTIZER_LOSSLESS;

    avifRWData output = AVIF_DATA_EMPTY;
    const bool encoded = avifEncoderWrite(encoder.get(), image.get(), &output) == AVIF_RESULT_OK;
    // The output buffer is freed on the next line whether or not the write succeeded.
    const bool written = encoded && std::fwrite(output.data, 1, output.size, stream) == output.size;
    avifRWDataFree(&output);
    return written;
}

}  // namespace tolvane::codecs

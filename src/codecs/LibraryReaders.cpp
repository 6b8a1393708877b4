/*
 * Decodes AVIF and JPEG XL bytes into 8-bit FreeImage bitmaps, RGBA when the picture has alpha and
 * RGB otherwise, and can also gather the ICC profile, Exif and XMP into ImageMetadata. Both
 * decoders finish in FromRows, which turns the libraries' top-first rows into FreeImage scan
 * lines. AVIF rotation and mirroring are applied here through ApplyOrientation, whereas libjxl
 * returns the JPEG XL picture already turned. In either case metadata->orientationReset is set
 * when the picture was turned.
 */
#include "codecs/Codecs.h"

#include <avif/avif.h>
#include <jxl/decode.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "formats/LibraryDecoder.h"
#include "formats/PictureGuard.h"
#include "formats/png/PngMetadataReader.h"

namespace tolvane::codecs {

namespace {

// A bitmap of the image library from rows of 8-bit RGB or RGBA, top row first.
Bitmap FromRows(const uint8_t* pixels, size_t stride, uint32_t width, uint32_t height, bool alpha) {
    // A failed allocation returns the empty bitmap, which callers test with `!bitmap`.
    Bitmap bitmap(FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), alpha ? 32 : 24));
    if (!bitmap) return bitmap;
    const unsigned channels = alpha ? 4 : 3;
    for (uint32_t y = 0; y < height; ++y) {
        // Rows may be padded beyond width*channels; only the first width*channels bytes of each
        // row are read.
        const uint8_t* in = pixels + y * stride;
        BYTE* out = FreeImage_GetScanLine(bitmap.get(), static_cast<int>(height - 1 - y));
        for (uint32_t x = 0; x < width; ++x, in += channels, out += channels) {
            // The FI_RGBA_* indices place each channel where FreeImage expects it on this
            // platform.
            out[FI_RGBA_RED] = in[0];
            out[FI_RGBA_GREEN] = in[1];
            out[FI_RGBA_BLUE] = in[2];
            if (alpha) out[FI_RGBA_ALPHA] = in[3];
        }
    }
    return bitmap;
}

}  // namespace

Bitmap DecodeAvif(const std::vector<uint8_t>& bytes, ImageMetadata* metadata) {
    std::unique_ptr<avifDecoder, decltype(&avifDecoderDestroy)> decoder(avifDecoderCreate(), avifDecoderDestroy);
    if (!decoder) return Bitmap();
    const PictureLimits limits = InputPictureLimits();
    // These are the same limits the header check applies, so decoding refuses what the check would
    // have refused.
    decoder->imageSizeLimit = static_cast<uint32_t>(std::min<uint64_t>(limits.maxPixels, AVIF_DEFAULT_IMAGE_SIZE_LIMIT));
    decoder->imageCountLimit = 1024;
    // NextImage decodes only the first image, even in a sequence.
    if (avifDecoderSetIOMemory(decoder.get(), bytes.data(), bytes.size()) != AVIF_RESULT_OK ||
        avifDecoderParse(decoder.get()) != AVIF_RESULT_OK || avifDecoderNextImage(decoder.get()) != AVIF_RESULT_OK)
        return Bitmap();
    const avifImage* image = decoder->image;
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    // An alpha plane is kept even when every pixel is opaque.
    const bool alpha = image->alphaPlane != nullptr;
    rgb.format = alpha ? AVIF_RGB_FORMAT_RGBA : AVIF_RGB_FORMAT_RGB;
    rgb.depth = 8;
    avifRGBImageAllocatePixels(&rgb);
    // The deleter frees only the pixel buffer, not the stack-held rgb struct, and it runs on every
    // return, including a failed conversion.
    std::unique_ptr<avifRGBImage, decltype(&avifRGBImageFreePixels)> owner(&rgb, avifRGBImageFreePixels);
    if (!rgb.pixels || avifImageYUVToRGB(image, &rgb) != AVIF_RESULT_OK) return Bitmap();
    Bitmap bitmap = FromRows(rgb.pixels, rgb.rowBytes, rgb.width, rgb.height, alpha);
    if (!bitmap) return bitmap;
    if (metadata) {
        if (image->icc.size) AddIccProfile(*metadata, std::string(reinterpret_cast<const char*>(image->icc.data), image->icc.size));
        if (image->exif.size) AddExif(*metadata, {reinterpret_cast<const char*>(image->exif.data), image->exif.size});
        if (image->xmp.size) metadata->xmp.assign(reinterpret_cast<const char*>(image->xmp.data), image->xmp.size);
    }
    // The container's turn comes before its mirror.
    bool turned = false;
    if (image->transformFlags & AVIF_TRANSFORM_IROT) {
        // The angle counts quarter turns and is masked to 0 to 3. Angle 1 maps to Exif orientation
        // 8, angle 2 to 3 and angle 3 to 6, while 0 leaves the picture as it is.
        const int quarter = image->irot.angle & 3;  // counter-clockwise
        const int orientation[4] = {1, 8, 3, 6};
        bitmap = ApplyOrientation(std::move(bitmap), orientation[quarter]);
        turned = quarter != 0;
    }
    // If rotation failed, `bitmap` is empty and the mirror step is skipped. Mirror mode 0 maps to
    // Exif orientation 4, and any other mode maps to 2.
    if (bitmap && (image->transformFlags & AVIF_TRANSFORM_IMIR)) {
        bitmap = ApplyOrientation(std::move(bitmap), image->imir.mode == 0 ? 4 : 2);
        turned = true;
    }
    // Set only when a turn or mirror actually changed the picture; a zero angle alone leaves the
    // flag untouched.
    if (metadata && turned) metadata->orientationReset = true;
    return bitmap;
}

Bitmap DecodeJxl(const std::vector<uint8_t>& bytes, ImageMetadata* metadata) {
    std::unique_ptr<JxlDecoder, decltype(&JxlDecoderDestroy)> decoder(JxlDecoderCreate(nullptr), JxlDecoderDestroy);
    if (!decoder ||
        JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE) !=
            JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), bytes.data(), bytes.size()) != JXL_DEC_SUCCESS)
        return Bitmap();
    JxlDecoderCloseInput(decoder.get());
    JxlBasicInfo info{};
    // The format starts at 4 channels and is narrowed at the basic info event, which comes before
    // the buffer request that reads it.
    JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    std::vector<uint8_t> pixels;
    const uint64_t maxPixels = InputPictureLimits().maxPixels;
    for (;;) {
        switch (JxlDecoderProcessInput(decoder.get())) {
            case JXL_DEC_BASIC_INFO:
                // Zero sides or too many pixels are refused before any pixel buffer is allocated.
                if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS ||
                    uint64_t{info.xsize} * info.ysize > maxPixels || !info.xsize || !info.ysize)
                    return Bitmap();
                format.num_channels = info.alpha_bits ? 4 : 3;
                break;
            case JXL_DEC_COLOR_ENCODING: {
                size_t size = 0;
                // The profile is read only when metadata is wanted and its size is within the
                // limit; a failed read is skipped and decoding goes on.
                if (metadata &&
                    JxlDecoderGetICCProfileSize(decoder.get(), nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) ==
                        JXL_DEC_SUCCESS &&
                    size > 0 && size <= InputPictureLimits().maxMetadataBytes) {
                    std::string profile(size, '\0');
                    if (JxlDecoderGetColorAsICCProfile(decoder.get(), nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                                       reinterpret_cast<uint8_t*>(profile.data()), size) == JXL_DEC_SUCCESS)
                        AddIccProfile(*metadata, std::move(profile));
                }
                break;
            }
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
                size_t size = 0;
                // The decoder gives the buffer size for this exact format, so `pixels` matches the
                // channel count chosen at basic info.
                if (JxlDecoderImageOutBufferSize(decoder.get(), &format, &size) != JXL_DEC_SUCCESS) return Bitmap();
                pixels.resize(size);
                if (JxlDecoderSetImageOutBuffer(decoder.get(), &format, pixels.data(), size) != JXL_DEC_SUCCESS)
                    return Bitmap();
                break;
            }
            case JXL_DEC_FULL_IMAGE: {
                // The decoder has applied the orientation already: the size is the turned one.
                const bool turned = info.orientation >= JXL_ORIENT_TRANSPOSE;
                const uint32_t width = turned ? info.ysize : info.xsize;
                const uint32_t height = turned ? info.xsize : info.ysize;
                // A buffer shorter than the turned picture is refused before FromRows reads from
                // it.
                if (pixels.size() < size_t{width} * height * format.num_channels) return Bitmap();
                if (metadata && info.orientation != JXL_ORIENT_IDENTITY) metadata->orientationReset = true;
                // The format has no alignment, so the stride is exactly width times channels.
                return FromRows(pixels.data(), size_t{width} * format.num_channels, width, height,
                                format.num_channels == 4);
            }
            default: return Bitmap();  // an error, or the input ended early
        }
    }
}

}  // namespace tolvane::codecs

/*
 * Encodes a FreeImage bitmap as JPEG XL through libjxl. It checks there is memory to spare, then
 * copies the pixels into top-down rows of 8 or 16 bits. It describes them in the basic info
 * together with the orientation, gives the encoder an ICC profile or sRGB and optional Exif and
 * XMP boxes, and adds a single frame. It then closes the input and drains the encoder's output in
 * 1 MiB pieces. Quality 100 gives a lossless frame, and lower qualities are mapped to a distance
 * by JxlDistance.
 */
#include "codecs/Codecs.h"

#include <jxl/encode_cxx.h>
#include <jxl/thread_parallel_runner_cxx.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tolvane::codecs {

namespace {

// The upper bound on the distance that JxlDistance hands the encoder.
constexpr float kLargestDistance = 25.0f;
// The encoder's working memory, which grows faster than the picture:
// measured at 55 bytes a pixel for 16 megapixels and 83 for 268.
constexpr uint64_t kWorkingBytesPerPixel = 96;

bool Ok(JxlEncoderStatus status) { return status == JXL_ENC_SUCCESS; }

bool AddBox(JxlEncoder* encoder, const char* type, const std::string& contents) {
    // Empty contents add no box and count as success, so the caller can pass Exif and XMP
    // unconditionally.
    return contents.empty() ||
           Ok(JxlEncoderAddBox(encoder, type, reinterpret_cast<const uint8_t*>(contents.data()), contents.size(),
                               JXL_FALSE));
}

bool WriteAll(JxlEncoder* encoder, FILE* stream) {
    std::vector<uint8_t> buffer(1 << 20);
    for (;;) {
        uint8_t* next = buffer.data();
        size_t room = buffer.size();
        const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder, &next, &room);
        // `room` is what the encoder left unused, so `produced` is how much it wrote. It is
        // written out before the status is tested, so the partial output that comes with
        // NEED_MORE_OUTPUT is not lost.
        const size_t produced = buffer.size() - room;
        if (produced && std::fwrite(buffer.data(), 1, produced, stream) != produced) return false;
        if (status == JXL_ENC_SUCCESS) return true;
        // Any status other than success or "need more output" ends the write as a failure.
        if (status != JXL_ENC_NEED_MORE_OUTPUT) return false;
    }
}

// libjxl's distance for a quality of 1 to 99: 90 is 1.0, visually lossless.
float JxlDistance(int quality) {
    const int q = std::clamp(quality, 1, 99);
    // Linear from 30 up: quality 90 gives 0.1+10*0.09 = 1.0, and 30 gives 6.4. Below 30 it grows
    // exponentially: 29 gives about 6.59, 5 gives about 22.0, and 1 to 4 exceed 25 and are capped.
    // Quality 100 never reaches this function, because the lossless branch handles it.
    const float distance = q >= 30 ? 0.1f + static_cast<float>(100 - q) * 0.09f
                                   : 6.4f + std::pow(2.5f, static_cast<float>(30 - q) / 5.0f) / 6.25f;
    return std::min(distance, kLargestDistance);
}

}  // namespace

bool WriteJxl(FIBITMAP* bitmap, const JxlEncoding& encoding, const EmbeddedItems& items, FILE* stream) {
    if (!bitmap || !stream) return false;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    // Alpha is possible only for 16-bit RGBA or 32-bit bitmaps, and it is kept only when asked for
    // or some pixel is transparent.
    const bool withAlpha = (type == FIT_RGBA16 || (type == FIT_BITMAP && FreeImage_GetBPP(bitmap) == 32)) &&
                           (encoding.alpha || HasTransparency(bitmap));
    const uint64_t pixels = uint64_t{FreeImage_GetWidth(bitmap)} * FreeImage_GetHeight(bitmap);
    if (!MemoryToSpare(pixels * kWorkingBytesPerPixel)) return false;
    RgbRows rows;
    if (!TopDownRgb(bitmap, withAlpha, rows)) return false;
    const bool lossless = encoding.quality >= 100;

    const JxlEncoderPtr encoder = JxlEncoderMake(nullptr);
    if (!encoder) return false;
    // One thread needs no runner; the encoder then works on the caller's.
    const int threads = EncoderThreads(encoding.threads);
    JxlThreadParallelRunnerPtr runner;
    if (threads > 1) {
        // One runner with `threads` workers is shared by the whole encode; the encoder is handed
        // it before any frame is added.
        runner = JxlThreadParallelRunnerMake(nullptr, static_cast<size_t>(threads));
        if (!runner || !Ok(JxlEncoderSetParallelRunner(encoder.get(), JxlThreadParallelRunner, runner.get())))
            return false;
    }

    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = FreeImage_GetWidth(bitmap);
    info.ysize = FreeImage_GetHeight(bitmap);
    info.bits_per_sample = static_cast<uint32_t>(rows.bitsPerChannel);
    info.num_color_channels = 3;
    info.num_extra_channels = withAlpha ? 1 : 0;
    // Alpha gets the same sample depth as the colour channels.
    info.alpha_bits = withAlpha ? info.bits_per_sample : 0;
    // Lossless keeps the samples as they are; lossy works in the encoder's
    // own colour space.
    info.uses_original_profile = lossless ? JXL_TRUE : JXL_FALSE;
    // Readers turn the picture by the header's orientation, not the Exif
    // box's; the two say the same, as in the formats that hold Exif alone.
    info.orientation = static_cast<JxlOrientation>(std::clamp(items.orientation, 1, 8));
    if (!Ok(JxlEncoderSetBasicInfo(encoder.get(), &info))) return false;
    if (!items.iccProfile.empty()) {
        if (!Ok(JxlEncoderSetICCProfile(encoder.get(), reinterpret_cast<const uint8_t*>(items.iccProfile.data()),
                                        items.iccProfile.size())))
            return false;
    } else {
        JxlColorEncoding srgb;
        // JXL_FALSE here means colour, not grayscale, sRGB.
        JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
        if (!Ok(JxlEncoderSetColorEncoding(encoder.get(), &srgb))) return false;
    }
    if (!items.exif.empty() || !items.xmp.empty()) {
        // Boxes must be enabled on the encoder before AddBox can add any.
        if (!Ok(JxlEncoderUseBoxes(encoder.get()))) return false;
        // The Exif box starts with the offset of the TIFF header: 0.
        if (!AddBox(encoder.get(), "Exif", items.exif.empty() ? std::string() : std::string(4, '\0') + items.exif) ||
            !AddBox(encoder.get(), "xml ", items.xmp))
            return false;
    }

    JxlEncoderFrameSettings* frame = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
    // Effort is clamped to the range 1 to 9 accepted here.
    if (!frame || !Ok(JxlEncoderFrameSettingsSetOption(frame, JXL_ENC_FRAME_SETTING_EFFORT,
                                                       std::clamp(encoding.effort, 1, 9))))
        return false;
    if (lossless ? !Ok(JxlEncoderSetFrameLossless(frame, JXL_TRUE))
                 : !Ok(JxlEncoderSetFrameDistance(frame, JxlDistance(encoding.quality))))
        return false;
    const JxlPixelFormat format{static_cast<uint32_t>(rows.channels),
                                rows.bitsPerChannel == 16 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    if (!Ok(JxlEncoderAddImageFrame(frame, &format, rows.bytes.data(), rows.bytes.size()))) return false;
    // libjxl no longer needs the caller's buffer once the frame is added, so the copy is dropped
    // before the encoder produces output.
    rows.bytes = {};
    // Closing the input tells the encoder no more frames follow, which lets WriteAll run through
    // to JXL_ENC_SUCCESS.
    JxlEncoderCloseInput(encoder.get());
    return WriteAll(encoder.get(), stream);
}

}  // namespace tolvane::codecs

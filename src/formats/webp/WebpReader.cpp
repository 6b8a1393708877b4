// WebP: recognised by its RIFF form; checked by its chunk list and the
// library's header parse.

#include <webp/decode.h>

#include <cstring>

#include "formats/ByteOrder.h"
#include "formats/InputReaders.h"
#include "formats/LibraryDecoder.h"

namespace tolvane {

namespace {

bool Recognise(const uint8_t* head, size_t size) {
    return size >= 12 && !std::memcmp(head, "RIFF", 4) && !std::memcmp(head + 8, "WEBP", 4);
}

const char* Signature(const uint8_t*, size_t) { return "WEBP"; }

PictureVerdict Check(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits& limits) {
    // Twenty bytes cover the twelve-byte RIFF header and the first chunk's eight-byte header.
    if (size < 20 || std::memcmp(data + 8, "WEBP", 4) != 0) return PictureVerdict::Damaged;
    const uint64_t riff = Little32(data + 4);
    // The RIFF size counts from byte 8, so the form ends at riff + 8 and must fit in the file; at
    // least 12 leaves room for "WEBP" and one chunk header.
    if (riff + 8 > size || riff < 12) return PictureVerdict::Damaged;
    uint64_t metadata = 0;
    // Chunks are walked while a whole eight-byte header still lies inside the form.
    for (uint64_t pos = 12; pos + 8 <= riff + 8;) {
        const uint64_t length = Little32(data + pos + 4);
        // Written as a subtraction, so that a huge length cannot overflow; a payload running past
        // the form's end is refused.
        if (length > riff + 8 - pos - 8) return PictureVerdict::Damaged;
        if (!std::memcmp(data + pos, "ICCP", 4) || !std::memcmp(data + pos, "EXIF", 4) ||
            !std::memcmp(data + pos, "XMP ", 4))
            metadata += length;
        // An odd payload is followed by one pad byte: a length of 5 at position 12 moves to 26.
        pos += 8 + length + (length & 1);
    }
    // Only the ICCP, EXIF and XMP payloads count towards the metadata limit.
    if (metadata > limits.maxMetadataBytes) return PictureVerdict::Damaged;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK || features.width <= 0 || features.height <= 0)
        return PictureVerdict::Damaged;
    facts.width = static_cast<uint32_t>(features.width);
    facts.height = static_cast<uint32_t>(features.height);
    facts.channels = features.has_alpha ? 4 : 3;
    facts.colour = ColourModel::Rgb;
    // Widened before multiplying, so 65535 × 65535 cannot wrap in 32 bits.
    return PlausiblePixelCount(uint64_t{facts.width} * facts.height, size) ? PictureVerdict::Accepted
                                                                 : PictureVerdict::Implausible;
}


// Eight bits per channel, so an image with alpha counts 32 bits a pixel.
uint64_t PeakBytes(const PictureFacts& facts) { return DecodedPeakBytes(facts, facts.channels * 8.0); }

Bitmap Decode(std::vector<uint8_t>& bytes, uint32_t, const PictureLimits&, ImageMetadata* metadata, Failure*) {
    return DecodeWithImageLibrary(FIF_WEBP, LibraryQuirk::Webp, bytes, metadata);
}

}  // namespace

extern const InputReader kWebpReader{
    .family = "webp",
    .extensions = "webp",
    .description = "WebP File",
    .yields = kYieldsIcc | kYieldsExif | kYieldsXmp,
    .recognise = Recognise,
    .signature = Signature,
    .check = Check,
    .peakBytes = PeakBytes,
    .decode = Decode,
};

}  // namespace tolvane

// GIF: recognised by its version; checked up to the first image
// descriptor.

#include <algorithm>
#include <cstring>

#include "formats/ByteOrder.h"
#include "formats/InputReaders.h"
#include "formats/LibraryDecoder.h"

namespace tolvane {

namespace {

bool Recognise(const uint8_t* head, size_t size) {
    return size >= 6 && (!std::memcmp(head, "GIF87a", 6) || !std::memcmp(head, "GIF89a", 6));
}

const char* Signature(const uint8_t* head, size_t) { return head[4] == '7' ? "GIF87A" : "GIF89A"; }

PictureVerdict Check(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits&) {
    if (size < 13) return PictureVerdict::Damaged;
    facts.channels = 4;
    facts.colour = ColourModel::Palette;
    const uint32_t screenWidth = Little16(data + 6);
    const uint32_t screenHeight = Little16(data + 8);
    size_t pos = 13;
    if (data[10] & 0x80) pos += 3 * (size_t{2} << (data[10] & 7));
    while (pos < size) {
        if (data[pos] == 0x21) {  // an extension: label, then blocks up to an empty one
            pos += 2;
            while (pos < size && data[pos] != 0) pos += 1 + size_t{data[pos]};
            ++pos;
            continue;
        }
        if (data[pos] != 0x2C || pos + 10 > size) return PictureVerdict::Damaged;
        facts.width = Little16(data + pos + 5);
        facts.height = Little16(data + pos + 7);
        if (facts.width == 0 || facts.height == 0) return PictureVerdict::Damaged;
        // Decoders that compose frames allocate the whole screen: it is held
        // to the budget through the larger of the two.
        facts.width = std::max(facts.width, screenWidth);
        facts.height = std::max(facts.height, screenHeight);
        // Each code of at least 3 bits gives at most 4096 pixels.
        const uint64_t codes = (size - pos) * 8 / 3 + 1;
        const uint64_t framePixels = uint64_t{Little16(data + pos + 5)} * Little16(data + pos + 7);
        return framePixels <= codes * 4096 ? PictureVerdict::Accepted : PictureVerdict::Implausible;
    }
    return PictureVerdict::Damaged;  // no image before the end
}


uint64_t PeakBytes(const PictureFacts& facts) { return DecodedPeakBytes(facts, 32); }

Bitmap Decode(std::vector<uint8_t>& bytes, uint32_t, const PictureLimits&, ImageMetadata* metadata, Failure*) {
    return DecodeWithImageLibrary(FIF_GIF, LibraryQuirk::None, bytes, metadata);
}

}  // namespace

extern const InputReader kGifReader{
    .family = "gif",
    .extensions = "gif",
    .description = "GIF File",
    .yields = 0,
    .recognise = Recognise,
    .signature = Signature,
    .check = Check,
    .peakBytes = PeakBytes,
    .decode = Decode,
};

}  // namespace tolvane

// JPEG XL: recognised by its codestream or container signature; checked
// and decoded by libjxl in the codec module (CodecReaders.h).

#include <cstring>

#include "formats/CodecReaders.h"
#include "formats/InputReaders.h"

namespace tolvane {

namespace {

// Accepts either a bare codestream whose first two bytes are 0xFF 0x0A, or the whole 12-byte
// container box; a head shorter than 2 bytes matches neither.
bool Recognise(const uint8_t* head, size_t size) {
    static const uint8_t kJxlBox[12] = {0, 0, 0, 12, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    return (size >= 2 && head[0] == 0xFF && head[1] == 0x0A) || (size >= 12 && !std::memcmp(head, kJxlBox, 12));
}

const char* Signature(const uint8_t*, size_t) { return "JXL"; }

// Without the codec module every file is judged Unreadable; with it, checkJxl alone fills `facts`.
PictureVerdict Check(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits& limits) {
    const CodecReaderEntryPoints* codecs = CodecReaders();
    return codecs ? codecs->checkJxl(data, size, facts, limits) : PictureVerdict::Unreadable;
}

// Passes channels times 8, so 4 channels give 32, the figure the GIF reader passes for its 4
// channels.
uint64_t PeakBytes(const PictureFacts& facts) { return DecodedPeakBytes(facts, facts.channels * 8.0); }

// With no codec module this returns an empty Bitmap and leaves `failure` unset.
Bitmap Decode(std::vector<uint8_t>& bytes, uint32_t, const PictureLimits&, ImageMetadata* metadata, Failure*) {
    const CodecReaderEntryPoints* codecs = CodecReaders();
    return codecs ? codecs->decodeJxl(bytes, metadata) : Bitmap();
}

// The same null test that Check and Decode repeat on each call.
bool Available() { return CodecReaders() != nullptr; }

}  // namespace

extern const InputReader kJxlReader{
    .family = "jxl",
    .extensions = "jxl",
    .description = "JPEG XL File",
    .yields = kYieldsIcc | kYieldsExif | kYieldsXmp,
    .recognise = Recognise,
    .signature = Signature,
    .check = Check,
    .peakBytes = PeakBytes,
    .decode = Decode,
    .available = Available,
};

}  // namespace tolvane

// AVIF: recognised by its file-type box; checked and decoded by libavif in
// the codec module (CodecReaders.h).

#include <cstring>

#include "formats/CodecReaders.h"
#include "formats/InputReaders.h"

namespace tolvane {

namespace {

// Skips the four-byte box size and needs the "ftyp" box type followed by the major brand "avif";
// other major brands are not recognised.
bool Recognise(const uint8_t* head, size_t size) { return size >= 12 && !std::memcmp(head + 4, "ftypavif", 8); }

const char* Signature(const uint8_t*, size_t) { return "AVIF"; }

PictureVerdict Check(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits& limits) {
    const CodecReaderEntryPoints* codecs = CodecReaders();
    // Without the codec module the picture is Unreadable rather than damaged.
    return codecs ? codecs->checkAvif(data, size, facts, limits) : PictureVerdict::Unreadable;
}

uint64_t PeakBytes(const PictureFacts& facts) { return DecodedPeakBytes(facts, facts.channels * 8.0); }

Bitmap Decode(std::vector<uint8_t>& bytes, uint32_t, const PictureLimits&, ImageMetadata* metadata, Failure*) {
    const CodecReaderEntryPoints* codecs = CodecReaders();
    // An empty Bitmap when the codec module is absent; the reader's other arguments are not used.
    return codecs ? codecs->decodeAvif(bytes, metadata) : Bitmap();
}

// The reader reports itself unavailable when the codec module cannot be had, so its format is not
// offered.
bool Available() { return CodecReaders() != nullptr; }

}  // namespace

extern const InputReader kAvifReader{
    .family = "avif",
    .extensions = "avif",
    .description = "AV1 Image File",
    .yields = kYieldsIcc | kYieldsExif | kYieldsXmp,
    .recognise = Recognise,
    .signature = Signature,
    .check = Check,
    .peakBytes = PeakBytes,
    .decode = Decode,
    .available = Available,
};

}  // namespace tolvane

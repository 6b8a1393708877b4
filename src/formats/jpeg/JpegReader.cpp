// JPEG: recognised by its start-of-image marker and the next marker's
// first byte; checked by walking the segments to the frame header.

#include <algorithm>

#include "formats/ByteOrder.h"
#include "formats/InputReaders.h"
#include "formats/LibraryDecoder.h"

namespace tolvane {

namespace {

bool Recognise(const uint8_t* head, size_t size) {
    return size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

const char* Signature(const uint8_t* head, size_t size) {
    static const uint8_t kJfif[8] = {0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01};
    static const uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0x00, 0x00};
    if (size < 4) return nullptr;
    switch (head[3]) {
        case 0xDB: return "JPG";
        case 0xEE: return "JPEG";
        case 0xE0: return size >= 12 && std::equal(kJfif, kJfif + 8, head + 4) ? "JPEG/JFIF" : nullptr;
        case 0xE1: return size >= 12 && std::equal(kExif, kExif + 6, head + 6) ? "JPEG/EXIF" : nullptr;
        default: return nullptr;
    }
}

// Every 8 x 8 block of the first component takes at least one bit of the
// first scan, so a file holds at most 512 pixels for each of its bytes.
constexpr uint64_t kJpegPixelsPerByte = 512;

PictureVerdict Check(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits&) {
    for (size_t pos = 2; pos + 4 <= size;) {
        if (data[pos] != 0xFF) return PictureVerdict::Damaged;
        const uint8_t marker = data[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || (marker >= 0xD0 && marker <= 0xD7)) break;
        const uint32_t length = Big16(data + pos + 2);
        if (length < 2 || length > size - pos - 2) return PictureVerdict::Damaged;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 8) return PictureVerdict::Damaged;
            facts.bitsPerSample = data[pos + 4];
            facts.height = Big16(data + pos + 5);
            facts.width = Big16(data + pos + 7);
            facts.channels = data[pos + 9];
            facts.colour = facts.channels == 1 ? ColourModel::Grey
                           : facts.channels == 4 ? ColourModel::Cmyk
                                                 : ColourModel::YCbCr;
            // A height of 0 is given later in the data, past any check.
            if (facts.width == 0 || facts.height == 0) return PictureVerdict::Damaged;
            if (uint64_t{facts.width} * facts.height > uint64_t{size} * kJpegPixelsPerByte)
                return PictureVerdict::Implausible;
            return PictureVerdict::Accepted;
        }
        pos += 2 + length;
    }
    return PictureVerdict::Damaged;  // no frame header before the image data
}

uint64_t PeakBytes(const PictureFacts& facts) {
    return DecodedPeakBytes(facts, facts.channels == 1 ? 8 : 24);
}

// The decoder fills a picture whose data ends early with grey and says
// nothing; a file without its end marker after the scan data is cut off.
// The scan is found by walking the segments, as an Exif thumbnail holds a
// scan and an end marker of its own.
bool JpegEnds(const std::vector<uint8_t>& bytes) {
    size_t pos = 2;
    while (pos + 4 <= bytes.size() && bytes[pos] == 0xFF && bytes[pos + 1] != 0xDA) {
        if (bytes[pos + 1] == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        pos += 2 + (size_t{bytes[pos + 2]} << 8 | bytes[pos + 3]);
    }
    if (pos >= bytes.size()) return false;
    static const uint8_t kEnd[2] = {0xFF, 0xD9};
    return std::search(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end(), kEnd, kEnd + 2) != bytes.end();
}

Bitmap Decode(std::vector<uint8_t>& bytes, uint32_t, const PictureLimits&, ImageMetadata* metadata,
              Failure* failure) {
    if (!JpegEnds(bytes)) {
        NoteFailure(failure, MakeFailure(FailureId::Damaged, "the data ends too early"));
        return Bitmap();
    }
    return DecodeWithImageLibrary(FIF_JPEG, LibraryQuirk::Jpeg, bytes, metadata);
}

}  // namespace

extern const InputReader kJpegReader{
    .family = "jpg",
    .extensions = "jpg,jpeg,jpe,jif",
    .description = "JPEG File",
    .drawable = true,
    .yields = kYieldsIcc | kYieldsExif | kYieldsXmp | kYieldsDensity,
    .recognise = Recognise,
    .signature = Signature,
    .check = Check,
    .peakBytes = PeakBytes,
    .decode = Decode,
};

}  // namespace tolvane

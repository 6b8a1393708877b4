// BMP: recognised by "BM"; checked by its file and info headers, the rows
// the header promises held against the bytes there are.

#include "formats/ByteOrder.h"
#include "formats/InputReaders.h"
#include "formats/LibraryDecoder.h"

namespace tolvane {

namespace {

bool Recognise(const uint8_t* head, size_t size) { return size >= 2 && head[0] == 'B' && head[1] == 'M'; }

const char* Signature(const uint8_t*, size_t) { return "BMP"; }

PictureVerdict Check(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits&) {
    // 26 bytes reach the bit depth of the 12-byte core header that follows the 14-byte file
    // header.
    if (size < 26) return PictureVerdict::Damaged;
    const uint32_t offset = Little32(data + 10);
    const uint32_t headerSize = Little32(data + 14);
    int64_t width = 0, height = 0;
    uint32_t bpp = 0, compression = 0;
    // The 12-byte OS/2 core header holds 16-bit dimensions.
    if (headerSize == 12) {
        width = Little16(data + 18);
        height = Little16(data + 20);
        bpp = Little16(data + 24);
    } else if (headerSize >= 40 && size >= 34) {
        width = static_cast<int32_t>(Little32(data + 18));
        height = static_cast<int32_t>(Little32(data + 22));
        bpp = Little16(data + 28);
        compression = Little32(data + 30);
    } else {
        return PictureVerdict::Damaged;
    }
    // int64_t keeps the negation of the most negative 32-bit height from overflowing.
    if (height < 0) height = -height;  // top-down rows
    if (width <= 0 || height <= 0 || width > UINT32_MAX || height > UINT32_MAX) return PictureVerdict::Damaged;
    facts.width = static_cast<uint32_t>(width);
    facts.height = static_cast<uint32_t>(height);
    // At 8 bits or fewer the depth is the palette index size; deeper pixels count as 8-bit
    // samples.
    facts.bitsPerSample = bpp <= 8 ? bpp : 8;
    facts.channels = bpp == 32 ? 4 : 3;
    facts.colour = bpp <= 8 ? ColourModel::Palette : ColourModel::Rgb;
    // A pixel offset beyond the file's end leaves no room for rows.
    if (offset > size) return PictureVerdict::Implausible;
    const uint64_t stored = size - offset;
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    switch (compression) {
        case 0:    // plain rows
        case 3:    // plain rows with bit fields
        case 6: {  // the same with an alpha field
            if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return PictureVerdict::Damaged;
            // Rows are padded to a multiple of four bytes: width 3 at 24 bits gives (72 + 31) / 32
            // * 4 = 12 bytes.
            const uint64_t rowBytes = (uint64_t(width) * bpp + 31) / 32 * 4;
            return rowBytes * uint64_t(height) <= stored ? PictureVerdict::Accepted : PictureVerdict::Implausible;
        }
        case 1:    // RLE8
        case 2:    // RLE4
            // Two bytes give a run of at most 255 pixels.
            return pixels <= stored * 127 + 255 ? PictureVerdict::Accepted : PictureVerdict::Implausible;
        // Any other compression value is refused as Damaged.
        default: return PictureVerdict::Damaged;
    }
}

uint64_t PeakBytes(const PictureFacts& facts) { return DecodedPeakBytes(facts, facts.channels * 8.0); }

Bitmap Decode(std::vector<uint8_t>& bytes, uint32_t, const PictureLimits&, ImageMetadata* metadata, Failure*) {
    // FreeImage decodes the file with no quirk applied; the reader's other arguments are not used.
    return DecodeWithImageLibrary(FIF_BMP, LibraryQuirk::None, bytes, metadata);
}

}  // namespace

extern const InputReader kBmpReader{
    .family = "bmp",
    .extensions = "bmp,rle,dib",
    .description = "Windows or OS/2 Bitmap",
    .drawable = true,
    .yields = kYieldsDensity,
    .recognise = Recognise,
    .signature = Signature,
    .check = Check,
    .peakBytes = PeakBytes,
    .decode = Decode,
};

}  // namespace tolvane

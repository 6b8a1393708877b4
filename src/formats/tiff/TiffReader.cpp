// TIFF: recognised by its byte-order mark and 42; checked by its first
// directory, whose structure tags the decoder must read as checked.

#include <algorithm>
#include <cstring>

#include "formats/ByteOrder.h"
#include "formats/InputReaders.h"
#include "formats/LibraryDecoder.h"

namespace tolvane {

namespace {

bool Recognise(const uint8_t* head, size_t size) {
    return size >= 4 && (!std::memcmp(head, "II*\0", 4) || !std::memcmp(head, "MM\0*", 4));
}

// A camera's raw file is a TIFF too; its name says which.
const char* Signature(const uint8_t* head, size_t size) {
    static const uint8_t kCr2[6] = {0x10, 0x00, 0x00, 0x00, 'C', 'R'};
    if (head[0] == 'M') return "TIFF (BE)";
    return size >= 10 && !std::memcmp(head + 4, kCr2, 6) ? "CR2" : "TIFF (LE)";
}

uint64_t Ceil(uint64_t value, uint64_t step) { return (value + step - 1) / step; }

struct TiffBytes {
    const uint8_t* data;
    size_t size;
    bool big;
    uint32_t U16(size_t at) const { return big ? (data[at] << 8 | data[at + 1]) : Little16(data + at); }
    uint32_t U32(size_t at) const { return big ? (U16(at) << 16 | U16(at + 2)) : Little32(data + at); }
};

uint64_t TiffTypeSize(uint32_t type) {
    switch (type) {
        case 1: case 2: case 6: case 7: return 1;
        case 3: case 8: return 2;
        case 4: case 9: case 11: case 13: return 4;
        case 5: case 10: case 12: case 16: case 17: case 18: return 8;
        default: return 0;
    }
}

PictureVerdict Check(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits& limits) {
    if (size < 8) return PictureVerdict::Damaged;
    const TiffBytes tiff{data, size, data[0] == 'M'};
    if (tiff.U16(2) != 42) return PictureVerdict::Damaged;  // a large-file TIFF is not read
    const uint64_t directory = tiff.U32(4);
    if (directory < 8 || directory + 2 > size) return PictureVerdict::Damaged;
    const uint32_t entries = tiff.U16(directory);
    if (entries == 0 || entries > limits.maxDirectoryEntries || directory + 2 + uint64_t{entries} * 12 > size)
        return PictureVerdict::Damaged;

    uint64_t width = 0, height = 0, rowsPerStrip = 0, tileWidth = 0, tileHeight = 0;
    uint64_t bits = 1, samples = 1, planar = 1, compression = 1;
    uint64_t strips = 0, tiles = 0, stripBytes = 0, tileBytes = 0;
    uint64_t outside = 0;  // bytes of values held outside the directory
    uint32_t seen = 0;     // the structure tags met so far
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + size_t{i} * 12;
        const uint32_t tag = tiff.U16(entry);
        const uint32_t type = tiff.U16(entry + 2);
        const uint64_t count = tiff.U32(entry + 4);
        const uint64_t bytes = count * TiffTypeSize(type);
        if (bytes > 4) {
            const uint64_t offset = tiff.U32(entry + 8);
            if (offset > size || bytes > size - offset) return PictureVerdict::Damaged;
            outside += bytes;
        }
        // The first SHORT or LONG value, in the entry when it fits there.
        const size_t at = bytes > 4 ? tiff.U32(entry + 8) : entry + 8;
        uint64_t value = 0;
        if (count >= 1 && type == 3) value = tiff.U16(at);
        else if (count >= 1 && type == 4) value = tiff.U32(at);
        // The decoder reads a structure tag given twice, or in another
        // type, its own way: such a directory is refused, so that the values
        // checked here are the ones it uses.
        static constexpr uint32_t kStructure[] = {256, 257, 258, 259, 273, 277, 278, 279, 284, 322, 323, 324, 325};
        const auto known = std::find(std::begin(kStructure), std::end(kStructure), tag);
        if (known != std::end(kStructure)) {
            const uint32_t bit = uint32_t{1} << (known - std::begin(kStructure));
            if ((seen & bit) || (type != 3 && type != 4) || count == 0) return PictureVerdict::Damaged;
            seen |= bit;
        }
        switch (tag) {
            case 256: width = value; break;
            case 257: height = value; break;
            case 258: bits = value; break;
            case 259: compression = value; break;
            case 273: strips = count; break;
            case 277: samples = value; break;
            case 278: rowsPerStrip = value; break;
            case 279: stripBytes = count; break;
            case 284: planar = value; break;
            case 322: tileWidth = value; break;
            case 323: tileHeight = value; break;
            case 324: tiles = count; break;
            case 325: tileBytes = count; break;
            default: break;
        }
    }
    if (outside > limits.maxMetadataBytes) return PictureVerdict::Damaged;
    if (width == 0 || height == 0 || width > UINT32_MAX || height > UINT32_MAX) return PictureVerdict::Damaged;
    facts.width = static_cast<uint32_t>(width);
    facts.height = static_cast<uint32_t>(height);
    facts.bitsPerSample = static_cast<uint32_t>(bits);
    facts.channels = static_cast<uint32_t>(samples);
    // Only the layouts the decoder handles: any other stops the whole
    // process in its pixel copier.
    // Planes stored apart are copied whole bytes at a time.
    if (samples == 0 || samples > 5 || (bits & (bits - 1)) != 0 || bits > 64 || (bits < 8 && samples != 1) ||
        (planar != 1 && planar != 2) || (planar == 2 && bits < 8))
        return PictureVerdict::Damaged;
    const uint64_t planes = planar == 2 ? samples : 1;
    // Each strip or tile has one offset and one byte count, no more than the
    // picture needs: the decoder allocates its arrays from these counts.
    if (tiles || tileWidth || tileHeight) {
        if (!tileWidth || !tileHeight || tileWidth > width * 2 + 16 || tileHeight > height * 2 + 16)
            return PictureVerdict::Damaged;
        const uint64_t expected = Ceil(width, tileWidth) * Ceil(height, tileHeight) * planes;
        if (tiles == 0 || tiles > expected || tileBytes != tiles) return PictureVerdict::Damaged;
    } else {
        if (rowsPerStrip == 0 || rowsPerStrip > height) rowsPerStrip = height;
        const uint64_t expected = Ceil(height, rowsPerStrip) * planes;
        if (strips == 0 || strips > expected || stripBytes != strips) return PictureVerdict::Damaged;
    }
    const uint64_t pixels = width * height;
    if (compression == 1) {
        if (Ceil(width * samples * bits, 8) * height > size) return PictureVerdict::Implausible;
    } else if (!PlausiblePixelCount(pixels, size)) {
        return PictureVerdict::Implausible;
    }
    return PictureVerdict::Accepted;
}


uint64_t PeakBytes(const PictureFacts& facts) { return DecodedPeakBytes(facts, facts.channels * facts.bitsPerSample); }

Bitmap Decode(std::vector<uint8_t>& bytes, uint32_t, const PictureLimits&, ImageMetadata* metadata, Failure*) {
    return DecodeWithImageLibrary(FIF_TIFF, LibraryQuirk::Tiff, bytes, metadata);
}

}  // namespace

extern const InputReader kTiffReader{
    .family = "tiff",
    .extensions = "tiff,tif",
    .description = "Tagged Image File Format",
    .yields = kYieldsIcc | kYieldsExif | kYieldsXmp | kYieldsDensity,
    .recognise = Recognise,
    .signature = Signature,
    .check = Check,
    .peakBytes = PeakBytes,
    .decode = Decode,
};

}  // namespace tolvane

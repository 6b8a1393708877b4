// PNG: recognised by its eight-byte signature; checked by its whole chunk
// structure (PngPrecheck.h) and read by our own reader (PngLoader.h).

#include <cstring>

#include "formats/InputReaders.h"
#include "formats/png/PngLoader.h"
#include "formats/png/PngPrecheck.h"

namespace tolvane {

namespace {

// Compares only the eight-byte signature, and a head shorter than eight bytes never matches.
bool Recognise(const uint8_t* head, size_t size) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(head, kPng, 8) == 0;
}

// Every recognised PNG gets the same name, whatever its bytes.
const char* Signature(const uint8_t*, size_t) { return "PNG"; }

// Both tables are indexed by PNG colour type. Types 1 and 5 have no meaning and give 0 channels
// and Unknown. Type 4, grey with alpha, gives 2 channels and Grey. Values outside 0 to 6 leave
// facts unchanged.
void TakeHeader(const PngHeader& header, PictureFacts& facts) {
    facts.width = header.width;
    facts.height = header.height;
    facts.bitsPerSample = static_cast<uint32_t>(header.bitDepth);
    static constexpr uint32_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    static constexpr ColourModel kModels[7] = {ColourModel::Grey, ColourModel::Unknown, ColourModel::Rgb,
                                               ColourModel::Palette, ColourModel::Grey, ColourModel::Unknown,
                                               ColourModel::Rgb};
    if (header.colourType >= 0 && header.colourType < 7) {
        facts.channels = kChannels[header.colourType];
        facts.colour = kModels[header.colourType];
    }
}

// Only the pixel limit is carried over. Metadata keeps its default budget, and with no chunk map
// an oversized item refuses the file as Damaged.
PictureVerdict Check(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits& limits) {
    PngLimits png;
    png.maxPixels = limits.maxPixels;
    PngHeader header;
    const PngVerdict verdict = PrecheckPngBytes(data, size, &header, png);
    TakeHeader(header, facts);
    // Width is nonzero only once IHDR has parsed. A Truncated file with a header therefore reads
    // as Implausible, and one without a header as Damaged.
    switch (verdict) {
        case PngVerdict::Accepted: return PictureVerdict::Accepted;
        case PngVerdict::TooManyPixels: return PictureVerdict::TooLarge;
        // The check counts the image data against what the size needs.
        case PngVerdict::Truncated: return header.width ? PictureVerdict::Implausible : PictureVerdict::Damaged;
        default: return PictureVerdict::Damaged;
    }
}

// The decoded picture as the image library's bitmap holds it.
uint64_t PeakBytes(const PictureFacts& facts) {
    // Bits per decoded pixel: palette at its own depth, grey with alpha at 32 or 64, plain grey at
    // 16 when deep or else its depth, RGB at 8 or 16 per channel. For example, 16-bit RGBA gives
    // 64, and any other model stays at 32.
    const bool deep = facts.bitsPerSample == 16;
    double bits = 32;
    switch (facts.colour) {
        case ColourModel::Palette: bits = facts.bitsPerSample; break;
        case ColourModel::Grey:
            bits = facts.channels == 2 ? (deep ? 64 : 32) : (deep ? 16 : facts.bitsPerSample);
            break;
        case ColourModel::Rgb: bits = (deep ? 16 : 8) * facts.channels; break;
        default: break;
    }
    return DecodedPeakBytes(facts, bits);
}

// Only the bytes, the metadata record and the failure slot are passed on to the PNG decoder.
Bitmap Decode(std::vector<uint8_t>& bytes, uint32_t, const PictureLimits&, ImageMetadata* metadata,
              Failure* failure) {
    return DecodeCheckedPngBytes(bytes, metadata, failure);
}

}  // namespace

// Binds the functions above to the "png" family, with LoadCheckedPng for loads from a file.
extern const InputReader kPngReader{
    .family = "png",
    .extensions = "png",
    .description = "Portable Network Graphics",
    .drawable = true,
    .yields = kYieldsIcc | kYieldsExif | kYieldsXmp | kYieldsDensity | kYieldsGamma | kYieldsText,
    .recognise = Recognise,
    .signature = Signature,
    .check = Check,
    .peakBytes = PeakBytes,
    .decode = Decode,
    .loadFile = LoadCheckedPng,
};

}  // namespace tolvane

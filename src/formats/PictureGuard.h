#pragma once
// The one check every picture the program reads besides its inputs goes
// through before anything decodes it: watermark pictures and theme pictures.
// A header may declare any size, so a file of a few bytes could make a
// decoder allocate gigabytes. The check reads only the header (PNG: the whole
// chunk structure, see PngPrecheck.h), holds the declared size against the
// pixel budget, and holds it against the file's own size: a file can hold
// only so many pixels for its bytes, whatever its compression.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

struct InputReader;  // formats/InputReaders.h

enum class PictureVerdict {
    Accepted,
    Unreadable,    // cannot be opened or read, or is not a regular file
    NotAPicture,   // not one of the kinds the limits allow
    Damaged,       // a header that cannot be read or holds impossible values
    TooLarge,      // declared size beyond the pixel budget
    Implausible,   // declares more pixels than its bytes can hold
    FileTooLarge,  // the file itself is beyond its budget
};

struct PictureLimits {
    // 2^28 pixels (16384 x 16384): 1 GiB for each 32-bit copy of the picture.
    uint64_t maxPixels = uint64_t{1} << 28;
    // The drawing layer's largest side.
    uint32_t maxSide = 32767;
    uint64_t maxFileBytes = uint64_t{256} << 20;
    // Metadata the header holds (TIFF values outside the directory, WebP,
    // AVIF metadata chunks) and the entries of a TIFF directory.
    uint64_t maxMetadataBytes = uint64_t{16} << 20;
    uint32_t maxDirectoryEntries = 1000;
    // Pictures drawn by the program itself are of the drawable rows only
    // (InputReaders.h); conversion inputs may be any kind.
    bool anyKind = false;
};

// The limits for a conversion input: the same pixel budget, no side limit
// beyond it, files up to 1 GiB.
PictureLimits InputPictureLimits();

enum class ColourModel { Unknown, Grey, Rgb, Palette, Cmyk, YCbCr };

// What the header declares; filled as far as the header could be read.
struct PictureFacts {
    const InputReader* reader = nullptr;  // the format the first bytes show
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerSample = 8;
    uint32_t channels = 3;  // alpha included
    bool floatSamples = false;
    uint32_t frames = 1;  // pages, frames or images the file holds
    uint32_t dotsPerMetreX = 0;  // 0 when the header gives no density
    uint32_t dotsPerMetreY = 0;
    int orientation = 1;  // as Exif numbers it
    ColourModel colour = ColourModel::Unknown;
};

PictureVerdict CheckPictureBytes(const uint8_t* data, size_t size, PictureFacts* facts = nullptr,
                                 const PictureLimits& limits = {});

// Reads a regular file whole, within the file budget, and checks it. A FIFO
// or a device is refused without waiting on it.
PictureVerdict ReadCheckedPicture(const std::string& path, std::vector<uint8_t>& bytes,
                                  PictureFacts* facts = nullptr, const PictureLimits& limits = {});

// Whether a file of `size` bytes may declare `pixels` pixels, for formats
// whose coding has no floor on bits per pixel.
bool PlausiblePixelCount(uint64_t pixels, uint64_t size);

// The reason, for a message: "declares 16384 x 16384 pixels in 54 bytes".
std::string DescribePictureVerdict(PictureVerdict verdict, const PictureFacts& facts);

}  // namespace tolvane

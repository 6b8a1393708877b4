#pragma once
// What the writers that go through an encoder library of their own (WebP,
// AVIF, JPEG XL) take besides their settings: the metadata items they embed
// themselves, the pixels in the order those libraries read them, and the
// threads an encoder may use.

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

// The items of a picture's metadata record an encoder writes into its file;
// an empty text is left out.
struct EmbeddedItems {
    std::string iccProfile;
    std::string exif;  // TIFF-structured, from "II*\0" or "MM\0*"
    std::string xmp;
    // The Exif orientation, for a format whose own header holds it instead.
    int orientation = 1;
};

// Pixels top row first, channels red, green, blue (and alpha), 8 or 16 bits
// each in the machine's byte order, rows packed without padding.
struct RgbRows {
    std::vector<uint8_t> bytes;
    int channels = 0;
    int bitsPerChannel = 0;
    size_t stride = 0;
};

// From a 24- or 32-bit bitmap, or a 48- or 64-bit one (16 bits a channel).
// `alpha` asks for an alpha channel, opaque where the bitmap has none.
// False for any other kind of bitmap or when memory runs out.
bool TopDownRgb(FIBITMAP* bitmap, bool alpha, RgbRows& rows);

// Whether some pixel of a 32- or 64-bit bitmap is not opaque.
bool HasTransparency(FIBITMAP* bitmap);

// Whether the machine has `bytes` of memory to spare now; true when it does
// not say. An encoder that needs far more than the picture's own size is
// asked first, so that a huge picture fails as one file rather than the
// system ending the whole run for want of memory.
bool MemoryToSpare(uint64_t bytes);

// The threads an encoder runs with: `requested`, or when that is 0 one per
// processor the process may use (its affinity, capped by its CPU quota).
int EncoderThreads(int requested);

}  // namespace tolvane

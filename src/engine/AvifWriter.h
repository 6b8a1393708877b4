#pragma once
// AVIF files through libavif (AV1 in a still-image container), with the
// colour profile, Exif and XMP.

#include <FreeImage.h>

#include <cstdio>

#include "engine/EncoderInput.h"

namespace tolvane {

struct AvifEncoding {
    int quality = 60;     // 1 to 99 lossy, 100 lossless
    int speed = 6;        // 0 slowest and smallest to 10 fastest
    int chroma = 420;     // 444, 422 or 420; lossless is always full
    bool alpha = false;   // an alpha channel even when every pixel is opaque
    int threads = 0;      // 0: one per processor
};

// Writes a 24- or 32-bit `bitmap` to the open stream at 8 bits a channel.
// Lossless files hold the RGB values themselves (no colour conversion);
// lossy ones are sRGB-tagged YUV, their alpha kept lossless as the
// command-line encoder does. False when the encoder fails or the stream
// does, or the codec module (see CodecModule.h) cannot be loaded.
bool WriteAvif(FIBITMAP* bitmap, const AvifEncoding& encoding, const EmbeddedItems& items, FILE* stream);

}  // namespace tolvane

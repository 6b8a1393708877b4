#pragma once
// JPEG XL files through libjxl, with the colour profile, Exif and XMP.

#include <FreeImage.h>

#include <cstdio>

#include "engine/EncoderInput.h"

namespace tolvane {

struct JxlEncoding {
    int quality = 90;    // 1 to 99 lossy (a distance, as the command-line encoder maps it), 100 lossless
    int effort = 7;      // 1 fastest to 9 smallest
    bool alpha = false;  // an alpha channel even when every pixel is opaque
    int threads = 0;     // 0: one per processor
};


// Writes a 24- or 32-bit `bitmap` at 8 bits a channel, or a 48- or 64-bit
// one at 16, to the open stream. False when the encoder fails or the
// stream does, or the codec module (see CodecModule.h) cannot be loaded.
bool WriteJxl(FIBITMAP* bitmap, const JxlEncoding& encoding, const EmbeddedItems& items, FILE* stream);

}  // namespace tolvane

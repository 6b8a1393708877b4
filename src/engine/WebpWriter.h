#pragma once
// WebP files through libwebp: lossy or lossless, with the encoder's own
// alpha settings, and the colour profile, Exif and XMP in their chunks.

#include <FreeImage.h>

#include <cstdio>

#include "engine/EncoderInput.h"

namespace tolvane {

struct WebpEncoding {
    int quality = 100;   // 1 to 99 lossy, 100 lossless
    int effort = 4;      // libwebp's method: 0 fastest to 6 smallest
    bool alpha = false;  // an alpha channel even when every pixel is opaque
    int threads = 0;     // 1: the encoder's work stays on the caller's thread
};

// Writes a 24- or 32-bit `bitmap` to the open stream. False when the
// encoder refuses it (a side beyond 16383 pixels, memory) or the stream
// fails; the stream may then hold part of a file.
bool WriteWebp(FIBITMAP* bitmap, const WebpEncoding& encoding, const EmbeddedItems& items, FILE* stream);

}  // namespace tolvane

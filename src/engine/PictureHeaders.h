#pragma once
// Header checks of the formats the picture guard knows besides PNG, JPEG and
// BMP. Each reads only the header (TIFF: the first directory; GIF: up to the
// first image descriptor; WebP: the chunk list; AVIF and JPEG XL: the
// library's header-only parse) and answers what it declares, never decoding
// a pixel. The pixel budget is applied by the guard (PictureGuard.h).

#include <cstddef>
#include <cstdint>

#include "engine/PictureGuard.h"

namespace tolvane {

PictureVerdict CheckTiffHeader(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits& limits);
PictureVerdict CheckGifHeader(const uint8_t* data, size_t size, PictureFacts& facts);
PictureVerdict CheckWebpHeader(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits& limits);
// These two run in the codec module (see CodecModule.h); unreadable when it
// cannot be loaded.
PictureVerdict CheckAvifHeader(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits& limits);
PictureVerdict CheckJxlHeader(const uint8_t* data, size_t size, PictureFacts& facts, const PictureLimits& limits);

// Whether a file of `size` bytes may declare `pixels` pixels, for formats
// whose coding has no floor on bits per pixel.
bool PlausiblePixelCount(uint64_t pixels, uint64_t size);

}  // namespace tolvane

#pragma once
// Decoders of the inputs read through their own libraries rather than the
// image library: AVIF and JPEG XL. The bytes have passed the picture guard;
// each decoder sets the library's own limits as well. The picture comes out
// 8 bits per channel, turned as the file says, its profile in `metadata`.
// They run in the codec module (see CodecModule.h): nothing loads when it
// cannot be loaded.

#include <cstdint>
#include <vector>

#include "engine/Bitmap.h"
#include "engine/ImageMetadata.h"

namespace tolvane {

Bitmap DecodeAvif(const std::vector<uint8_t>& bytes, ImageMetadata* metadata);
Bitmap DecodeJxl(const std::vector<uint8_t>& bytes, ImageMetadata* metadata);

}  // namespace tolvane

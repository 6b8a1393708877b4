#pragma once
// The image library's decoders, for the rows whose own decoder is not yet
// written: the bytes have passed the row's check. The picture comes out
// turned as its Exif orientation asks, the record noting it; the bitmap
// carries none of the decoder's own metadata, the record gets it.

#include <FreeImage.h>

#include <cstdint>
#include <vector>

#include "formats/Bitmap.h"
#include "formats/ImageMetadata.h"

namespace tolvane {

// Where a format keeps what the library's decoder does not hand on.
enum class LibraryQuirk {
    None,
    Jpeg,  // a CMYK profile's inks read again and converted through it
    Tiff,  // orientation, profile and Exif from the file's first directory
    Webp,  // Exif from the file's EXIF chunk
};

Bitmap DecodeWithImageLibrary(FREE_IMAGE_FORMAT format, LibraryQuirk quirk, std::vector<uint8_t>& bytes,
                              ImageMetadata* metadata);

// Turns or flips the picture as an Exif orientation (1 to 8) asks.
Bitmap ApplyOrientation(Bitmap bitmap, int orientation);

}  // namespace tolvane

#pragma once
#include "formats/Bitmap.h"

namespace tolvane {

// 16-bit integer samples scaled to 8 bits, rounded: RGB16 to 24 bits, RGBA16
// to 32 bits with its alpha, 16-bit grey to 8-bit grey. Every other bitmap
// is returned as it is. Empty when memory runs out.
Bitmap ToEightBitsPerChannel(Bitmap bitmap);

// The 24-bit form of any bitmap a PNG can load as, for the steps that only
// work on standard 8-bit-per-channel images. Empty when FreeImage fails.
Bitmap ToTrueColour(Bitmap bitmap);

// True when the bitmap has a palette and every entry of it is a grey.
bool IsGreyPalette(FIBITMAP* bitmap);

}  // namespace tolvane

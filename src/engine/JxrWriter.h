#pragma once
// JPEG XR files through the JPEG XR library's own encoder, lossless.

#include <FreeImage.h>

#include <cstdio>

namespace tolvane {

// Writes `bitmap` to the open stream. Greyscale palette images are written
// as grey (1 bit black and white, 8 bits grey), other palette images as
// 24-bit colour; 16-bit 5-6-5 or 5-5-5, 24, 32 (with alpha), 48-bit and
// 96-bit float images as they are.
bool WriteJxr(FIBITMAP* bitmap, FILE* stream);

}  // namespace tolvane

#pragma once
// What the frame and watermark steps share: bringing the image to 24 bits
// and blending a drawn overlay, handed over as PNG bytes, onto it.

#include <cstdint>
#include <vector>

#include "engine/Bitmap.h"
#include "platform/Drawing.h"

namespace tolvane {

// The image at 24 bits per pixel (any alpha channel dropped); the image as it
// was when FreeImage cannot convert it.
Bitmap ConvertTo24Bits(Bitmap bitmap);

// The drawing's pixels as a 32-bit FreeImage bitmap with straight alpha,
// passed through PNG bytes in memory; empty when that fails.
Bitmap OverlayToBitmap(const drawing::Image& overlay);

// `foreground` blended over `image` by its alpha (same size, 32 bits); the
// image unchanged when FreeImage cannot blend them.
Bitmap CompositeOver(Bitmap image, FIBITMAP* foreground);

// A colour text with an alpha, as the drawing layer takes it.
drawing::Rgba ColourOf(const std::string& text, int alpha);

}  // namespace tolvane

#pragma once
// What the frame and watermark steps share: bringing the image to 24 bits
// and blending drawn overlays onto it. Overlays travel as PNG bytes in memory
// into FreeImage, which blends them by their alpha. Only the part of the
// image an overlay covers is blended, which gives the same pixels as blending
// a full-size, mostly transparent overlay, at a fraction of the cost.

#include <cstdint>
#include <string>

#include "formats/Bitmap.h"
#include "overlays/Drawing.h"

namespace tolvane {

// The image at 24 bits per pixel (any alpha channel dropped); the image as it
// was when FreeImage cannot convert it.
Bitmap ConvertTo24Bits(Bitmap bitmap);

struct Region {
    int x = 0, y = 0, width = 0, height = 0;
};

// A part of a drawing as a 32-bit FreeImage bitmap with straight alpha,
// passed through PNG bytes in memory; empty when that fails.
Bitmap OverlayToBitmap(const drawing::Image& overlay, const Region& part);
Bitmap OverlayToBitmap(const drawing::Image& overlay);

// Blends a 32-bit `foreground` by its alpha onto the 24-bit `image` with its
// top-left corner at (x, y). False, with the image untouched, when the
// foreground does not fit inside the image or FreeImage fails.
bool CompositeAt(FIBITMAP* image, FIBITMAP* foreground, int x, int y);

// A colour text with an alpha, as the drawing layer takes it.
drawing::Rgba ColourOf(const std::string& text, int alpha);

}  // namespace tolvane

#pragma once
// Converts a picture's pixels from the colours its metadata describes (an ICC
// profile, or else the PNG gamma and chromaticities) to sRGB, with the
// perceptual intent. See Bitmap.h for the rules every step follows.

#include "engine/Bitmap.h"
#include "engine/ImageMetadata.h"

namespace tolvane {

// A picture without colour information is taken as sRGB and left alone.
// After a conversion the record describes the new pixels: the sRGB profile
// (a grey one with the sRGB curve for grey pictures), no gamma, no
// chromaticities. A picture the colour library cannot convert stays as it
// was, with its record.
Bitmap ConvertToSrgb(Bitmap bitmap, ImageMetadata& metadata);

}  // namespace tolvane

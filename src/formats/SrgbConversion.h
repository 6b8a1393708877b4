#pragma once
// Converts a picture's pixels from the colours its metadata describes (an ICC
// profile, or else the PNG gamma and chromaticities) to sRGB, with the
// perceptual intent. See Bitmap.h for the rules every step follows.

#include <string>

#include "formats/Bitmap.h"
#include "formats/ImageMetadata.h"

namespace tolvane {

// A picture without colour information is taken as sRGB and left alone.
// After a conversion the record describes the new pixels: the sRGB profile
// (a grey one with the sRGB curve for grey pictures), no gamma, no
// chromaticities. A picture the colour library cannot convert stays as it
// was, with its record.
Bitmap ConvertToSrgb(Bitmap bitmap, ImageMetadata& metadata);

// A CMYK picture whose file carries a CMYK profile: `inks` (the image
// library's CMYK bitmap, 8 or 16 bits a channel) are converted through that
// profile into the colour channels of `rgb`, the same picture as the library
// turned it into RGB by its plain formula; its alpha stays. The record, when
// given, then describes sRGB. False, `rgb` untouched, when the colour library
// cannot take the profile or the two bitmaps do not match.
bool ConvertInksToSrgb(FIBITMAP* inks, const std::string& cmykProfile, FIBITMAP* rgb, ImageMetadata* metadata);

}  // namespace tolvane

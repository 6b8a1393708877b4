#pragma once
// Brightness, contrast, gamma and invert; greyscale; threshold; dither.
// See Bitmap.h for the rules every step follows.

#include "formats/Bitmap.h"
#include "settings/ConversionSettings.h"

namespace tolvane {

Bitmap AdjustColours(Bitmap bitmap, const AdjustmentSettings& settings);
Bitmap ApplyGreyscale(Bitmap bitmap, const AdjustmentSettings& settings);
Bitmap ApplyThreshold(Bitmap bitmap, const AdjustmentSettings& settings);
Bitmap ApplyDither(Bitmap bitmap, const AdjustmentSettings& settings);

}  // namespace tolvane

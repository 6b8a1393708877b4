#pragma once
// Rotation, resizing and flips. See Bitmap.h for the rules every step follows.

#include <string>

#include "formats/Bitmap.h"
#include "settings/ConversionSettings.h"

namespace tolvane {

Bitmap ApplyRotation(Bitmap bitmap, const TransformSettings& settings);
Bitmap ApplyResize(Bitmap bitmap, const TransformSettings& settings, int width, int height);
Bitmap ApplyFlips(Bitmap bitmap, const TransformSettings& settings);
// An icon is at most 128 pixels a side: a larger image for an "ico" output
// is scaled to 128 x 128. Every other image passes as it is.
Bitmap FitIconLimit(Bitmap bitmap, const std::string& extension);

}  // namespace tolvane

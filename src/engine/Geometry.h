#pragma once
// Rotation, resizing and flips. See Bitmap.h for the rules every step follows.

#include "engine/Bitmap.h"
#include "settings/ConversionSettings.h"

namespace tolvane {

Bitmap ApplyRotation(Bitmap bitmap, const TransformSettings& settings);
Bitmap ApplyResize(Bitmap bitmap, const TransformSettings& settings, int width, int height);
Bitmap ApplyFlips(Bitmap bitmap, const TransformSettings& settings);

}  // namespace tolvane

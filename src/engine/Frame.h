#pragma once
// The solid four-sided frame. See Bitmap.h for the rules every step follows.

#include "formats/Bitmap.h"
#include "settings/ConversionSettings.h"

namespace tolvane {

Bitmap ApplyFrame(Bitmap bitmap, const FrameSettings& settings);

}  // namespace tolvane

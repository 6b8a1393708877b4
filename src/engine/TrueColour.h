#pragma once
#include "engine/Bitmap.h"

namespace tolvane {

// The 24-bit form of any bitmap a PNG can load as, for the steps that only
// work on standard 8-bit-per-channel images. Empty when FreeImage fails.
Bitmap ToTrueColour(Bitmap bitmap);

}  // namespace tolvane

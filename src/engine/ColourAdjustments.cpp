#include "engine/ColourAdjustments.h"

namespace tolvane {

Bitmap AdjustColours(Bitmap bitmap, const AdjustmentSettings&) { return bitmap; }
Bitmap ApplyGreyscale(Bitmap bitmap, const AdjustmentSettings&) { return bitmap; }
Bitmap ApplyThreshold(Bitmap bitmap, const AdjustmentSettings&) { return bitmap; }
Bitmap ApplyDither(Bitmap bitmap, const AdjustmentSettings&) { return bitmap; }

}  // namespace tolvane

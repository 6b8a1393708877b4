#include "engine/Watermark.h"

namespace tolvane {

Bitmap ApplyWatermark(Bitmap bitmap, const ConversionSettings&, const WatermarkResources*, const TokenExpander&, int,
                      int) {
    return bitmap;
}

}  // namespace tolvane

#pragma once
// The overlay module's watermark steps (engine/Watermark.h declares the steps
// the pipeline calls and what they share).

#include "engine/Watermark.h"

namespace tolvane::overlays {

bool LoadWatermarkResources(const ConversionSettings& settings, WatermarkResources& resources);
Bitmap ApplyWatermark(Bitmap bitmap, const ConversionSettings& settings, const WatermarkResources* resources,
                      const TokenExpander& expandTokens);

}  // namespace tolvane::overlays

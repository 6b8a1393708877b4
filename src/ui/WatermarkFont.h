#pragma once
#include "settings/ConversionSettings.h"

namespace tolvane {

// True when the watermark's font family is installed, itself or as an alias
// that fontconfig makes metric-compatible with it (Arial -> Liberation Sans).
bool WatermarkFontLoads(const WatermarkSettings& watermark);

}  // namespace tolvane

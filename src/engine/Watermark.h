#pragma once
// Text and picture watermarks. See Bitmap.h for the rules every step follows.

#include <functional>
#include <string>

#include "engine/Bitmap.h"
#include "settings/ConversionSettings.h"

namespace tolvane {

// What a run loads once, before its first file, and every file then shares
// read-only (the watermark font, for one).
struct WatermarkResources {};

// Expands the file-name tokens of a text for the file being converted.
using TokenExpander = std::function<std::string(const std::string&)>;

Bitmap ApplyWatermark(Bitmap bitmap, const ConversionSettings& settings, const WatermarkResources* resources,
                      const TokenExpander& expandTokens, int width, int height);

}  // namespace tolvane

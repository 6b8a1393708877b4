#pragma once
// Frames and watermarks are drawn with cairo, pango and fontconfig, some
// thirty libraries that would cost every start a third of its time. They live
// in a module of the program (see platform/ProgramModule.h), loaded the
// first time a run needs a frame or a watermark. The steps keep their names
// in Frame.h and Watermark.h; the module holds what draws them.

#include <cstddef>

#include "engine/Frame.h"
#include "engine/Watermark.h"

namespace tolvane {

// What the module offers. The settings' size and the version let the program
// refuse a module left over from another build.
struct OverlayEntryPoints {
    int versionNumber;
    std::size_t settingsSize;
    Bitmap (*applyFrame)(Bitmap bitmap, const FrameSettings& settings);
    bool (*loadWatermarkResources)(const ConversionSettings& settings, WatermarkResources& resources);
    Bitmap (*applyWatermark)(Bitmap bitmap, const ConversionSettings& settings, const WatermarkResources* resources,
                             const TokenExpander& expandTokens);
};

// The one symbol the module exports, a function answering the entry points.
inline constexpr const char* kOverlayEntrySymbol = "TolvaneOverlayEntryPoints";

// The entry points: those linked into the program itself when they are (the
// tests), else the module's, loaded once; null when it cannot be loaded.
const OverlayEntryPoints* OverlayModule();

}  // namespace tolvane

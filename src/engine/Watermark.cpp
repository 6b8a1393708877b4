#include "engine/Watermark.h"

#include "engine/OverlayModule.h"
#include "settings/SettingValues.h"

namespace tolvane {

// The steps do nothing when they are off, without loading anything. Without
// the module a step that is on fails the file.
bool LoadWatermarkResources(const ConversionSettings& settings, WatermarkResources& resources) {
    resources = {};
    const int32_t kind = settings.watermark.doWatermark;
    if (!Is(kind, WatermarkKind::Text) && !Is(kind, WatermarkKind::Image)) return true;
    const OverlayEntryPoints* module = OverlayModule();
    return module && module->loadWatermarkResources(settings, resources);
}

Bitmap ApplyWatermark(Bitmap bitmap, const ConversionSettings& settings, const WatermarkResources* resources,
                      const TokenExpander& expandTokens) {
    if (Is(settings.watermark.doWatermark, WatermarkKind::None) || !bitmap) return bitmap;
    const OverlayEntryPoints* module = OverlayModule();
    return module ? module->applyWatermark(std::move(bitmap), settings, resources, expandTokens)
                  : Bitmap();
}

}  // namespace tolvane

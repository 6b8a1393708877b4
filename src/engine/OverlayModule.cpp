#include "engine/OverlayModule.h"

#include "platform/ProgramModule.h"
#include "settings/ProgramIdentity.h"
#include "settings/SettingValues.h"

// Defined where the drawing code is linked in; otherwise the module has it.
extern "C" const void* TolvaneOverlayEntryPoints() __attribute__((weak));

namespace tolvane {

namespace {

bool Belongs(const void* found) {
    const auto* points = static_cast<const OverlayEntryPoints*>(found);
    return points->versionNumber == kVersionNumber && points->settingsSize == sizeof(ConversionSettings);
}

const OverlayEntryPoints* Load() {
    if (TolvaneOverlayEntryPoints) return static_cast<const OverlayEntryPoints*>(TolvaneOverlayEntryPoints());
    return static_cast<const OverlayEntryPoints*>(
        LoadProgramModule(TOLVANE_OVERLAY_MODULE_FILE, kOverlayEntrySymbol, "frames and watermarks", Belongs));
}

}  // namespace

const OverlayEntryPoints* OverlayModule() {
    // Workers may ask at once; the first loads, the others wait for it.
    static const OverlayEntryPoints* const points = Load();
    return points;
}

// The steps do nothing when they are off, without loading anything. Without
// the module a step that is on fails the file.
Bitmap ApplyFrame(Bitmap bitmap, const FrameSettings& settings, int width, int height) {
    if (Is(settings.doFrame, FrameKind::None) || !bitmap) return bitmap;
    const OverlayEntryPoints* module = OverlayModule();
    return module ? module->applyFrame(std::move(bitmap), settings, width, height) : Bitmap();
}

bool LoadWatermarkResources(const ConversionSettings& settings, WatermarkResources& resources) {
    resources = {};
    const int32_t kind = settings.watermark.doWatermark;
    if (!Is(kind, WatermarkKind::Text) && !Is(kind, WatermarkKind::Image)) return true;
    const OverlayEntryPoints* module = OverlayModule();
    return module && module->loadWatermarkResources(settings, resources);
}

Bitmap ApplyWatermark(Bitmap bitmap, const ConversionSettings& settings, const WatermarkResources* resources,
                      const TokenExpander& expandTokens, int width, int height) {
    if (Is(settings.watermark.doWatermark, WatermarkKind::None) || !bitmap) return bitmap;
    const OverlayEntryPoints* module = OverlayModule();
    return module ? module->applyWatermark(std::move(bitmap), settings, resources, expandTokens, width, height)
                  : Bitmap();
}

}  // namespace tolvane

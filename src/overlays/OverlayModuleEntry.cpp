// The overlay module's one exported symbol. Everything else in the module,
// its own copy of the core included, stays hidden.

#include "engine/OverlayModule.h"
#include "overlays/Frame.h"
#include "overlays/Watermark.h"
#include "settings/ProgramIdentity.h"

extern "C" __attribute__((visibility("default"))) const void* TolvaneOverlayEntryPoints() {
    static constexpr tolvane::OverlayEntryPoints entryPoints{
        tolvane::kVersionNumber, sizeof(tolvane::ConversionSettings), &tolvane::overlays::ApplyFrame,
        &tolvane::overlays::LoadWatermarkResources, &tolvane::overlays::ApplyWatermark,
    };
    return &entryPoints;
}

#include "engine/OverlayModule.h"

#include "platform/ProgramModule.h"
#include "settings/ProgramIdentity.h"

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

}  // namespace tolvane

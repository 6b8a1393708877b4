#include "engine/Frame.h"

#include "engine/OverlayModule.h"
#include "settings/SettingValues.h"

namespace tolvane {

// The step does nothing when it is off, without loading anything. Without
// the module a frame that is on fails the file.
Bitmap ApplyFrame(Bitmap bitmap, const FrameSettings& settings) {
    if (Is(settings.doFrame, FrameKind::None) || !bitmap) return bitmap;
    const OverlayEntryPoints* module = OverlayModule();
    return module ? module->applyFrame(std::move(bitmap), settings) : Bitmap();
}

}  // namespace tolvane

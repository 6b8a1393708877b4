#pragma once
// The overlay module's frame step (engine/Frame.h is the step the pipeline calls).

#include "formats/Bitmap.h"
#include "settings/ConversionSettings.h"

namespace tolvane {

namespace overlays {
Bitmap ApplyFrame(Bitmap bitmap, const FrameSettings& settings);
}  // namespace overlays

// The side widths as the frame is drawn on a width x height image: negative
// widths count as 0, and two opposite sides that ask for more than the image
// has share it in proportion.
struct FrameSides {
    int left = 0, right = 0, top = 0, bottom = 0;
};
FrameSides FitFrameSides(const FrameSettings& settings, int width, int height);

}  // namespace tolvane

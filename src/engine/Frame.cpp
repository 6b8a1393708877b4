#include "engine/Frame.h"

namespace tolvane {

Bitmap ApplyFrame(Bitmap bitmap, const FrameSettings&, int, int) { return bitmap; }

}  // namespace tolvane

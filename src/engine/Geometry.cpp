#include "engine/Geometry.h"

namespace tolvane {

Bitmap ApplyRotation(Bitmap bitmap, const TransformSettings&) { return bitmap; }
Bitmap ApplyResize(Bitmap bitmap, const TransformSettings&, int, int) { return bitmap; }
Bitmap ApplyFlips(Bitmap bitmap, const TransformSettings&) { return bitmap; }

}  // namespace tolvane

#include "engine/TrueColour.h"

namespace tolvane {

Bitmap ToTrueColour(Bitmap bitmap) {
    // FreeImage cannot widen 16-bit greyscale straight to 24 bits; its
    // greyscale conversion keeps the high byte of each sample first.
    if (bitmap && FreeImage_GetImageType(bitmap.get()) == FIT_UINT16)
        bitmap = Replace(std::move(bitmap), FreeImage_ConvertToGreyscale);
    return Replace(std::move(bitmap), FreeImage_ConvertTo24Bits);
}

}  // namespace tolvane

#pragma once
// Resizing with FreeImage's filters and results, at the speed of a separable
// SIMD resampler.

#include <FreeImage.h>

#include "engine/steps/ResampleRows.h"

namespace tolvane {

// What FreeImage_Rescale(bitmap, width, height, filter) returns, pixel for
// pixel and with the same metadata: 8-bit grey and palette, 24 and 32 bits,
// and 16-bit grey, RGB and RGBA are resampled here; any other picture goes to
// FreeImage. A new bitmap, or null when memory runs out or the size is not
// positive.
FIBITMAP* Rescale(FIBITMAP* bitmap, int width, int height, FREE_IMAGE_FILTER filter,
                  SimdLevel level = BestSimdLevel());

}  // namespace tolvane

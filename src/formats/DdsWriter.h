#pragma once
// DirectDraw Surface (.dds) output: a DXT5-compressed texture with every
// mipmap level down to 1 x 1, each the box-filtered half of the one above.

#include <cstdio>

#include "formats/PackedPixels.h"

namespace tolvane {

// Writes an RGB or RGBA picture (RGB as opaque). False for a picture whose
// top level would pass the header's 4 GiB, or when the stream fails.
bool WriteDds(const PackedPixels& pixels, FILE* stream);

}  // namespace tolvane

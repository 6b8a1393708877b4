#pragma once
// ZSoft Paintbrush (.pcx) output: 24-bit colour as three 8-bit planes per
// row, run-length encoded.

#include <cstdio>

#include "formats/PackedPixels.h"

namespace tolvane {

// Writes an RGB picture (the alpha of an RGBA one is left out), with no
// density. False for a picture wider or taller than the format's 65536
// pixels, or when the stream fails.
bool WritePcx(const PackedPixels& pixels, FILE* stream);

}  // namespace tolvane

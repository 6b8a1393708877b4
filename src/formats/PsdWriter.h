#pragma once
// Photoshop (.psd) output: an RGB picture, image data in PackBits runs, and
// the ICC profile and resolution as image resources. A picture whose alpha
// is not all opaque is one layer as well as the merged image, whose fourth channel is its
// transparency and whose colours are blended over white, as layered files
// hold it.

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "formats/PackedPixels.h"

namespace tolvane {

struct PsdResources {
    std::string_view iccProfile;  // empty for none
    uint32_t dotsPerMetreX = 0;   // 0 for no resolution resource
    uint32_t dotsPerMetreY = 0;
};

// Writes an RGB or RGBA picture (an RGB one gets no alpha channel). False for
// a side larger than the format's 30000 pixels, or when the stream fails.
bool WritePsd(const PackedPixels& pixels, const PsdResources& resources, FILE* stream);

}  // namespace tolvane

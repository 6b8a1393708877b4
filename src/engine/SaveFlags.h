#pragma once
#include <cstdint>
#include <string_view>

#include "settings/ConversionSettings.h"

namespace tolvane {

// The FreeImage save flags of an output extension under the output settings;
// 0 for formats that take none.
int32_t ComputeSaveFlags(std::string_view extension, const OutputSettings& output);

}  // namespace tolvane

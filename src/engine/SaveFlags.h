#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "settings/ConversionSettings.h"

namespace tolvane {

// The FreeImage save flags of an output extension under the output settings;
// 0 for formats that take none.
int32_t ComputeSaveFlags(std::string_view extension, const OutputSettings& output);

// A format option that exists only at some depths: run lengths in BMP at 4
// and 8 bits, CCITT fax coding at 1 bit, LogLuv for floating point, CMYK at
// 32 bits (8 per ink) and CIELAB at 24. Such an option is never dropped in
// silence: the run refuses depths it cannot be written at.
struct DepthDemand {
    enum class Setting { Compression, ColourMode } setting;
    int32_t code;              // the setting's value
    std::vector<int> depths;   // the depths it can be written at, preferred first
};
std::vector<DepthDemand> DepthDemands(std::string_view extension, const OutputSettings& output);

// The depths every demand allows, preferred first; none when nothing is
// demanded (any depth will do), an empty list when the demands exclude each
// other.
std::optional<std::vector<int>> DemandedDepths(std::string_view extension, const OutputSettings& output);

}  // namespace tolvane

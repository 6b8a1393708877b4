#pragma once
#include <string>

#include "settings/ConversionSettings.h"

namespace tolvane {

// Applies the options of a profile's group CLI, in file order, as the same
// options would apply on the command line. Keys are long option names with
// their hyphens ("--jpg-quality = 90"); unknown keys and other groups are
// ignored. False when the file cannot be read (missing, a folder, empty path).
bool LoadProfile(const std::string& path, ConversionSettings& settings);

}  // namespace tolvane

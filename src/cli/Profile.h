#pragma once
#include <string>
#include <vector>

#include "settings/ConversionSettings.h"

namespace tolvane {

// Applies the options of a profile's group CLI, in file order, as the same
// options would apply on the command line. Keys are long option names with
// their hyphens ("--jpg-quality = 90"); other groups are ignored. A key that
// is not a profile key, or a value its option cannot take, is skipped with
// one text in `warnings`: a profile may come from a newer version. False when
// the file cannot be read (missing, a folder, empty path).
bool LoadProfile(const std::string& path, ConversionSettings& settings, std::vector<std::string>& warnings);

}  // namespace tolvane

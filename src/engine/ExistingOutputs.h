#pragma once
// Re-running a batch: which files are left alone because their output is
// already there.

#include <string>

#include "settings/SettingValues.h"

namespace tolvane {

// Whether the file `input` is left alone under `mode`: never; whenever
// `output` exists; or when it exists and `input` was not changed after it.
bool LeavesExistingOutput(SkipExisting mode, const std::string& input, const std::string& output);

}  // namespace tolvane

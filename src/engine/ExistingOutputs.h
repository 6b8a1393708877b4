#pragma once
// Re-running a batch: which files are left alone because their output is
// already there.

#include <string>

#include "settings/SettingValues.h"

namespace tolvane {

// The stored setting as its mode; an unknown code skips nothing.
inline SkipExisting SkipModeOf(int32_t stored) {
    return CodeIn<SkipExisting>(kSkipExistingModes, stored).value_or(SkipExisting::Never);
}

// Whether the file `input` is left alone under `mode`: never; whenever
// `output` exists; or when it exists and `input` was not changed after it.
bool LeavesExistingOutput(SkipExisting mode, const std::string& input, const std::string& output);

}  // namespace tolvane

#pragma once
// Re-running a batch: which files are left alone because their output is
// already there.

#include <string>

namespace tolvane {

// The codes of `Skip Existing`.
enum SkipExisting : int { kSkipNever = 0, kSkipAlways = 1, kSkipUnlessNewer = 2 };

// Whether the file `input` is left alone under `mode`: never; whenever
// `output` exists; or when it exists and `input` was not changed after it.
bool LeavesExistingOutput(int mode, const std::string& input, const std::string& output);

}  // namespace tolvane

#pragma once
#include <string>
#include <string_view>

namespace tolvane {

// Replaces the file at `path` with `bytes` as one step: the bytes go to a
// temporary file in the same folder, which is flushed to disk and renamed over
// the old file only when complete. On any failure the old file is untouched
// and no temporary file is left. A symbolic link is followed and its target
// replaced; an existing file that is not writable is left alone (false).
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace tolvane

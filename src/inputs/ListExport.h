#pragma once
// Saving the desktop's file list as a list file that the list import reads.

#include <string>
#include <vector>

#include "inputs/ProgressState.h"

namespace tolvane {

// Worker procedure. Writes the UTF-8 byte-order mark, then every row followed
// by CR LF, counting each row taken in `index`; stops between rows when
// `keepRunning` is cleared and keeps the rows written by then. A row holding
// a line break cannot be one line of a list and is left out.
//
// The text goes to a new file beside `listPath` that replaces it only once
// complete, so a failure (disk full, no permission) leaves an older list
// untouched. The rows written go to `resultCount`; none when the file could
// not be written.
void ExportListFile(const std::vector<std::string>& rows, const std::string& listPath, ProgressState& progress);

}  // namespace tolvane

#pragma once
// The conversion engine as the desktop drives it.

#include <string>

#include "app/AppContext.h"

namespace tolvane {

// Fixes the run-wide choices for converting the list to `run.conversion`
// into `run.outputFolder`. False when the output format is unknown.
bool PrepareConversion(AppContext& app);
// The worker procedure: converts every listed file, reporting through the
// context's ProgressState.
void ConvertListedFiles(AppContext& app);

}  // namespace tolvane

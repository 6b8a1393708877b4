#pragma once
// The one owner of the process-wide state: settings, run state, job record,
// input set and progress, passed by reference instead of living in globals.

#include "engine/ConversionJob.h"
#include "inputs/InputFileSet.h"
#include "inputs/ProgressState.h"
#include "settings/ConversionSettings.h"
#include "settings/MessageCatalogue.h"
#include "settings/RunState.h"

namespace tolvane {

struct AppContext {
    ConversionSettings settings;
    RunState run;
    MessageCatalogue catalogue;
    ConversionJob job;
    InputFileSet inputs;
    // Shared by whichever worker runs and the code waiting for it.
    ProgressState progress;
};

// Prepares the run state for a new list of files.
void ResetProject(AppContext& context);

}  // namespace tolvane

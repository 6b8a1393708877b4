#pragma once
// The one owner of the process-wide state. Everything that the specification
// of a run needs is reached through this object, passed by reference.

#include "settings/ConversionSettings.h"
#include "settings/RunState.h"

namespace tolvane {

struct AppContext {
    ConversionSettings settings;
    RunState run;
};

// Prepares the run state for a new list of files.
void ResetProject(AppContext& context);

}  // namespace tolvane

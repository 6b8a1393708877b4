#pragma once
#include "cli/CommandLine.h"

namespace tolvane {

// The whole life of the process after the arguments are known: the mode
// decision, the console outcomes and, for the windows, the single-instance
// lock. Answers the process exit status: a console run's (cli/ExitStatus.h),
// or for the windows 0, and 1 when the desktop interface cannot be loaded.
int RunProgram(const Parameters& params);

}  // namespace tolvane

#pragma once
#include "cli/CommandLine.h"

namespace tolvane {

// The whole life of the process after the arguments are known: the
// single-instance lock, the mode decision and the console outcomes. Answers
// the process exit code: 0, or 1 when the desktop interface cannot be loaded.
int RunProgram(const Parameters& params);

}  // namespace tolvane

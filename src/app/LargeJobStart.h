#pragma once
#include "cli/CommandLine.h"

namespace tolvane {

// A console conversion whose inputs hold large pictures starts once more with
// huge pages for its allocations (see platform/HugePages.h): a quarter or more
// off the time of big pictures, for the price of a second start (about 30 ms),
// which a run of small files would feel. Returns unless it restarted.
void RestartForLargeJob(const Parameters& params, char** argv);

}  // namespace tolvane

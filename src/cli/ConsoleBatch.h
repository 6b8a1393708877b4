#pragma once
#include "engine/ConversionJob.h"
#include "inputs/InputFileSet.h"
#include "inputs/ProgressState.h"
#include "settings/ConversionSettings.h"
#include "settings/MessageCatalogue.h"
#include "settings/RunState.h"

namespace tolvane {

// What the console run reads and fills: the run state it completes (input
// root, output folder, conversion), the job it prepares, the set it gathers.
struct ConsoleBatchContext {
    const ConversionSettings& settings;
    RunState& run;
    const MessageCatalogue& catalogue;
    ConversionJob& job;
    InputFileSet& inputs;
    ProgressState& progress;
};

// The console conversion after the command line has been read: checks the
// input, the output folder and every setting the conversion uses (each
// refusal is one "Error: " line on standard error, and nothing is converted), prints the debug
// account when `-d` was given, gathers and converts the files on worker
// threads and prints the summary. `quiet` leaves out the progress and summary
// lines, never an error or a debug line. Answers the exit status
// (cli/ExitStatus.h).
int RunConsoleBatch(const ConsoleBatchContext& context, bool quiet);

}  // namespace tolvane

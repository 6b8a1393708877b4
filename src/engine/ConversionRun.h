#pragma once
// The conversion worker: converts every file of the input set, one after the
// other, and publishes its progress for whoever waits for it.

#include <functional>
#include <string_view>

#include "engine/ConversionJob.h"
#include "engine/Watermark.h"
#include "inputs/InputFileSet.h"
#include "inputs/ProgressState.h"
#include "settings/ConversionSettings.h"
#include "settings/RunState.h"

namespace tolvane {

// What one run works on. The settings, the run state, the set and the job's
// run-wide choices are fixed before the worker starts and only read while it
// runs; the worker writes the job's file record and counters and, under its
// lock, the progress.
struct ConversionWork {
    const ConversionSettings& settings;
    const RunState& run;
    const InputFileSet& files;
    ConversionJob& job;
    ProgressState& progress;
    const WatermarkResources* watermark = nullptr;
    // Where the per-file debug lines go; the console when empty.
    std::function<void(std::string_view)> printLine;
};

// Worker procedure. A console debug run (`-d`) prints, for each file,
// "Processing: ", "File Format: " and then "[OK] Saving As: " or
// "[ERROR] Unable to convert the file!". A failed file is skipped, never
// fatal. `keepRunning` is read once before each file, so a stop lets the file
// in progress finish. Afterwards `resultCount` holds the files converted.
void RunConversion(const ConversionWork& work);

}  // namespace tolvane

#pragma once
// The conversion worker: converts every file of the input set and publishes
// its progress for whoever waits for it. Several files may be converted at
// once; the results are those of converting them one after the other.

#include <functional>
#include <string_view>

#include "engine/ConversionJob.h"
#include "engine/Watermark.h"
#include "inputs/InputFileSet.h"
#include "inputs/ProgressState.h"
#include "settings/ConversionSettings.h"
#include "settings/RunState.h"

namespace tolvane {

// What became of one file of a run, told as the file is done.
struct FileResult {
    size_t position = 0;  // in the input set
    const std::string& input;
    const std::string& output;  // empty when it failed
    FileOutcome outcome = FileOutcome::Converted;
    const Failure& failure;        // None unless it failed
    uint64_t bytes = 0;            // of the output written, 0 unless converted
    int64_t milliseconds = 0;      // from its start to its output in place
};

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
    // Where the per-file debug lines go; the console when empty. Never called
    // by two threads at once.
    std::function<void(std::string_view)> printLine;
    // Told of each file in set order, after its debug lines; never by two
    // threads at once.
    std::function<void(const FileResult&)> fileDone;
};

inline constexpr int kMaxConversionWorkers = 256;

// Whether the output names or the text watermark of a run over `files` show
// %rnd%, directly or through an input name: a run that does cannot be
// repeated or split with the same result.
bool ShowsRandomNumber(const ConversionSettings& settings, const InputFileSet& files);

// Whether %n% is the file's place in the set (plus the counter at the
// start) rather than a count of the files converted before it: in a run
// split into shards, where no task knows how the others fare, and in runs
// that are repeated or predicted (`Skip Existing`, a dry run), so that a
// file that fails shifts no name and every run agrees on each name.
bool NumbersByPlace(const ConversionSettings& settings, const RunState& run);

// How many files a run converts at once: `run.conversionThreads`, or when
// that is 0 one per processor the process may use (ProcessWorkerDefault),
// never more than there are files. One when converting several at once
// could change what is written: a text
// watermark that shows the run's counters (%n%, %rnd%), directly or through
// an input name that holds a token.
int ConversionWorkers(const ConversionWork& work);

struct ConversionTally {
    int32_t converted = 0;
    // Files not written because their output would have replaced an input
    // of the run not yet converted.
    int32_t refusedOutputs = 0;
    // Outputs that replaced the output of an earlier file of the run.
    int32_t replacedOutputs = 0;
    // Files left alone because their output exists (`Skip Existing`).
    int32_t skipped = 0;
};

// Worker procedure. Each file is rendered and written to a temporary file by
// one of the workers; finished files are then named and moved into place
// strictly in the order of the set, so %n% and %rnd%, collisions (the later
// file wins, with a warning on standard error) and file times come out as in
// a one-at-a-time run. An output never replaces an input that comes later in
// the set: that file fails instead and its reason follows its error line.
//
// A console debug run (`-d`) prints, for each file and as one block in set
// order, "Processing: ", "File Format: " and then "[OK] Saving As: " or
// "[ERROR] Unable to convert the file!", or "[SKIPPED] Output exists: " for a
// file `Skip Existing` leaves alone; such a file moves the counters as a
// converted one does, so that names do not shift between runs. When the
// name needs neither the counters nor the picture, the file is not even
// read. A failed file is passed over, never fatal. `keepRunning` is read
// once before each file is started, so a stop lets the files in progress
// finish and starts no new one. `index` counts the files started; `finished` and `failed` follow the files as they are
// done. Afterwards `resultCount`, `skipped`, `refusedOutputs` and
// `replacedOutputs` hold the tally.
//
// A run split into shards (`run.shard`) converts only its part of the set.
// Its files are numbered by their place in the whole set (%n% = the counter
// at the start plus the position), and an output never replaces an input of
// another shard, whose turn may not have come.
void RunConversion(const ConversionWork& work);

}  // namespace tolvane

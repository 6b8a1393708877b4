#pragma once
// The record through which a conversion run hands its choices to the worker,
// and through which the pipeline passes what it learns about each file to the
// output naming.
//
// It is split by who writes what, so that several files can be converted at
// once and still be named exactly as one after the other:
// - RunChoices are fixed before the first file and only read during a run;
// - RunCounters (%n%, %rnd%) belong to the run and move only when a finished
//   file is committed, in the order of the input set;
// - a ConversionFile is the record of one file in progress, one per worker.

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "engine/ImageMetadata.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "settings/ConversionSettings.h"
#include "settings/RunState.h"

namespace tolvane {

struct RunChoices {
    // Taken from RunState when the run is prepared.
    std::string outputFolder;  // ends with '/'
    // The output folder as opened once for the run, which every output is
    // created, renamed and timed in; AT_FDCWD when paths are taken as they are.
    int outputFolderFd = AT_FDCWD;

    OpenedFolder OpenedOutputFolder() const { return {outputFolderFd, outputFolder}; }
    std::string conversion;    // the output extension
    std::string inputRoot;
    int32_t formatCode = 0;
    int32_t bppSetting = 0;  // the format's bit-depth setting; 0 chooses per file
    bool automaticDepth = false;
    int32_t saveFlags = 0;
    // Threads of an encoder that can use several on one picture: one when
    // several files are converted at once, 0 (all processors) otherwise.
    int encoderThreads = 0;
};

struct RunCounters {
    int32_t randomNumber = 1;    // 1 to 99999, %rnd%
    int32_t sequenceNumber = 1;  // %n%
    std::mt19937 generator{std::random_device{}()};

    // Back to the start of a new list: sequence 1, a fresh random number.
    void Reset();
    // After a file was converted successfully.
    void Advance();
};

struct ConversionFile {
    std::string inputPath;
    std::string subfolder;  // relative to the output folder; empty or ending with '/'
    int32_t sourceBpp = 0;  // as loaded
    int32_t outputBpp = 0;  // the depth written (chosen per file when automatic)
    int32_t finalWidth = 0;
    int32_t finalHeight = 0;
    std::string outputPath;
    std::string tempPath;
    // The file's %n% when it is fixed by the file's place in the set (a run
    // split into shards) rather than counted by the run.
    std::optional<int32_t> number;
    ImageMetadata metadata;  // as read from the input, updated by the steps
    // Why the file was not converted; None while it goes well.
    Failure failure;
};

struct ConversionJob {
    RunChoices choices;
    RunCounters counters;
    // The file of a one-at-a-time run; also what the desktop remembers as the
    // last input path.
    ConversionFile file;
};

// Empties the texts, zeroes the choices and restarts the counters.
void ResetJob(ConversionJob& job);

// Fixes the run-wide choices for converting to `run.conversion` with the
// given settings; an automatic depth becomes the one an option that exists
// only at some depths needs (see DepthDemands). Answers false when the
// extension is not an output format or its options exclude each other.
bool PrepareRunChoices(RunChoices& choices, const ConversionSettings& settings, const RunState& run);

// A new per-file record that carries the run's choice of depth.
ConversionFile StartFile(const RunChoices& choices, std::string inputPath, std::string subfolder);

}  // namespace tolvane

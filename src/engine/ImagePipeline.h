#pragma once
// One input file to one output file: load, the transformation steps, the
// output depth, naming and writing.

#include <atomic>
#include <cstdint>
#include <string>

#include "formats/Bitmap.h"
#include "engine/ConversionJob.h"
#include "engine/Watermark.h"
#include "platform/PendingFile.h"
#include "settings/ConversionSettings.h"

namespace tolvane {

// Loads `file.inputPath` as PNG whatever its name says and runs every step up
// to the output depth. Fills in the file's source depth, output depth and
// final size. Empty when the file cannot be converted, or when
// `keepRunning` (if given) was cleared: it is read between the steps, the
// way a run reads its own before each file.
Bitmap RenderImage(const ConversionSettings& settings, const ConversionJob& job, ConversionFile& file,
                   const WatermarkResources* watermark, const std::atomic<bool>* keepRunning = nullptr);

// Writes the rendered bitmap to a new temporary file in the output file's
// folder (`file.tempPath`). Nothing else is touched until it is committed.
// `unnamed` asks for a file without a name where the file system and the
// writer allow it (see PendingFile::CreateUnnamed): for a caller that
// commits it soon, since each keeps a descriptor open until then.
bool WriteTemporaryOutput(FIBITMAP* bitmap, const ConversionSettings& settings, const ConversionJob& job,
                          ConversionFile& file, PendingFile& pending, bool unnamed = false);

// RenderImage and WriteTemporaryOutput together. A file for which memory
// runs out anywhere in between fails alone, with nothing written.
bool RenderToTemporary(const ConversionSettings& settings, const ConversionJob& job, ConversionFile& file,
                       const WatermarkResources* watermark, PendingFile& pending, bool unnamed = false);

// The whole conversion of one file: renders it, names it (`file.outputPath`)
// and moves the written file over the output path. Any existing file there,
// the input itself included, is replaced only by a completely written one.
// The run's counters are read, never moved.
//
// To convert several files at once, each worker runs RenderToTemporary
// on its own ConversionFile; then, in the order of the
// input set, BuildOutputPath names each finished file with the counters as
// the files before it left them, and PendingFile::CommitTo moves it there.
bool ConvertImage(const ConversionSettings& settings, const ConversionJob& job, ConversionFile& file,
                  const WatermarkResources* watermark);

// One file converted as a run would convert it, kept for a look before the
// run: the rendered picture and the size in bytes of its output file. The
// file is written to a scratch file in `scratchFolder` and removed at once;
// nothing is written where the run's outputs go.
struct RenderedPreview {
    Bitmap bitmap;
    uint64_t outputBytes = 0;
    bool stopped = false;  // `keepRunning` was cleared before it was done
};

// False, with the reason in `file.failure`, when the file cannot be
// converted or the output format cannot write the result; false and
// `stopped` when `keepRunning` was cleared meanwhile (an outdated preview):
// it ends at the next step, the scratch file removed.
bool RenderPreview(const ConversionSettings& settings, const ConversionJob& job, ConversionFile& file,
                   const WatermarkResources* watermark, const std::string& scratchFolder, RenderedPreview& preview,
                   const std::atomic<bool>* keepRunning = nullptr);

}  // namespace tolvane

#include "engine/ConversionRun.h"

#include <chrono>

#include "engine/FileSignature.h"
#include "engine/ImagePipeline.h"
#include "engine/OutputNaming.h"
#include "platform/Console.h"

namespace tolvane {

namespace {

int64_t NowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void RunConversion(const ConversionWork& work) {
    const bool debug = work.run.consoleMode && work.run.runMode == "DEBUG";
    const auto print = [&work](std::string_view line) {
        if (work.printLine) work.printLine(line);
        else ConsoleWriteLine(line);
    };
    ProgressState& progress = work.progress;
    ConversionJob& job = work.job;
    int32_t started = 0;
    int32_t converted = 0;
    // What the next file publishes: how long the previous one took, at least
    // a second after a success (the desktop estimates the time left from it)
    // and 0 after a failure.
    int64_t duration = 0;

    for (const InputFile& entry : work.files) {
        progress.pauseGate.WaitWhileHeld();
        if (!progress.keepRunning) break;
        ++started;
        job.file = StartFile(job.choices, entry.path, entry.subfolder);
        {
            std::lock_guard guard(progress.lock);
            progress.index = started;
            progress.currentFile = entry.path;
            progress.lastDuration = duration;
        }
        if (work.settings.advanced.keepSubfolders == 1) EnsureOutputSubfolder(work.settings.advanced, job, job.file);
        if (debug) {
            print("Processing: " + entry.path);
            print("File Format: " + IdentifyFileSignature(entry.path));
        }
        const int64_t start = NowMilliseconds();
        if (ConvertImage(work.settings, job, job.file, work.watermark)) {
            if (debug) print("[OK] Saving As: " + job.file.outputPath);
            ++converted;
            duration = std::max<int64_t>(NowMilliseconds() - start, 1000);
            job.counters.Advance();
            ApplyFileTimestamp(work.settings.advanced, job.file);
        } else {
            duration = 0;
            if (debug) print("[ERROR] Unable to convert the file!");
        }
    }
    std::lock_guard guard(progress.lock);
    progress.resultCount = converted;
}

}  // namespace tolvane

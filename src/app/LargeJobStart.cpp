#include "app/LargeJobStart.h"

#include "cli/CommandLineParser.h"
#include "inputs/InputVolume.h"
#include "platform/HugePages.h"

namespace tolvane {

namespace {
// Compressed bytes in files that decode to tens of megabytes; below this the
// second start costs more than it saves.
constexpr uint64_t kLargeFile = uint64_t{1} << 20;
constexpr uint64_t kLargeJob = uint64_t{8} << 20;
}  // namespace

void RestartForLargeJob(const Parameters& params, char** argv) {
    if (params.empty()) return;
    // A parse of its own, so that nothing the real run keeps is touched.
    ConversionSettings settings;
    settings.SetDefaults(DefaultsVariant::Console);
    RunState run;
    if (!ParseCommandLine(settings, run, params).error.empty() || !run.consoleMode) return;
    if (LargeInputBytes(run.inputRoot, kLargeFile, kLargeJob) >= kLargeJob) RestartWithHugePages(argv);
}

}  // namespace tolvane

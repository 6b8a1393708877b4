#include "ui/ConversionRun.h"

#include "engine/ConversionJob.h"

namespace tolvane {

bool PrepareConversion(AppContext& app) { return PrepareRunChoices(app.job.choices, app.settings, app.run); }

// Interim: walks the list without converting until the conversion worker is
// part of the core.

void ConvertListedFiles(AppContext& app) {
    ProgressState& progress = app.progress;
    int index = 0;
    for (const InputFile& file : app.inputs) {
        progress.pauseGate.WaitWhileHeld();
        if (!progress.keepRunning) break;
        std::lock_guard guard(progress.lock);
        progress.index = ++index;
        progress.currentFile = file.path;
    }
}

}  // namespace tolvane

#include "ui/ConversionRun.h"

#include "formats/FormatCatalogue.h"

namespace tolvane {

// Interim: walks the list without converting until the conversion worker is
// part of the core.
bool PrepareConversion(AppContext& app) { return IsOutputFormat(app.run.conversion); }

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

std::string LastConvertedPath(AppContext& app) {
    std::lock_guard guard(app.progress.lock);
    return app.progress.currentFile;
}

}  // namespace tolvane

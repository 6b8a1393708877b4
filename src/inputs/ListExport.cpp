/*
 * Writes the rows through a PendingFile beside the list and commits it over `listPath` only after
 * every write succeeded, so AddResults receives zero after any failure, and a stop by
 * `keepRunning` still commits the rows written so far.
 */
#include "inputs/ListExport.h"

#include "platform/PendingFile.h"

namespace tolvane {

void ExportListFile(const std::vector<std::string>& rows, const std::string& listPath, ProgressState& progress) {
    PendingFile file;
    if (!file.CreateBeside(listPath, Durability::FileAndFolder)) {
        progress.AddResults(0);
        return;
    }

    bool ok = file.Write("\xEF\xBB\xBF");
    int32_t written = 0;
    for (size_t i = 0; ok && progress.keepRunning && i < rows.size(); ++i) {
        progress.pauseGate.WaitWhileHeld();
        if (!progress.keepRunning) break;
        {
            std::lock_guard guard(progress.lock);
            progress.index = static_cast<int32_t>(i + 1);
        }
        // A skipped row has already advanced `index`, so `index` counts rows taken rather than
        // rows written.
        if (rows[i].find_first_of("\r\n") != std::string::npos) continue;
        ok = file.Write(rows[i] + "\r\n");
        if (ok) ++written;
    }
    if (!ok || !file.CommitTo(listPath)) written = 0;
    progress.AddResults(written);
}

}  // namespace tolvane

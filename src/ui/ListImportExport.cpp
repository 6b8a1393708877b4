/*
 * Runs the File menu's list import and export, and the folder import, each as a worker task behind
 * a ListProgressDialog. The commands ask for a path through the desktop's dialogs, store it as the
 * job's input path, reset the shared result count under the progress lock and hand over to
 * RunListImport or RunExport. Those read the path back, size the bar from the input and run the
 * dialog, which blocks until the worker has ended.
 */
#include "ui/ListImportExport.h"

#include <QTreeWidget>

#include <fstream>
#include <vector>

#include "inputs/InputGathering.h"
#include "inputs/ListExport.h"
#include "platform/FileSystem.h"
#include "ui/ListProgressDialog.h"
#include "ui/MainWindow.h"
#include "ui/UiText.h"

namespace tolvane {

namespace {

constexpr const char* kProposedName = "list.txt";

QString ListFileFilter(AppContext& app) {
    return UiText(app, "Dialog", "Text Files") + " (*.txt *.lst);;" + UiText(app, "Dialog", "All Files") + " (*)";
}

// "list.txt" in the folder of the last file imported or exported.
QString ProposedPath(AppContext& app) {
    return QString::fromStdString(FolderPart(app.job.file.inputPath) + kProposedName);
}

// Taken under the progress lock because the worker threads read and update the same ProgressState.
void SetResultCount(AppContext& app, int32_t value) {
    std::lock_guard guard(app.progress.lock);
    app.progress.resultCount = value;
}

}  // namespace

// Counts line-feed bytes in 64 KiB chunks without decoding any text; a file that cannot be opened
// reads nothing and gives 1. Example: "a\nb\n" has two feeds and gives 3, one more than its lines,
// which only leaves the bar short of full.
int ListImportRange(const std::string& listPath) {
    std::ifstream in(listPath, std::ios::binary);
    int lineFeeds = 0;
    char chunk[65536];
    // The gcount test catches the last partial chunk, for which read reports failure yet has still
    // delivered bytes.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i)
            if (chunk[i] == '\n') ++lineFeeds;
    }
    return lineFeeds + 1;
}

int FolderImportRange(const std::string& folder) { return static_cast<int>(ListFolder(folder).size()); }

std::string ExportFileName(const std::string& chosen) {
    const size_t nameStart = chosen.rfind('/') + 1;  // npos + 1 == 0
    // Examples: "/tmp/list" has no dot and becomes "/tmp/list.txt"; "/tmp/.list" has its dot at
    // the name's start and also gets ".txt"; "/a.b/list" has its only dot in the folder part and
    // gets ".txt" too.
    const size_t dot = chosen.rfind('.');
    // A leading dot makes a hidden name, not an extension.
    if (dot == std::string::npos || dot <= nameStart) return chosen + ".txt";
    return chosen;
}

void ImportListCommand(MainWindow& window) {
    Desktop& desktop = window.desktop();
    AppContext& app = desktop.app;
    const std::string chosen = desktop.dialogs
                                   .PickOpenFile(&window, UiText(app, "Dialog", "Import Input Files"),
                                                 ProposedPath(app), ListFileFilter(app))
                                   .toStdString();
    // A cancelled dialog gives an empty path; anything IsNonEmptyFile rejects is dropped without a
    // message.
    if (chosen.empty() || !IsNonEmptyFile(chosen)) return;
    SetResultCount(app, 0);
    app.job.file.inputPath = chosen;
    RunListImport(window);
}

void ExportListCommand(MainWindow& window) {
    Desktop& desktop = window.desktop();
    AppContext& app = desktop.app;
    // With nothing to export, a warning is shown before any file dialog opens.
    if (window.fileList()->topLevelItemCount() == 0) {
        ShowWarning(desktop, UiText(app, "Msg", "Empty input files"), &window);
        return;
    }
    std::string chosen = desktop.dialogs
                             .PickSaveFile(&window, UiText(app, "Dialog", "Export Input Files"), ProposedPath(app),
                                           ListFileFilter(app))
                             .toStdString();
    if (chosen.empty()) return;
    chosen = ExportFileName(chosen);
    // Only an existing non-empty file is confirmed before it is overwritten; an answer of No
    // abandons the export.
    if (IsNonEmptyFile(chosen) &&
        !desktop.dialogs.AskYesNo(&window, UiText(app, "Msg", "Warning"), UiText(app, "Msg", "Ask overwrite file")))
        return;
    SetResultCount(app, 0);
    app.job.file.inputPath = chosen;
    RunExport(window);
}

void RunFolderImport(MainWindow& window) {
    AppContext& app = window.desktop().app;
    // Copied into the task by value, so the worker keeps this root even if the run state changes
    // while it runs.
    const std::string root = app.run.inputRoot;
    ListProgressDialog dialog(window, ListOperation::FolderImport, FolderImportRange(root),
                              [&app, root] { ImportFolder(app.inputs, root, app.progress); });
    dialog.Run();
}

void RunListImport(MainWindow& window) {
    AppContext& app = window.desktop().app;
    const std::string listPath = app.job.file.inputPath;
    const std::string root = app.run.inputRoot;
    ListProgressDialog dialog(window, ListOperation::ListImport, ListImportRange(listPath),
                              [&app, listPath, root] { ImportListFile(app.inputs, listPath, root, app.progress); });
    dialog.Run();
}

void RunExport(MainWindow& window) {
    AppContext& app = window.desktop().app;
    // The worker takes the rows as they are now; the list cannot change
    // while the modal dialog is open.
    QTreeWidget& list = *window.fileList();
    std::vector<std::string> rows;
    rows.reserve(static_cast<size_t>(list.topLevelItemCount()));
    for (int i = 0; i < list.topLevelItemCount(); ++i) rows.push_back(list.topLevelItem(i)->text(0).toStdString());
    const std::string listPath = app.job.file.inputPath;
    // The bar counts one step per row exported.
    const int range = static_cast<int>(rows.size());
    ListProgressDialog dialog(window, ListOperation::Export, range,
                              [&app, rows = std::move(rows), listPath] { ExportListFile(rows, listPath, app.progress); });
    dialog.Run();
}

}  // namespace tolvane

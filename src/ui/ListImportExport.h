#pragma once
// Filling the file list from a folder or a list file, and saving it as a
// list file, each behind its progress dialog.

#include <string>

namespace tolvane {

class MainWindow;

// The bar's range for importing a list file: its line-feed bytes plus one
// (the last line may lack its line feed); 1 for a file that cannot be read.
int ListImportRange(const std::string& listPath);
// The bar's range for importing a folder: its direct entries.
int FolderImportRange(const std::string& folder);
// The export's file name: ".txt" appended when the name has no extension.
std::string ExportFileName(const std::string& chosen);

// The File menu's Import command: picks a list file and imports it.
void ImportListCommand(MainWindow& window);
// The File menu's Export command: picks a file name and saves the list.
void ExportListCommand(MainWindow& window);

// Imports `inputRoot` of the run state; the caller has reset `resultCount`.
void RunFolderImport(MainWindow& window);
// Import or export the list file named by the job's input path.
void RunListImport(MainWindow& window);
void RunExport(MainWindow& window);

}  // namespace tolvane

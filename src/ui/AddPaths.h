#pragma once
// Files and folders the program was started with (`tolvane --add ...`, what a
// file manager's "Open with" runs), added to the list once the window shows.

#include <string>
#include <vector>

namespace tolvane {

class MainWindow;

// Folders are imported as the folder import does, files offered as the file
// picker offers them; relative paths are taken from the current folder. The
// paths that could not be added are named in one warning, each with why.
void AddPathsToList(MainWindow& window, const std::vector<std::string>& paths);

}  // namespace tolvane

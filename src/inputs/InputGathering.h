#pragma once
// Turning a file, a folder or a list file into members of the InputFileSet.
// A file enters only when it is a regular file of non-zero size with an
// accepted input extension, and only once. Folders are always searched with
// all their subfolders; a folder reached through a symbolic link is searched
// under the link's path too, except a link back into the folders that hold
// it, so loops end.
//
// `inputRoot` is the folder the subfolders are taken relative to: ending
// with '/', or empty for a single file or a list file.

#include <istream>
#include <string>

#include "inputs/InputFileSet.h"
#include "inputs/ProgressState.h"

namespace tolvane {

// A .txt or .lst input names a list file rather than a picture.
bool IsListFile(const std::string& path);

// True when the file was added; false when it was rejected or already present.
bool AddInputFile(InputFileSet& files, const std::string& path, const std::string& inputRoot);

// The folder of `file` below `root`, ending with '/' ("a/b/"); empty for a
// file directly in the root, one outside it, or when either text is empty.
std::string RelativeSubfolder(const std::string& file, const std::string& root);

// Files added from `folder` (ending with '/') and all its subfolders. A
// folder that cannot be listed gives 0.
int ScanFolder(InputFileSet& files, const std::string& folder, const std::string& inputRoot);

// Worker procedures. Each takes one top-level item at a time (an entry of the
// input root, a line of the list file), counting it in `index`, and stops
// between items when `keepRunning` is cleared. The files added go to
// `resultCount`.
void ImportFolder(InputFileSet& files, const std::string& inputRoot, ProgressState& progress);
// Lines are UTF-8 with or without a byte-order mark, ended by CR, LF or CR LF;
// each non-empty line, trimmed of spaces, is the path of a file or a folder
// (relative paths resolve against the current folder).
// Each line that names nothing the set can take is refused (see
// InputFileSet::onRefused), blank lines aside.
void ImportListFile(InputFileSet& files, const std::string& listPath, const std::string& inputRoot,
                    ProgressState& progress);
// The same for a list read from a stream (standard input); `listName` names
// it in refusals.
void ImportList(InputFileSet& files, std::istream& in, const std::string& listName, const std::string& inputRoot,
                ProgressState& progress);

}  // namespace tolvane

#pragma once
#include <string>

namespace tolvane {

// Folder of the running program (through /proc/self/exe), ending with '/'.
std::string ProgramFolder();
// The program's own file name without folder and extension.
std::string ProgramFileStem();
// $XDG_CONFIG_HOME, else $HOME/.config, ending with '/'; empty when neither is known.
std::string UserConfigFolder();
// $XDG_DATA_HOME, else $HOME/.local/share, ending with '/'; empty when neither is known.
std::string UserDataFolder();

// Where the program's modules, its data (gfx/, samples/) and its documents
// (the HTML manual) are: the folders the build configured relative to the
// program's folder when they exist (an installed tree, wherever it was
// moved), else the program's own folder (the build tree). All end with '/'.
std::string ProgramModuleFolder();
std::string ProgramDataFolder();
std::string ProgramDocFolder();

}  // namespace tolvane

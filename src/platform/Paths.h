#pragma once
#include <string>

namespace tolvane {

// Folder of the running program (through /proc/self/exe), ending with '/'.
std::string ProgramFolder();
// The program's own file name without folder and extension.
std::string ProgramFileStem();
// $XDG_CONFIG_HOME, else $HOME/.config, ending with '/'; empty when neither is known.
std::string UserConfigFolder();

}  // namespace tolvane

#pragma once
// The desktop interface is a module of its own (in the program's module folder), so that a
// console run never loads the toolkit and its libraries. The program loads it
// only when a window is to be shown.

#include "ui/DesktopEntryPoints.h"

namespace tolvane {

// Loads the module from the program's folder. When it is missing, cannot be
// loaded or belongs to another build, prints one line on stderr and answers
// null. A loaded module stays for the life of the process.
const DesktopEntryPoints* LoadDesktopModule();

// Whether the module is there at all: a system may have only the console
// (the Debian package tolvane without tolvane-desktop).
bool DesktopModuleInstalled();

}  // namespace tolvane

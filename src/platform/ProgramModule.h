#pragma once
// Parts of the program that need large libraries live in modules in the
// program's module folder, loaded the first time a run needs them, so that runs which never
// do neither load nor bind those libraries.

#include <functional>
#include <string>

namespace tolvane {

// Loads `file` from the program's module folder and answers what its entry
// function `entrySymbol` returns, once `belongs` accepts it. When the module
// is missing, cannot be loaded or belongs to another build, prints one line
// on stderr ("tolvane: cannot start <purpose>: <reason>") and answers null.
// A loaded module stays for the life of the process.
const void* LoadProgramModule(const std::string& file, const char* entrySymbol, const char* purpose,
                              const std::function<bool(const void*)>& belongs);

}  // namespace tolvane

#pragma once
// The desktop interface is a module of its own (in the program's module folder), so that a
// console run never loads the toolkit and its libraries. The program loads it
// only when a window is to be shown.

#include <cstddef>
#include <string>

namespace tolvane {

struct AppContext;

// What the module offers: the start-up modes that show windows. The program
// and the module are built from the same sources; the context size and the
// version let the program refuse a module left over from another build
// instead of handing it a record it would misread.
struct DesktopEntryPoints {
    std::size_t contextSize;
    int versionNumber;
    int (*runDesktop)(AppContext& context);
    int (*runUninstallMode)(AppContext& context);
    int (*runScreenshotProcess)(AppContext& context, const std::string& folder);
};

// The one symbol the module exports: a function answering its entry points
// (as `const void*`, the type every module entry has).
inline constexpr const char* kDesktopEntrySymbol = "TolvaneDesktopEntryPoints";

// Loads the module from the program's folder. When it is missing, cannot be
// loaded or belongs to another build, prints one line on stderr and answers
// null. A loaded module stays for the life of the process.
const DesktopEntryPoints* LoadDesktopModule();

}  // namespace tolvane

#pragma once
// The desktop interface is a module of its own (in the program's module folder), so that a
// console run never loads the toolkit and its libraries. This is what the module
// hands the program that loads it (app/DesktopModule.h).

#include <cstddef>
#include <string>
#include <vector>

namespace tolvane {

struct AppContext;

// What the module offers: the start-up modes that show windows. The program
// and the module are built from the same sources; the context size and the
// version let the program refuse a module left over from another build
// instead of handing it a record it would misread.
struct DesktopEntryPoints {
    std::size_t contextSize;
    int versionNumber;
    int (*runDesktop)(AppContext& context, const std::vector<std::string>& pathsToAdd, void (*windowClosed)());
    int (*runUninstallMode)(AppContext& context);
    int (*runScreenshotProcess)(AppContext& context, const std::string& folder);
};

// The one symbol the module exports: a function answering its entry points
// (as `const void*`, the type every module entry has).
inline constexpr const char* kDesktopEntrySymbol = "TolvaneDesktopEntryPoints";

}  // namespace tolvane

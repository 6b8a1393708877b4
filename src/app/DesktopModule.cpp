/*
 * Loads the desktop module through LoadProgramModule, accepting it only when its entry points
 * match this build, and checks without loading whether the module file exists.
 */
#include "app/DesktopModule.h"

#include <filesystem>

#include "context/AppContext.h"
#include "platform/Paths.h"
#include "platform/ProgramModule.h"
#include "settings/ProgramIdentity.h"

namespace tolvane {

const DesktopEntryPoints* LoadDesktopModule() {
    return static_cast<const DesktopEntryPoints*>(LoadProgramModule(
        TOLVANE_DESKTOP_MODULE_FILE, kDesktopEntrySymbol, "the desktop interface", [](const void* found) {
            const auto* points = static_cast<const DesktopEntryPoints*>(found);
            // The module must be built with the same AppContext layout and version number; either
            // mismatch makes the lambda answer false for the found entry points.
            return points->contextSize == sizeof(AppContext) && points->versionNumber == kVersionNumber;
        }));
}

bool DesktopModuleInstalled() {
    std::error_code error;
    return std::filesystem::exists(ProgramModuleFolder() + TOLVANE_DESKTOP_MODULE_FILE, error);
}

}  // namespace tolvane

// The desktop module's one exported symbol. Everything else in the module,
// its own copy of the core included, stays hidden, so nothing in it can stand
// in for the program's code or the other way round.

#include "context/AppContext.h"
#include "settings/ProgramIdentity.h"
#include "ui/AuxiliaryModes.h"
#include "ui/DesktopEntryPoints.h"
#include "ui/DesktopRun.h"

extern "C" __attribute__((visibility("default"))) const void* TolvaneDesktopEntryPoints() {
    static constexpr tolvane::DesktopEntryPoints entryPoints{
        sizeof(tolvane::AppContext), tolvane::kVersionNumber,
        &tolvane::RunDesktop, &tolvane::RunUninstallMode, &tolvane::RunScreenshotProcess,
    };
    return &entryPoints;
}

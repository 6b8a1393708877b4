#include "app/DesktopModule.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "app/AppContext.h"
#include "platform/Paths.h"
#include "settings/ProgramIdentity.h"

namespace tolvane {

namespace {
void ReportFailure(const std::string& reason) {
    std::fprintf(stderr, "tolvane: cannot start the desktop interface: %s\n", reason.c_str());
    std::fflush(stderr);
}

std::string LastLoaderError() {
    const char* error = dlerror();
    return error ? error : "unknown error";
}
}  // namespace

const DesktopEntryPoints* LoadDesktopModule() {
    // Only the program's own folder is searched: the environment must not
    // choose which code runs inside the program.
    const std::string path = ProgramFolder() + TOLVANE_DESKTOP_MODULE_FILE;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        ReportFailure(LastLoaderError());
        return nullptr;
    }
    auto entry = reinterpret_cast<DesktopEntryFunction>(dlsym(module, kDesktopEntrySymbol));
    if (!entry) {
        ReportFailure(LastLoaderError());
        dlclose(module);
        return nullptr;
    }
    const DesktopEntryPoints* points = entry();
    if (!points || points->contextSize != sizeof(AppContext) || points->versionNumber != kVersionNumber) {
        ReportFailure(path + " belongs to another build of the program");
        dlclose(module);
        return nullptr;
    }
    return points;
}

}  // namespace tolvane

/*
 * Loads an optional module by a fixed path under the program's module folder, calls its entry
 * function and hands back the pointer that function returns, once the caller's check accepts it;
 * any failure prints one line and answers null.
 */
#include "platform/ProgramModule.h"

#include <dlfcn.h>

#include <cstdio>

#include "platform/Paths.h"

namespace tolvane {

namespace {

void ReportFailure(const char* purpose, const std::string& reason) {
    std::fprintf(stderr, "tolvane: cannot start %s: %s\n", purpose, reason.c_str());
    std::fflush(stderr);
}

std::string LastLoaderError() {
    const char* error = dlerror();
    return error ? error : "unknown error";
}

}  // namespace

const void* LoadProgramModule(const std::string& file, const char* entrySymbol, const char* purpose,
                              const std::function<bool(const void*)>& belongs) {
    // Only the program's module folder is searched: the environment must not
    // choose which code runs inside the program.
    const std::string path = ProgramModuleFolder() + file;
    // RTLD_NOW binds every symbol here, so a module missing a library fails at load, not at a
    // later call; on success the handle is never closed, which keeps the returned pointer valid.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        ReportFailure(purpose, LastLoaderError());
        return nullptr;
    }
    using Entry = const void* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(module, entrySymbol));
    if (!entry) {
        ReportFailure(purpose, LastLoaderError());
        dlclose(module);
        return nullptr;
    }
    const void* points = entry();
    if (!points || !belongs(points)) {
        ReportFailure(purpose, path + " belongs to another build of the program");
        dlclose(module);
        return nullptr;
    }
    return points;
}

}  // namespace tolvane

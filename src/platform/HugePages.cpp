#include "platform/HugePages.h"

#include <sys/auxv.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/Paths.h"

namespace tolvane {

namespace {
constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kHugePages = "glibc.malloc.hugetlb";
}  // namespace

void RestartWithHugePages(char** argv) {
    // A privileged start drops the setting, and would restart for ever.
    if (getauxval(AT_SECURE) != 0) return;
    // Started through the dynamic loader by hand, the running file is the
    // loader, which would take the first parameter for the program.
    const std::string stem = ProgramFileStem();
    if (stem.starts_with("ld-") || stem == "ld") return;
    const char* current = std::getenv(kTunables);
    const bool wasSet = current != nullptr;
    const std::string before = wasSet ? current : "";
    std::string tunables = before;
    // Also the guard against restarting again: any setting of the user's stands.
    if (tunables.find(kHugePages) != std::string::npos) return;
    if (!tunables.empty()) tunables += ':';
    tunables += std::string(kHugePages) + "=1";
    if (setenv(kTunables, tunables.c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    // Still here: carry on without, and leave the environment as it was.
    if (wasSet) {
        setenv(kTunables, before.c_str(), 1);
    } else {
        unsetenv(kTunables);
    }
}

}  // namespace tolvane

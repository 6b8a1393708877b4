/*
 * Decides from environment variables alone whether a window can be shown.
 */
#include "platform/Display.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace tolvane {

namespace {

bool HasValue(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool DisplayAvailable() {
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform && *platform) {
        // A prefix match, so a value such as "vnc:size=1024x768" still counts.
        for (const char* windowless : {"offscreen", "minimal", "vnc"})
            if (std::strncmp(platform, windowless, std::strlen(windowless)) == 0) return true;
    }
    // A variable that is set but empty counts as unset.
    return HasValue("DISPLAY") || HasValue("WAYLAND_DISPLAY");
}

}  // namespace tolvane

#include "platform/Paths.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace tolvane {

namespace {
std::string ProgramPath() {
    std::string path(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0) return {};
    path.resize(static_cast<size_t>(length));
    return path;
}

std::string Trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}
}  // namespace

std::string ProgramFolder() {
    std::string path = ProgramPath();
    return path.substr(0, path.rfind('/') + 1);
}

std::string ProgramFileStem() {
    std::string path = ProgramPath();
    std::string name = path.substr(path.rfind('/') + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string UserConfigFolder() {
    std::string folder;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        folder = Trimmed(config);
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = Trimmed(home) + (Trimmed(home).ends_with('/') ? "" : "/") + ".config";
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace tolvane

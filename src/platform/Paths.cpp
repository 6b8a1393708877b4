/*
 * Finds the running program's folder and file stem from the /proc/self/exe link, and the user's
 * config and data folders from XDG variables, else $HOME. The module, data and document folders
 * join a build-configured relative path to the program folder and use it only when it names an
 * existing directory; otherwise they use the program folder itself. Folders come back ending with
 * '/', or empty when nothing was found.
 */
#include "platform/Paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace tolvane {

namespace {
std::string ProgramPath() {
    std::string path(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0) return {};
    // readlink writes no terminating zero, so the string is cut to the length it returned.
    path.resize(static_cast<size_t>(length));
    return path;
}

// Strips only spaces and tabs at both ends: " /home/a\t" gives "/home/a", and an all-blank text
// gives empty.
std::string Trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// `variable`, else `fallback` under $HOME, ending with '/'.
std::string UserFolder(const char* variable, const char* fallback) {
    std::string folder;
    // A variable that is set but empty counts as unset, so the $HOME fallback applies.
    if (const char* value = std::getenv(variable); value && *value)
        folder = Trimmed(value);
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = Trimmed(home) + (Trimmed(home).ends_with('/') ? "" : "/") + fallback;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The installed folder `relative` to the program's, when there is one.
std::string BesideProgram(const char* relative) {
    const std::string program = ProgramFolder();
    // lexically_normal folds "..": /opt/t/bin/ plus "../share/t" gives /opt/t/share/t.
    std::filesystem::path installed = std::filesystem::path(program + relative).lexically_normal();
    std::error_code error;
    if (*relative == '\0' || !std::filesystem::is_directory(installed, error)) return program;
    std::string folder = installed.string();
    if (folder.back() != '/') folder += '/';
    return folder;
}
}  // namespace

std::string ProgramFolder() {
    std::string path = ProgramPath();
    // When ProgramPath fails, rfind gives npos, and npos + 1 wraps to 0, so the folder is empty.
    return path.substr(0, path.rfind('/') + 1);
}

std::string ProgramFileStem() {
    std::string path = ProgramPath();
    std::string name = path.substr(path.rfind('/') + 1);
    size_t dot = name.rfind('.');
    // Only the last extension goes ("a.b.c" gives "a.b"), and a leading dot keeps the whole name,
    // so ".hidden" stays ".hidden".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string UserConfigFolder() { return UserFolder("XDG_CONFIG_HOME", ".config"); }

std::string UserDataFolder() { return UserFolder("XDG_DATA_HOME", ".local/share"); }

std::string ProgramModuleFolder() { return BesideProgram(TOLVANE_MODULE_FOLDER_FROM_PROGRAM); }

std::string ProgramDataFolder() { return BesideProgram(TOLVANE_DATA_FOLDER_FROM_PROGRAM); }

std::string ProgramDocFolder() { return BesideProgram(TOLVANE_DOC_FOLDER_FROM_PROGRAM); }

}  // namespace tolvane

/*
 * Finds theme archives in the program and user data folders, names them from their theme.cfg and
 * prepares the list shown to the user. ScanThemes gathers the keys, ThemeChoices sorts, caps and
 * filters them, and ThemeListLabels labels them. OpenThemeArchive then loads one archive's entry
 * sizes and config text, which ReadThemePicture uses to fetch pictures.
 */
#include "themes/ThemeFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/Paths.h"
#include "themes/ThemeArchive.h"
#include "themes/ThemeConfig.h"

namespace tolvane {

namespace {

// A regular file with at least one byte.
bool IsNonEmptyFile(const std::string& path) {
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// Single-byte text up to the first zero byte.
std::string AsConfigText(const std::string& bytes) { return std::string(bytes.c_str(), std::strlen(bytes.c_str())); }

std::string LowerAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string ThemeArchivePath(const std::string& folder, const std::string& key) {
    return folder + "gfx/" + key + ".zip";
}

std::vector<std::string> ThemeFolders() {
    // The user folder comes last, so in ScanThemes its archive wins over a program archive with
    // the same key.
    std::vector<std::string> folders{ProgramDataFolder()};
    if (const std::string user = UserDataFolder(); !user.empty()) folders.push_back(user + "tolvane/");
    return folders;
}

std::vector<ThemeInfo> ScanThemes(const std::vector<std::string>& folders) {
    std::map<std::string, std::string> folderOfKey;
    for (const std::string& folder : folders) {
        std::error_code error;
        // The error_code form makes a missing gfx folder yield no entries instead of throwing.
        for (const auto& item : std::filesystem::directory_iterator(folder + "gfx", error)) {
            if (item.is_directory(error)) continue;
            const std::filesystem::path& path = item.path();
            if (path.extension() == ".zip") folderOfKey[path.stem().string()] = folder;
        }
    }
    std::vector<ThemeInfo> themes;
    for (const auto& [key, folder] : folderOfKey)
        themes.push_back({key, ThemeDisplayName(folder, key), ThemeArchivePath(folder, key)});
    return themes;
}

std::string ThemeDisplayName(const std::string& folder, const std::string& key) {
    const std::string path = ThemeArchivePath(folder, key);
    if (!IsNonEmptyFile(path)) return key;
    std::map<std::string, int64_t> sizes;
    if (!ListArchiveEntries(path, sizes)) return key;
    std::string bytes;
    // Only 255 bytes of theme.cfg are read and the result is not checked: an unreadable or
    // nameless theme gets an empty name.
    ReadArchiveEntry(path, "theme.cfg", 255, bytes);
    return ThemeConfigValue(AsConfigText(bytes), "Theme", "Name");
}

std::vector<ThemeInfo> ThemeChoices(const std::vector<ThemeInfo>& themes) {
    std::vector<ThemeInfo> sorted = themes;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ThemeInfo& a, const ThemeInfo& b) {
        return LowerAscii(a.key) < LowerAscii(b.key);
    });
    // The cap applies before nameless themes are dropped, so fewer than 128 may remain.
    if (sorted.size() > 128) sorted.resize(128);
    std::erase_if(sorted, [](const ThemeInfo& theme) { return theme.name.empty(); });
    return sorted;
}

std::vector<std::string> ThemeListLabels(const std::vector<ThemeInfo>& themes) {
    std::map<std::string, int> uses;
    for (const ThemeInfo& theme : themes) ++uses[theme.name];
    std::vector<std::string> labels;
    for (const ThemeInfo& theme : themes)
        labels.push_back(uses[theme.name] > 1 ? theme.name + " (" + theme.key + ".zip)" : theme.name);
    return labels;
}

bool OpenThemeArchive(const std::string& path, ThemeArchiveContents& theme) {
    theme = {path, {}, {}};
    if (!IsNonEmptyFile(path) || !ListArchiveEntries(path, theme.sizes)) return false;
    // Entries of size zero or less are dropped, so no picture lookup can find them.
    std::erase_if(theme.sizes, [](const auto& entry) { return entry.second <= 0; });
    if (auto cfg = theme.sizes.find("theme.cfg"); cfg != theme.sizes.end()) {
        std::string bytes;
        // A theme.cfg larger than the entry limit is read only up to that limit.
        const int64_t limit = std::min(cfg->second, static_cast<int64_t>(kMaxThemeEntryBytes));
        ReadArchiveEntry(path, "theme.cfg", static_cast<size_t>(limit), bytes);
        theme.config = AsConfigText(bytes);
    }
    return true;
}

bool ReadThemePicture(const ThemeArchiveContents& theme, const char* section, const char* key, int pixels,
                      std::string& bytes) {
    bytes.clear();
    const std::string value = ThemeConfigValue(theme.config, section, key);
    if (value.empty()) return false;
    const auto found = theme.sizes.find(ThemeEntryName(value, pixels));
    // An entry above kMaxThemeEntryBytes is refused before any read; otherwise its listed size is
    // the read limit.
    if (found == theme.sizes.end() || found->second > static_cast<int64_t>(kMaxThemeEntryBytes)) return false;
    return ReadArchiveEntry(theme.path, found->first, static_cast<size_t>(found->second), bytes);
}

}  // namespace tolvane

#include "ui/Themes.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "ui/ThemeArchive.h"
#include "ui/ThemeConfig.h"

namespace tolvane {

namespace {

std::string ArchivePath(const std::string& programFolder, const std::string& key) {
    return programFolder + "gfx/" + key + ".zip";
}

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

void ReplaceFromArchive(const std::string& path, const std::map<std::string, int64_t>& sizes,
                        const std::string& config, const char* section, int pixels,
                        std::span<const char* const> keys, QHash<QString, QPixmap>& pictures) {
    for (const char* key : keys) {
        const std::string value = ThemeConfigValue(config, section, key);
        if (value.empty()) continue;
        const std::string entry = ThemeEntryName(value, pixels);
        const auto found = sizes.find(entry);
        if (found == sizes.end()) continue;
        std::string bytes;
        const size_t want = static_cast<size_t>(std::min<int64_t>(found->second, kMaxThemeEntryBytes));
        if (!ReadArchiveEntry(path, entry, want, bytes)) continue;
        QPixmap picture;
        if (picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size())))
            pictures[QString::fromLatin1(key)] = picture;
    }
}

}  // namespace

std::vector<ThemeInfo> ScanThemes(const std::string& programFolder) {
    std::vector<std::string> keys;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(programFolder + "gfx", error)) {
        if (item.is_directory(error)) continue;
        const std::filesystem::path& path = item.path();
        if (path.extension() == ".zip") keys.push_back(path.stem().string());
    }
    std::sort(keys.begin(), keys.end());
    std::vector<ThemeInfo> themes;
    for (const std::string& key : keys) themes.push_back({key, ThemeDisplayName(programFolder, key)});
    return themes;
}

std::string ThemeDisplayName(const std::string& programFolder, const std::string& key) {
    const std::string path = ArchivePath(programFolder, key);
    if (!IsNonEmptyFile(path)) return key;
    std::map<std::string, int64_t> sizes;
    if (!ListArchiveEntries(path, sizes)) return key;
    std::string bytes;
    ReadArchiveEntry(path, "theme.cfg", 255, bytes);
    return ThemeConfigValue(AsConfigText(bytes), "Theme", "Name");
}

std::vector<ThemeInfo> ThemeChoices(const std::vector<ThemeInfo>& themes) {
    std::vector<ThemeInfo> sorted = themes;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ThemeInfo& a, const ThemeInfo& b) {
        return LowerAscii(a.key) < LowerAscii(b.key);
    });
    if (sorted.size() > 128) sorted.resize(128);
    std::erase_if(sorted, [](const ThemeInfo& theme) { return theme.name.empty(); });
    return sorted;
}

void LoadThemeImages(InterfaceSettings& interface, const std::vector<ThemeInfo>& themes,
                     const std::string& programFolder, ImageSets& images, ImageSetFlags flags) {
    std::string path = ArchivePath(programFolder, interface.uiTheme);
    struct stat info{};
    if (stat(path.c_str(), &info) != 0 && !themes.empty()) {
        interface.uiTheme = themes.back().key;
        path = ArchivePath(programFolder, interface.uiTheme);
    }
    if (!IsNonEmptyFile(path)) return;
    std::map<std::string, int64_t> sizes;
    if (!ListArchiveEntries(path, sizes)) return;
    std::erase_if(sizes, [](const auto& entry) { return entry.second <= 0; });

    std::string config;
    if (auto cfg = sizes.find("theme.cfg"); cfg != sizes.end()) {
        std::string bytes;
        ReadArchiveEntry(path, "theme.cfg", static_cast<size_t>(std::min<int64_t>(cfg->second, kMaxThemeEntryBytes)),
                         bytes);
        config = AsConfigText(bytes);
    }
    if (flags.buttons) ReplaceFromArchive(path, sizes, config, "Buttons", 16, ButtonKeys(), images.buttons);
    if (flags.smallIcons) ReplaceFromArchive(path, sizes, config, "Icons", 16, IconKeys(), images.smallIcons);
    if (flags.toolbarIcons)
        ReplaceFromArchive(path, sizes, config, "Icons", ToolbarIconSize(interface.uiSize), IconKeys(),
                           images.toolbarIcons);
}

}  // namespace tolvane

#include "ui/Themes.h"

#include <sys/stat.h>

#include "ui/ThemeConfig.h"

namespace tolvane {

namespace {

void ReplaceFromArchive(const ThemeArchiveContents& theme, const char* section, int pixels,
                        std::span<const char* const> keys, QHash<QString, QPixmap>& pictures) {
    for (const char* key : keys) {
        std::string bytes;
        if (!ReadThemePicture(theme, section, key, pixels, bytes)) continue;
        QPixmap picture;
        if (picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size())))
            pictures[QString::fromLatin1(key)] = picture;
    }
}

}  // namespace

void LoadThemeImages(InterfaceSettings& interface, const std::vector<ThemeInfo>& themes,
                     const std::string& programFolder, ImageSets& images, ImageSetFlags flags) {
    std::string path = ThemeArchivePath(programFolder, interface.uiTheme);
    struct stat info{};
    if (stat(path.c_str(), &info) != 0 && !themes.empty()) {
        interface.uiTheme = themes.back().key;
        path = ThemeArchivePath(programFolder, interface.uiTheme);
    }
    ThemeArchiveContents theme;
    if (!OpenThemeArchive(path, theme)) return;
    if (flags.buttons) ReplaceFromArchive(theme, "Buttons", 16, ButtonKeys(), images.buttons);
    if (flags.smallIcons) ReplaceFromArchive(theme, "Icons", 16, IconKeys(), images.smallIcons);
    if (flags.toolbarIcons)
        ReplaceFromArchive(theme, "Icons", ToolbarIconSize(interface.uiSize), IconKeys(), images.toolbarIcons);
}

}  // namespace tolvane
